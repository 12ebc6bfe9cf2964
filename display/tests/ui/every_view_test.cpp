// Every view (cobwebs under each scale, with the cross-density strip,
// marginals, scatter, density, histogram) on the screen, in an exported
// picture and in print, with the transport example's file and a file of
// names alike but for one letter, at the window's default size, at
// 800 x 650 and at its smallest, in fonts of 8 to 20 points: no text's
// ink over another's or off the picture, every name told apart from the
// others, and every name, bound and factor shown or counted in the plot's
// note of what found no room.
#include <QRegularExpression>
#include <filesystem>
#include <limits>
#include <map>

#include "hostile_names.h"
#include "ink_boxes.h"
#include "main_window_fixture.h"
#include "name_rows.h"
#include "ui/tesplore_view.h"

namespace {

using common::test::KeepsBothEnds;
using Texts = std::vector<std::pair<QRect, QString>>;

// What a view shows of the shown variables.
enum class TValues { None, Bounds, StripFactors, Factors };

struct TView {
  const char* name;
  std::int32_t type, scale;
  bool strip;
  TValues values;
};

const TView kViews[] = {
    {"cobwebs, natural scale", PlotCobwebs, ScaleNatural, false, TValues::Bounds},
    {"cobwebs, percentiles, strip", PlotCobwebs, ScalePercentiles, true, TValues::StripFactors},
    {"cobwebs, logarithmic", PlotCobwebs, ScaleLogarithmic, false, TValues::None},
    {"marginals", PlotMarginals, ScalePercentiles, false, TValues::Factors},
    {"scatter", PlotScatter, ScalePercentiles, false, TValues::None},
    {"density", PlotDensity, ScalePercentiles, false, TValues::None},
    {"histogram", PlotHistogram, ScalePercentiles, false, TValues::None}};

// What the plot's note says it left out: names and values, or (where the
// note is short of room, "(5 not shown)") their sum alone.
struct TLeftOut {
  int names = 0, values = 0;
  bool sumOnly = false;
};

TLeftOut LeftOut(const Texts& texts) {
  static const QRegularExpression note(
      QStringLiteral(R"(^\((?:(\d+) names?)?(?:, )?(?:(\d+) values?)? not shown\)$)")),
      sum(QStringLiteral(R"(^\((\d+) not shown\)$)"));
  for (const auto& [box, text] : texts) {
    if (const auto m = note.match(text); m.hasMatch())
      return {m.captured(1).toInt(), m.captured(2).toInt(), false};
    if (const auto m = sum.match(text); m.hasMatch()) return {m.captured(1).toInt(), 0, true};
  }
  return {};
}

bool IsNumber(const QString& text) {
  bool number = false;
  text.toDouble(&number);
  return number;
}

class EveryViewTest : public MainWindowTest {
 protected:
  void TearDown() override {
    MainWindowTest::TearDown();
    PlotFonts[0] = QFont(QStringLiteral("DejaVu Sans"), 8);
    PlotFonts[1] = QFont(QStringLiteral("DejaVu Sans"), 9);
  }

