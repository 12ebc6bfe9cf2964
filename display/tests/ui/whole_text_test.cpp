// The main window and every dialog at their default sizes show all of their
// texts whole (common::test::WholeTextFaults), and the plots keep their
// texts apart.
#include <QPrinter>

#include "long_names.h"
#include "main_window_fixture.h"
#include "ui/about_box.h"
#include "ui/color_dialog.h"
#include "ui/export_dialog.h"
#include "ui/font_dialog.h"
#include "ui/interface_dialog.h"
#include "ui/picker_dialog.h"
#include "ui/print_dialog.h"
#include "ui/tesplore_view.h"
#include "whole_text.h"

namespace {

// What a shown window does not show whole, each line under its title.
QStringList CutTexts(QWidget& window) {
  QStringList cut = common::test::WholeTextFaults(&window);
  for (QString& line : cut) line.prepend(window.windowTitle() + ": ");
  return cut;
}

QStringList Shown(QWidget& window) {
  window.show();
  QApplication::processEvents();
  QStringList cut = CutTexts(window);
  window.hide();
  return cut;
}

// Everything the program shows, in the font given.
QStringList CutTextsOfEveryWindow(const QString& samples) {
  QStringList cut;
  {
    TFrmTesplore window;
    window.show();
    QApplication::processEvents();
    cut << CutTexts(window);
    window.LoadAndShowSampleFile(samples);
    for (QAction* plot : window.m_actPlot) {
      plot->trigger();
      QApplication::processEvents();
      cut << CutTexts(window);
    }
    window.chkCrossDensity->click();
    window.m_actPlot[PlotCobwebs]->trigger();
    QApplication::processEvents();
    cut << CutTexts(window);
  }
  TColorRecord colours = ColorPreset(PresetDefaultColor);
  TTFrmColor colour(colours, [] {});
  for (int page = 0; page < colour.PageControl1->count(); ++page) {
    colour.PageControl1->setCurrentIndex(page);
    cut << Shown(colour);
  }
  QFont fonts[2] = {PlotFonts[0], PlotFonts[1]};
  TFrmFont font(fonts, [] {});
  cut << Shown(font);
  std::int32_t threshold = 5, undo = 13;
  TFrmInterfaceSettings interface(threshold, undo);
  cut << Shown(interface);
  TFrmAbout about;
  cut << Shown(about);
  TFrameSettings frame;
  for (bool jpeg : {false, true}) {
    TFrmBitmapExport exportOptions(frame, jpeg);
    cut << Shown(exportOptions);
  }
  TPrintSettings print;
  QString title = QStringLiteral("model");
  QPrinter printer;
  TFrmPrint printOptions(print, title, &printer);
  cut << Shown(printOptions);
  TFrmTesploreRandVarPicker picker;
  cut << Shown(picker);
  return cut;
}

// The texts of the plot the frame shows, drawn over each other or cut at the
// picture's edges: on the screen (scale 1), or as printed on a device of
// scale times the screen's resolution.
QStringList CrowdedTexts(TFrmTesplore& window, int scale, const QString& where,
                         std::vector<std::pair<QRect, QString>>* drawn = nullptr) {
  TFrmTesploreView& view = *window.View();
  const QImage& screen = view.Image();
  QImage picture(screen.size() * scale, QImage::Format_RGB32);
  picture.setDotsPerMeterX(screen.dotsPerMeterX() * scale);
  picture.setDotsPerMeterY(screen.dotsPerMeterY() * scale);
  std::vector<std::pair<QRect, QString>> texts;
  {
    QPainter painter(&picture);
    painter.scale(scale, scale);
    TPlotContext ctx{window.Document(),
                     window.Document().Colours(),
                     painter,
                     TRect{0, 0, screen.width(), screen.height()},
                     view.PlotRect(),
                     scale == 1 ? &picture : nullptr,
                     MouseIdle,
                     false,
                     1,
                     nullptr,
                     {},
                     &texts,
                     {},
                     scale == 1 ? nullptr : &screen};
    RenderPlot(ctx);
  }
  QStringList crowded;
  const QRect page(QPoint(0, 0), screen.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto& [r, text] = texts[i];
    if (!page.contains(r)) crowded << QStringLiteral("%1: \"%2\" cut").arg(where, text);
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      if (r.intersects(texts[j].first))
        crowded << QStringLiteral("%1: \"%2\" over \"%3\"").arg(where, text, texts[j].second);
    }
  }
  if (drawn) *drawn = texts;
  return crowded;
}

// The window shown at size (its default size when not valid) with the
// samples loaded.
void ShowLoaded(TFrmTesplore& window, QSize size, const QString& samples) {
  if (size.isValid()) window.resize(size);
  window.show();
  window.LoadAndShowSampleFile(samples);
  QApplication::processEvents();
}

