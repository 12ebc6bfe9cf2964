// The main window with a file of 20 variables of 40-letter names (ten behind
// one prefix, some beginning with "Ö"), at its default size and at 800 x 650:
// what a user reads of the names, the factors and the typed numbers.
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QTest>

#include "long_names.h"
#include "main_window_fixture.h"
#include "ui/tesplore_view.h"

namespace {

class LongNamesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    names = plots::LongNames();
    samples = QString::fromStdString(
        dir.Write("Coût.sae", testfiles::SaeText(names, plots::LongNameSamples(500))));
  }
  // The window at size (its default size when not valid), shown with the file.
  static void ShowLoaded(TFrmTesplore& window, QSize size, const QString& file) {
    if (size.isValid()) window.resize(size);
    window.show();
    window.LoadAndShowSampleFile(file);
    QApplication::processEvents();
  }
  static QString At(const TFrmTesplore& window) {
    return QStringLiteral("%1 x %2").arg(window.width()).arg(window.height());
  }
  // The texts of a render that name the shown variables, left to right:
  // each name whole or cut in the middle.
  std::vector<QString> NamesDrawn(const std::vector<std::pair<QRect, QString>>& texts) const {
    std::vector<QString> drawn;
    for (const auto& [box, text] : texts) {
      const std::size_t k = drawn.size();
      if (k < names.size() && plots::ShortenedFrom(text, QString::fromStdString(names[k])))
        drawn.push_back(text);
    }
    return drawn;
  }

  std::vector<std::string> names;
  QString samples;
};

const QSize kSizes[] = {QSize(), QSize(800, 650)};

// The cobwebs exported at 2400 x 1800 show every name at least as long as
// the window shows it.
TEST_F(LongNamesTest, AnExportShowsAtLeastTheWindowsNames) {
  for (const QSize size : kSizes) {
    TFrmTesplore window;
    ShowLoaded(window, size, samples);
    TFrmTesploreView& view = *window.View();
    for (int cross : {0, 1}) {
      window.Document().m_crossDensity = cross;
      const QString where = At(window) + QStringLiteral(" cross %1").arg(cross);
      std::vector<std::pair<QRect, QString>> screen;
      view.SetTextLog(&screen);
      view.Render(false);
      view.SetTextLog(nullptr);
      const std::vector<std::pair<QRect, QString>> exported =
          ExportedTexts(view, 2400, 1800, "big.png");
      const std::vector<QString> shown = NamesDrawn(screen), big = NamesDrawn(exported);

      ASSERT_EQ(shown.size(), names.size()) << where.toStdString();
      ASSERT_EQ(big.size(), names.size()) << where.toStdString();
      for (std::size_t k = 0; k < names.size(); ++k)
        EXPECT_GE(big[k].size(), shown[k].size())
            << where.toStdString() << ": \"" << big[k].toStdString() << "\" exported, \""
            << shown[k].toStdString() << "\" on the screen";
    }
  }
}

// The cross-density strip gives each of its 19 marginals its factor, in
// staggered rows, none over another.
TEST_F(LongNamesTest, TheStripShowsEveryFactor) {
  for (const QSize size : kSizes) {
    TFrmTesplore window;
    ShowLoaded(window, size, samples);
    if (!window.chkCrossDensity->isChecked()) window.chkCrossDensity->click();
    QApplication::processEvents();
    TFrmTesploreView& view = *window.View();
    std::vector<std::pair<QRect, QString>> texts;
    view.SetTextLog(&texts);
    view.Render(false);
    view.SetTextLog(nullptr);
    // The strip comes after the cobwebs' names: its factors each under a
    // marginal of its own, its fractions in one column beside the first.
    std::size_t last = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (const std::string& name : names)
        if (plots::ShortenedFrom(texts[i].second, QString::fromStdString(name))) last = i;
    }
    std::map<int, int> columns;
    for (std::size_t i = last + 1; i < texts.size(); ++i) ++columns[texts[i].first.left()];
    std::vector<QRect> factors;
    for (std::size_t i = last + 1; i < texts.size(); ++i) {
      bool number = false;
      texts[i].second.toDouble(&number);
      if (number && columns[texts[i].first.left()] == 1) factors.push_back(texts[i].first);
    }
    EXPECT_EQ(factors.size(), names.size() - 1) << At(window).toStdString();
    std::set<int> rows;
    for (std::size_t i = 0; i < factors.size(); ++i) {
      rows.insert(factors[i].top());
      EXPECT_TRUE(QRect(QPoint(0, 0), view.Image().size()).contains(factors[i]));
      for (std::size_t j = i + 1; j < factors.size(); ++j)
        EXPECT_FALSE(factors[i].intersects(factors[j])) << i << " " << j;
    }
    EXPECT_EQ(rows.size(), 2u) << At(window).toStdString();
  }
}