  // The texts of one render: ink apart and (for a picture of a known size)
  // on it; the names told apart and each shown or counted; the values of
  // the view counted likewise.
  void Check(const Texts& texts, const QStringList& shown, const TView& view, QSize picture,
             const std::string& where) {
    std::vector<QRect> inks;
    for (const auto& [box, text] : texts) {
      inks.push_back(plots::InkBox(box, text, plots::LoggedFont(box, text)));
      // A name is cut no shorter than the letters that tell it apart: on a
      // page narrower than those it passes the edge.
      const bool widerThanPage =
          text.contains(QStringLiteral("...")) && box.width() > picture.width();
      if (picture.isValid() && !widerThanPage) {
        EXPECT_TRUE(QRect(QPoint(0, 0), picture).contains(inks.back()))
            << where << ": \"" << text.toStdString() << "\" off the picture " << inks.back().left()
            << "," << inks.back().top() << " " << inks.back().width() << "x" << inks.back().height()
            << " in " << picture.width() << "x" << picture.height();
      }
    }
    for (std::size_t i = 0; i < inks.size(); ++i)
      for (std::size_t j = i + 1; j < inks.size(); ++j)
        EXPECT_FALSE(inks[i].intersects(inks[j]))
            << where << ": \"" << texts[i].second.toStdString() << "\" over \""
            << texts[j].second.toStdString() << "\"";

    // Each name drawn reads as one shown name only, and as no other drawn.
    const TLeftOut left = LeftOut(texts);
    std::map<int, int> drawn;
    std::vector<std::size_t> nameTexts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      int matches = 0, which = -1;
      for (int k = 0; k < shown.size(); ++k)
        if (KeepsBothEnds(texts[i].second, shown[k])) {
          ++matches;
          which = k;
        }
      if (matches == 0) continue;
      nameTexts.push_back(i);
      EXPECT_EQ(matches, 1) << where << ": \"" << texts[i].second.toStdString() << "\" reads as "
                            << matches << " names";
      ++drawn[which];
    }
    for (const auto& [k, times] : drawn)
      EXPECT_EQ(times, 1) << where << ": " << shown[k].toStdString() << " " << times << " times";
    const int n = static_cast<int>(shown.size());
    // The scatter's horizontal axis's name stands letter by letter at the
    // left, or under the plot where its height is short of the letters.
    if (view.type == PlotScatter) {
      EXPECT_EQ(drawn.count(1), 1u) << where << ": no name above";
    }
    const int names = view.type == PlotScatter ? 1 + static_cast<int>(drawn.count(0)) : n;
    int values = 0, valuesDrawn = 0;
    if (view.values != TValues::None) {
      // The numbers beside no name: bounds, factors, and fractions in
      // columns (the strip's come after the names).
      std::map<int, int> atLeft;
      std::vector<std::size_t> numbers;
      const std::size_t after =
          view.values == TValues::StripFactors && !nameTexts.empty() ? nameTexts.back() : 0;
      for (std::size_t i = after; i < texts.size(); ++i)
        if (IsNumber(texts[i].second) &&
            (i == 0 || texts[i - 1].second != QStringLiteral("Samples selected: "))) {
          numbers.push_back(i);
          ++atLeft[texts[i].first.left()];
        }
      // The strip's fractions stand left of its first marginal, however
      // few of them there is room for.
      int fractions = std::numeric_limits<int>::max();
      if (view.values == TValues::StripFactors)
        for (std::size_t i : numbers)
          if (texts[i].second.size() == 4 && texts[i].second.endsWith(QLatin1Char('0')))
            fractions = std::min(fractions, texts[i].first.left());
      for (std::size_t i : numbers)
        valuesDrawn += view.values == TValues::Bounds ||
                       (atLeft[texts[i].first.left()] == 1 && texts[i].first.left() != fractions);
      values = view.values == TValues::Bounds ? 2 * n : view.values == TValues::Factors ? n : n - 1;
      // A strip too low for its marginals is not drawn at all.
      if (view.values == TValues::StripFactors && valuesDrawn == 0 && left.values == 0) values = 0;
    }
    const int namesDrawn = static_cast<int>(drawn.size());
    if (left.sumOnly) {
      EXPECT_EQ(namesDrawn + valuesDrawn + left.names, names + values) << where;
    } else {
      EXPECT_EQ(namesDrawn + left.names, names) << where;
      EXPECT_EQ(valuesDrawn + left.values, values) << where;
    }
  }