// Every plot of long names and values of five significant digits, at the
// window's default size and at 800 x 650, on the screen and printed: no text
// over another, none cut.
TEST_F(MainWindowTest, PlotTextsKeepApart) {
  const int columns = 12, n = 200;
  std::vector<std::string> names;
  testfiles::Table rows(static_cast<std::size_t>(n));
  for (int c = 0; c < columns; ++c) {
    names.push_back(std::string(1, static_cast<char>('a' + c)) +
                    "_long_variable_name_of_forty_characters");
    names.back().resize(40, 'x');
  }
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < columns; ++c) {
      const double scale = c % 3 == 0 ? 12345.0 : c % 3 == 1 ? -0.00123456 : 98.765;
      rows[static_cast<std::size_t>(i)].push_back(scale * (1 + c + (i * 7 % n) / double(n)));
    }
  }
  const QString samples =
      QString::fromStdString(dir.Write("long.sae", testfiles::SaeText(names, rows)));
  QStringList crowded;
  for (const QSize size : {QSize(), QSize(800, 650)}) {
    TFrmTesplore window;
    ShowLoaded(window, size, samples);
    const QString at = size.isValid() ? QStringLiteral("800 x 650") : QStringLiteral("default");
    for (int type = 0; type < 5; ++type) {
      for (int scale : {ScalePercentiles, ScaleNatural, ScaleLogarithmic}) {
        if (type != PlotCobwebs && scale != ScalePercentiles) continue;
        for (int cross : {0, 1}) {
          if (cross == 1 && type != PlotCobwebs) continue;
          SampleDataView& doc = window.Document();
          doc.m_plotType = type;
          doc.m_cobwebScale = scale;
          doc.m_crossDensity = cross;
          doc.UpdateFilter();
          doc.UpdateBoundingBox(true);
          for (int print : {1, 6}) {
            const QString where = QStringLiteral("%1 plot %2 scale %3 cross %4 x%5")
                                      .arg(at)
                                      .arg(type)
                                      .arg(scale)
                                      .arg(cross)
                                      .arg(print);
            crowded << CrowdedTexts(window, print, where);
          }
        }
      }
    }
  }
  EXPECT_TRUE(crowded.isEmpty()) << crowded.join('\n').toStdString();
}