// The pixels that differ between two pictures of one size.
int Differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// A letter alone, black on white, with room all round.
QImage Alone(const QFont& font, char16_t letter) {
  const QFontMetrics fm(font);
  QImage image(3 * fm.height(), 3 * fm.height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(fm.height(), 2 * fm.height(), QString(QChar(letter)));
  return image;
}

// The variable list shows the accents of capitals: a row of "Ö..." does not
// read as one of "O...".
TEST_F(LongNamesTest, TheVariableListKeepsTheAccentsOfCapitals) {
  for (const QSize size : kSizes) {
    TFrmTesplore window;
    ShowLoaded(window, size, samples);
    QListWidget& list = *window.m_lstRandVar;
    int accented = 0;
    for (int row = 0; row < list.count(); ++row) {
      QListWidgetItem* item = list.item(row);
      const QString name = item->text();
      if (!name.startsWith(QChar(u'Ö')) && !name.startsWith(QChar(u'Ü'))) continue;
      const QRect box = list.visualItemRect(item);
      if (!list.viewport()->rect().contains(box.topLeft())) continue;  // scrolled away
      ++accented;
      const char16_t letter = name.at(0).unicode(), plain = letter == u'Ö' ? u'O' : u'U';
      // The pixels its dots take: the letters written alone in the list's font.
      const int accent = Differing(Alone(list.font(), letter), Alone(list.font(), plain));
      ASSERT_GT(accent, 2);
      const QImage with = list.viewport()->grab(box).toImage();
      item->setText(QString(QChar(plain)) + name.mid(1));
      const QImage without = list.viewport()->grab(box).toImage();
      item->setText(name);
      EXPECT_GE(Differing(with, without), accent)
          << At(window).toStdString() << ": " << name.toStdString();
    }
    EXPECT_GE(accented, 12) << At(window).toStdString();
  }
}

// Letters typed into the side panel's boxes stay there: "4E6" is a bound,
// "c" in the samples box is no plot key; on the plot the keys act.
TEST_F(LongNamesTest, TypingIntoABoxTypesText) {
  for (const QSize size : kSizes) {
    TFrmTesplore window;
    ShowLoaded(window, size, samples);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.m_actPlot[PlotScatter]->trigger();
    QApplication::processEvents();
    QLineEdit* top = window.m_bounds[3];
    ASSERT_TRUE(top->isVisible());
    QTest::mouseClick(top, Qt::LeftButton);
    top->selectAll();
    QTest::keyClicks(top, QStringLiteral("4E6"));
    QTest::keyClick(top, Qt::Key_Return);
    EXPECT_EQ(window.Document().m_plotType, PlotScatter) << At(window).toStdString();
    EXPECT_FLOAT_EQ(window.Document().m_scatterBox.y1, 4e6f) << At(window).toStdString();
    EXPECT_EQ(top->text(), QStringLiteral("4e+06")) << At(window).toStdString();

    QTest::mouseClick(window.NumSamplesE, Qt::LeftButton);
    QTest::keyClicks(window.NumSamplesE, QStringLiteral("cmdh"));
    EXPECT_EQ(window.Document().m_plotType, PlotScatter) << At(window).toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tesplore - Coût [Scatter]"));

    // Away from the boxes the letters switch the plot.
    QTest::mouseClick(window.View()->Surface(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
    EXPECT_EQ(window.Document().m_plotType, PlotDensity) << At(window).toStdString();
  }
}

}  // namespace