  // The view rendered on the screen, into a picture of 1600 x 1200 and on a
  // page: each render's texts checked.
  void CheckView(TFrmTesplore& window, const TView& view, const std::string& where) {
    SampleDataView& doc = window.Document();
    window.m_actPlot[static_cast<std::size_t>(view.type)]->trigger();
    doc.m_cobwebScale = view.scale;
    doc.m_crossDensity = view.strip;
    // The names the view shows: the scatter's two, the others' every shown one.
    QStringList shown;
    if (view.type == PlotScatter) {
      for (const std::int32_t k : {doc.m_scatterX, doc.m_scatterY})
        shown << QString::fromStdString(doc.m_order[static_cast<std::size_t>(k)]->GetName());
    } else {
      for (std::uint32_t k = 0; k < doc.CountVisible(); ++k)
        shown << QString::fromStdString(doc.VisibleVariable(k).GetName());
    }
    TFrmTesploreView& frame = *window.View();
    Texts screen;
    frame.SetTextLog(&screen);
    frame.Render(false);
    frame.SetTextLog(nullptr);
    Check(screen, shown, view, frame.Image().size(), where + ", " + view.name + ", screen");
    // The export renders the screen again when done: its own texts come
    // before those.
    auto own = [&](Texts texts) {
      for (std::size_t k = 0; k < texts.size() && !screen.empty(); ++k)
        if (texts[k] == screen.front() &&
            (screen.size() < 2 || (k + 1 < texts.size() && texts[k + 1] == screen[1]))) {
          texts.resize(k);
          break;
        }
      return texts;
    };
    Check(own(ExportedTexts(frame, 1600, 1200, "view.png")), shown, view, QSize(1600, 1200),
          where + ", " + view.name + ", exported");
    // The page's texts: from "Printing..." to "Finished!".
    Texts printed;
    services.pdf = QString::fromStdString(dir.File("view.pdf"));
    services.print.Flags = 1 | 2 | 4 | 8;
    const auto status = frame.OnPrintStatus;
    frame.OnPrintStatus = [&](const QString& text) {
      frame.SetTextLog(text == QStringLiteral("Printing...") ? &printed : nullptr);
      if (status) status(text);
    };
    frame.PrintPlot(QStringLiteral("view"));
    frame.OnPrintStatus = status;
    EXPECT_TRUE(services.boxes.isEmpty()) << services.boxes.join(";").toStdString();
    Check(printed, shown, view, QSize(), where + ", " + view.name + ", printed");
  }

  void CheckFile(const QString& file) {
    // The window's default size (no size), 800 x 650 and its smallest
    // (1 x 1) in fonts of 8 points; the larger fonts where the page is
    // wide enough for the line of the selected samples, and at the smallest
    // in 12 points, where that line leaves no room beside it for the note.
    const std::pair<QSize, int> cases[] = {
        {QSize(), 8},  {QSize(800, 650), 8}, {QSize(1, 1), 8},      {QSize(1, 1), 12},
        {QSize(), 14}, {QSize(), 20},        {QSize(800, 650), 14}, {QSize(800, 650), 20}};
    services.answer = [](QDialog&) { return int(QDialog::Accepted); };
    for (const auto& [size, points] : cases) {
      dir.Write("tesplore.INI", "[Fonts]\nName0=DejaVu Sans\nSize0=" + std::to_string(points) +
                                    "\nName1=DejaVu Sans\nSize1=" + std::to_string(points) + "\n");
      {
        TFrmTesplore window;
        window.show();
        if (size.isValid()) window.resize(size);  // 1 x 1: the smallest the window takes
        window.LoadAndShowSampleFile(file);
        QApplication::processEvents();
        ASSERT_TRUE(services.boxes.isEmpty()) << services.boxes.join(";").toStdString();
        ASSERT_EQ(PlotFonts[1].pointSize(), points);
        // A few hundred samples draw the same texts as all of them.
        window.Document().SetNumSamples(300);
        window.Document().UpdateFilter();
        const std::string where = std::filesystem::path(file.toStdString()).filename().string() +
                                  ", " + std::to_string(points) + " pt, " +
                                  std::to_string(window.width()) + " x " +
                                  std::to_string(window.height());
        for (const TView& view : kViews) CheckView(window, view, where);
      }
    }
  }
};

// The bundled example's 56 short names, several alike but for their last
// letter ("sp1", "sp2").
TEST_F(EveryViewTest, TransportExample) {
  const std::string copy = dir.File("transport.sae");
  std::filesystem::copy_file(TESPLORE_TRANSPORT_SAE, copy);
  CheckFile(QString::fromStdString(copy));
}