// Every cobweb of 20 variables whose 40-character names share their first 36
// gives each axis a name of at least two characters over it, with plot fonts
// of 9 and 14 pt, at the window's default size and at 800 x 650, on the
// screen, printed and exported at 2400 x 1800; no text over another, none cut.
TEST_F(MainWindowTest, EveryCobwebAxisHasItsName) {
  const int columns = 20, n = 200;
  const std::string prefix = "a_variable_name_whose_first_36_chars";
  ASSERT_EQ(prefix.size(), 36u);
  std::vector<std::string> names;
  testfiles::Table rows(static_cast<std::size_t>(n));
  for (int c = 0; c < columns; ++c) {
    names.push_back(prefix + "_" + static_cast<char>('a' + c) + std::to_string(10 + c));
    for (int i = 0; i < n; ++i)
      rows[static_cast<std::size_t>(i)].push_back((c % 2 ? -123456.0 : 0.00123) * (1 + c) +
                                                  (i * 7 % n) * (c + 1));
  }
  ASSERT_EQ(names.back().size(), 40u);
  const QString samples =
      QString::fromStdString(dir.Write("names.sae", testfiles::SaeText(names, rows)));
  const QFont fonts[2] = {PlotFonts[0], PlotFonts[1]};
  QStringList faults;
  for (const QSize size : {QSize(), QSize(800, 650)}) {
    TFrmTesplore window;
    ShowLoaded(window, size, samples);
    TFrmTesploreView& view = *window.View();
    const QSize screen = view.Image().size();
    SampleDataView& doc = window.Document();
    doc.m_selectedVar = 7;  // one name in bold
    for (int points : {9, 14}) {
      for (QFont& f : PlotFonts) f.setPointSize(points);
      for (int scale : {ScalePercentiles, ScaleNatural, ScaleLogarithmic}) {
        for (int cross : {0, 1}) {
          doc.m_cobwebScale = scale;
          doc.m_crossDensity = cross;
          doc.UpdateFilter();
          // On the screen, printed (six times the screen's resolution) and
          // exported at 2400 x 1800.
          for (int picture : {0, 1, 2}) {
            if (picture == 2)
              view.SetImageSize(2400, 1800,
                                std::min(2400.0 / screen.width(), 1800.0 / screen.height()));
            else
              view.SetImageSize(screen.width(), screen.height());
            const QString where = QStringLiteral("%1 x %2 %3 pt scale %4 cross %5 %6")
                                      .arg(screen.width())
                                      .arg(screen.height())
                                      .arg(points)
                                      .arg(scale)
                                      .arg(cross)
                                      .arg(picture == 0   ? "screen"
                                           : picture == 1 ? "printed"
                                                          : "exported");
            std::vector<std::pair<QRect, QString>> texts;
            faults << CrowdedTexts(window, picture == 1 ? 6 : 1, where, &texts);
            const TRect P = view.PlotRect();
            const int axesTop = CobwebAxesRect(doc, view.WholeRect(), P, &view.Image()).top;
            for (int k = 0; k < columns; ++k) {
              const int x = k * P.Width() / (columns - 1) + P.left;
              const QString name = QString::fromStdString(names[static_cast<std::size_t>(k)]);
              const bool named = std::any_of(texts.begin(), texts.end(), [&](const auto& t) {
                return t.first.bottom() < axesTop && t.first.left() <= x && x <= t.first.right() &&
                       plots::ShortenedFrom(t.second, name);
              });
              if (!named)
                faults << QStringLiteral("%1: axis %2 without its name").arg(where).arg(k);
            }
          }
        }
      }
    }
    for (int i = 0; i < 2; ++i) PlotFonts[i] = fonts[i];
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Every marginal keeps its factor under it, in staggered rows where the
// factors would run together, for many marginals and a large plot font.
TEST_F(MainWindowTest, EveryMarginalShowsItsFactor) {
  const int n = 1000;
  const QFont font = PlotFonts[0];
  for (int columns : {12, 20}) {
    std::vector<std::string> names;
    testfiles::Table rows(static_cast<std::size_t>(n));
    for (int c = 0; c < columns; ++c) {
      names.push_back(std::string(1, static_cast<char>('a' + c)) + "_long_name");
      names.back().resize(40, 'x');
      for (int i = 0; i < n; ++i)
        rows[static_cast<std::size_t>(i)].push_back(12345.0 * (1 + c) + (i * 7 % n) * (c + 1));
    }
    const QString samples = QString::fromStdString(
        dir.Write(std::string("m").append(std::to_string(columns)).append(".sae"),
                  testfiles::SaeText(names, rows)));
    for (const QSize size : {QSize(), QSize(800, 650)}) {
      TFrmTesplore window;
      ShowLoaded(window, size, samples);
      window.Document().m_plotType = PlotMarginals;
      QApplication::processEvents();
      TFrmTesploreView& view = *window.View();
      for (int points : {8, 14}) {
        PlotFonts[0].setPointSize(points);
        view.SetImageSize(view.Image().width(), view.Image().height());
        const QString where = QStringLiteral("%1 marginals, %2 x %3, %4 pt")
                                  .arg(columns)
                                  .arg(view.Image().width())
                                  .arg(view.Image().height())
                                  .arg(points);
        std::vector<std::pair<QRect, QString>> texts;
        const QStringList crowded = CrowdedTexts(window, 1, where, &texts);
        EXPECT_TRUE(crowded.isEmpty()) << crowded.join('\n').toStdString();
        // The factors: the numbers with decimals above the fractions' 1.00.
        int factors = 0;
        for (const auto& t : texts) {
          bool ok = false;
          factors += t.second.contains('.') && t.second.toDouble(&ok) > 1.0 && ok;
        }
        EXPECT_EQ(factors, columns) << where.toStdString();
        // The first axis's fractions from 1.00 down to 0.00 beside it.
        const int first = view.PlotRect().left;
        for (const char* end : {"1.00", "0.00"}) {
          EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                  [&](const auto& t) {
                                    return t.second == QLatin1String(end) &&
                                           t.first.right() < first;
                                  }))
              << where.toStdString() << ": no " << end;
        }
      }
      PlotFonts[0] = font;
    }
  }
}

// A large sample count shows whole beside "Plot samples:".
TEST_F(MainWindowTest, TheSampleTotalShowsWhole) {
  const QString samples = Samples("big.sae", 2, 100000);
  TFrmTesplore window;
  ShowLoaded(window, QSize(), samples);
  EXPECT_EQ(window.TotalSamples->text(), "(Total: 100000)");
  EXPECT_GE(window.TotalSamples->contentsRect().width(),
            window.TotalSamples->fontMetrics().horizontalAdvance(window.TotalSamples->text()));
  const QStringList cut = CutTexts(window);
  EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

// In the platform's font and in the wider ones of Debian's desktops.
TEST_F(MainWindowTest, EveryTextShowsWhole) {
  const QString samples = Samples("m.sae", 3, 300);
  const QFont platform = QApplication::font();
  for (int points : {0, 10, 11}) {
    if (points > 0) QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    const QStringList cut = CutTextsOfEveryWindow(samples);
    EXPECT_TRUE(cut.isEmpty()) << points << " pt:\n" << cut.join('\n').toStdString();
  }
  QApplication::setFont(platform);
}

}  // namespace