// 30 names of 45 letters, alike but for one letter at their start, in their
// middle or at their end, with quotes inside; values from 1e-9 to 1e12.
TEST_F(EveryViewTest, NamesAlikeButForOneLetter) {
  common::test::THostileNameOptions options;
  options.Letters = 45;
  // Commas inside names are the readers' tests' concern: here the views.
  options.Commas = false;
  for (const std::uint64_t seed : common::test::HostileNameSeeds(1)) {
    const common::test::THostileNames names = common::test::HostileNames(seed, options);
    SCOPED_TRACE(names.Describe);
    const std::string file = dir.File("alike.sae");
    ASSERT_TRUE(common::test::WriteHostileSampleFile(file, names.Names, 400));
    CheckFile(QString::fromStdString(file));
  }
}

// The window at its smallest in fonts of 8 to 28 points, cobwebs and
// marginals of 60 variables: the note of what found no room writes over no
// other text and reads whole or cut with "..."; and a file of short names
// alike but for a middle letter ("w1um1", "w1vm1") shows each whole, never
// cut to a form longer than the name.
TEST_F(EveryViewTest, SmallestWindowKeepsItsNoteApartAndShortNamesWhole) {
  std::vector<std::string> alike;
  testfiles::Table rows(40);
  for (const char* head : {"w1", "a1", "k1"})
    for (const char middle : {'u', 'v', 'x'}) alike.push_back(std::string(head) + middle + "m1");
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t c = 0; c < alike.size(); ++c)
      rows[i].push_back(static_cast<double>((i * (c + 3)) % rows.size()));
  const QString shortNames =
      QString::fromStdString(dir.Write("alike.sae", testfiles::SaeText(alike, rows)));
  // 60 long names: the side list takes its room, the plot keeps its least.
  std::vector<std::string> longNames;
  testfiles::Table values(20);
  for (int c = 0; c < 60; ++c) {
    longNames.push_back("quantity_of_a_long_name_" + std::to_string(c));
    for (std::size_t i = 0; i < values.size(); ++i) values[i].push_back(c + double(i) / 20);
  }
  const QString many =
      QString::fromStdString(dir.Write("many.sae", testfiles::SaeText(longNames, values)));
  for (const int points : {8, 12, 20, 28}) {
    dir.Write("tesplore.INI", "[Fonts]\nName0=DejaVu Sans\nSize0=" + std::to_string(points) +
                                  "\nName1=DejaVu Sans\nSize1=" + std::to_string(points) + "\n");
    for (const QString& file : {many, shortNames}) {
      TFrmTesplore window;
      window.show();
      window.resize(1, 1);
      window.LoadAndShowSampleFile(file);
      QApplication::processEvents();
      // Cobwebs with their bounds, and marginals.
      for (const std::int32_t type : {PlotCobwebs, PlotMarginals}) {
        window.m_actPlot[static_cast<std::size_t>(type)]->trigger();
        window.Document().m_cobwebScale = type == PlotCobwebs ? ScaleNatural : ScalePercentiles;
        const std::string where = std::to_string(points) + " pt, " + file.toStdString() +
                                  ", plot " + std::to_string(type);
        TFrmTesploreView& frame = *window.View();
        Texts texts;
        frame.SetTextLog(&texts);
        frame.Render(false);
        frame.SetTextLog(nullptr);
        std::vector<QRect> inks;
        for (const auto& [box, text] : texts)
          inks.push_back(plots::InkBox(box, text, plots::LoggedFont(box, text)));
        for (std::size_t i = 0; i < inks.size(); ++i) {
          for (std::size_t j = i + 1; j < inks.size(); ++j)
            EXPECT_FALSE(inks[i].intersects(inks[j]))
                << where << ": \"" << texts[i].second.toStdString() << "\" over \""
                << texts[j].second.toStdString() << "\"";
          const QString& text = texts[i].second;
          const bool note =
              text.startsWith(QLatin1Char('(')) && text.contains(QStringLiteral(" not"));
          if (note) {
            EXPECT_TRUE(text.endsWith(QStringLiteral(" not shown)")) ||
                        text.endsWith(QStringLiteral("...")))
                << where << ": " << text.toStdString();
            EXPECT_TRUE(QRect(QPoint(0, 0), frame.Image().size()).contains(inks[i]))
                << where << ": " << text.toStdString() << " off the plot";
          }
          if (file == shortNames && !note) {
            EXPECT_FALSE(text.contains(QStringLiteral("...")))
                << where << ": " << text.toStdString();
          }
        }
      }
    }
  }
}

}  // namespace
