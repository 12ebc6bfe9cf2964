// What a user reads in the result grids and charts at the default size and
// at 800 x 650: every number whole (never a digit missing, no "###" where
// the number fits), names cut in the middle and only without room, the
// polynomial from its start, exported charts with whole titles.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtGui/QScreen>
#include <QtGui/QTextCursor>
#include <QtGui/QWindow>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <cmath>
#include <fstream>

#include "charts.h"
#include "grid_sizing.h"
#include "nice_grid.h"
#include "ui_test_support.h"
#include "whole_text.h"

namespace tesvane {
namespace {

using test::TWindowFixture;

// The window's pixels as the screen shows them (what was painted, stale
// pixels included), cut to the widget.
QImage OnScreen(QWidget& widget) {
  QWidget* window = widget.window();
  const QPoint at = widget.mapTo(window, QPoint(0, 0));
  const QPixmap shot = window->screen()->grabWindow(window->winId());
  return shot.copy(QRect(at, widget.size())).toImage().convertToFormat(QImage::Format_RGB32);
}

// The widget painted afresh.
QImage Fresh(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A sample file of `names` whose columns are `means` plus a small wave each
// (variable k falls with variable 0 when its mean is negative).
QString WriteSamples(const std::string& path, const std::vector<std::string>& names,
                     const std::vector<double>& means, int count = 60) {
  std::ofstream out(path);
  for (size_t k = 0; k < names.size(); ++k) out << (k ? ", " : "") << names[k];
  out << "\n";
  out.precision(17);
  for (int i = 0; i < count; ++i) {
    for (size_t k = 0; k < names.size(); ++k) {
      const double wave = std::sin(i * (0.7 + 0.3 * double(k))) * (1 + std::fabs(means[k]) * 1e-3);
      out << (k ? ", " : "") << means[k] + wave;
    }
    out << "\n";
  }
  return QString::fromStdString(path);
}

class ReadableValuesTest : public TWindowFixture {
 protected:
  // Opens the file, checks the first predicted and the other variables as
  // base and runs.
  TFormTesvaneMain& RunAll(const QString& file, int variables) {
    TFormTesvaneMain& w = Start();
    w.OpenSampleFile(file);
    Check(w.cklstConditioned, 0);
    for (int b = 1; b < variables; ++b) Check(w.cklstConditioning, b);
    RunAndWait();
    return w;
  }
};

// The first double-click on a result opens Details with its values whole
// on the screen: what is shown there is what the grids paint afresh.
TEST_F(ReadableValuesTest, FirstDoubleClickShowsTheDetailsWhole) {
  const QString file = WriteSamples(Folder() + "/thousands.csv", {"demand", "supply", "price"},
                                    {26619.4785, 32331.1562, -4125.25});
  TFormTesvaneMain& w = RunAll(file, 3);
  ASSERT_EQ(w.size(), QSize(800, 650));
  ASSERT_EQ(w.PageControl1->currentIndex(), 0);
  TNiceGrid& list = *w.gridMainList;
  const int y = 4 * list.DefRowHeight() + list.DefRowHeight() / 2;  // the first row
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(list.GutterWidth() + 20, y));
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(list.GutterWidth() + 20, y));
  ASSERT_EQ(w.PageControl1->currentIndex(), 1);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  for (TNiceGrid* grid : {w.gridDetailResults, w.gridCorrMatrix}) {
    SCOPED_TRACE(grid == w.gridDetailResults ? "details" : "matrix");
    for (int r = 0; r < grid->RowCount(); ++r)
      for (int c = 0; c < grid->ColCount(); ++c)
        EXPECT_EQ(grid->ShownText(c, r).toStdString(), grid->SafeGetCell(c, r).toStdString());
    const QImage shown = OnScreen(*grid), fresh = Fresh(*grid);
    EXPECT_TRUE(shown == fresh) << "stale pixels on the screen";
  }
  EXPECT_EQ(w.gridDetailResults->SafeGetCell(0, 3).left(3), "266");
}

// Each cell of the window's three grids that shows other than its text
// ("###" or a cut name), one line each; names only where `names` is set.
QStringList CellsNotWhole(TFormTesvaneMain& w, bool names) {
  QStringList faults;
  for (TNiceGrid* grid : {w.gridMainList, w.gridDetailResults, w.gridCorrMatrix})
    for (int c = 0; c < grid->ColCount(); ++c) {
      if (!grid->Columns()[c]->Visible || (!names && !grid->Columns()[c]->NumberText)) continue;
      for (int r = 0; r < grid->RowCount(); ++r)
        if (grid->ShownText(c, r) != grid->SafeGetCell(c, r))
          faults << QString("%1 (%2, %3) \"%4\" shows \"%5\" in %6 pixels")
                        .arg(grid == w.gridMainList        ? "list"
                             : grid == w.gridDetailResults ? "details"
                                                           : "matrix")
                        .arg(c)
                        .arg(r)
                        .arg(grid->SafeGetCell(c, r), grid->ShownText(c, r))
                        .arg(grid->Columns()[c]->Width);
    }
  return faults;
}

// Values of 6 to 10 integer digits, negative ones included, in every grid
// and for every item, at 800 x 650 and maximised: whole numbers, never
// "###", and what is on the screen is what the grids paint.
TEST_F(ReadableValuesTest, NumbersOfSixToTenDigitsShowWhole) {
  const QString file = WriteSamples(
      Folder() + "/digits.csv", {"y", "six", "seven", "eight", "nine", "ten"},
      {-654321.9876, 123456.789, -1234567.891, 12345678.912, -123456789.123, 1234567890.123});
  TFormTesvaneMain& w = RunAll(file, 6);
  ASSERT_EQ(w.ShownResultCount(), 5);
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "800 x 650");
    if (maximised) w.showMaximized();
    w.PageControl1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(CellsNotWhole(w, false).join('\n').toStdString(), "");
    EXPECT_EQ(common::test::CutTexts(&w).join('\n').toStdString(), "");
    w.PageControl1->setCurrentIndex(1);
    for (int item = 1; item <= 5; ++item) {
      SCOPED_TRACE("item " + std::to_string(item));
      w.UpDown1ChangingEx(item);
      for (int matrix : {0, 1}) {
        w.ComboBox1->setCurrentIndex(matrix);
        QCoreApplication::processEvents();
        EXPECT_EQ(CellsNotWhole(w, false).join('\n').toStdString(), "");
      }
      for (TNiceGrid* grid : {w.gridDetailResults, w.gridCorrMatrix})
        EXPECT_TRUE(OnScreen(*grid) == Fresh(*grid)) << "stale pixels";
    }
    EXPECT_EQ(common::test::CutTexts(&w).join('\n').toStdString(), "");
  }
  // The largest mean, kept in single precision, is shown with the digits
  // it holds, not with ten of which three are not its own.
  bool held = false;
  for (int r = 0; r < w.gridMainList->RowCount(); ++r)
    held |= w.gridMainList->ShownText(3, r) == "1.2346e+09";
  EXPECT_TRUE(held);
}

// Short names are never cut; names of 40 characters that share their first
// 36 are cut in the middle, so that the list, the name labels and the
// charts' titles tell them apart, at 800 x 650 and maximised.
TEST_F(ReadableValuesTest, NamesAreCutInTheMiddleAndOnlyWithoutRoom) {
  // What a cut name keeps: its start and its end around one "...".
  auto keepsBothEnds = [](const QString& shown, const QString& name) {
    const qsizetype dots = shown.indexOf("...");
    return shown == name ||
           (dots > 0 && dots + 3 < shown.size() && name.startsWith(shown.left(dots)) &&
            name.endsWith(shown.mid(dots + 3)));
  };
  {
    const QString file =
        WriteSamples(Folder() + "/short.csv", {"leadtime_a", "leadtime_b", "cost"}, {1, 2, 3});
    TFormTesvaneMain& w = RunAll(file, 3);
    for (bool maximised : {false, true}) {
      SCOPED_TRACE(maximised ? "short, maximised" : "short, 800 x 650");
      if (maximised) w.showMaximized();
      w.PageControl1->setCurrentIndex(0);
      QCoreApplication::processEvents();
      EXPECT_EQ(CellsNotWhole(w, true).join('\n').toStdString(), "");
      w.PageControl1->setCurrentIndex(1);
      w.UpDown1ChangingEx(1);
      QCoreApplication::processEvents();
      EXPECT_EQ(w.lblPredicted->text(), "leadtime_a");
      EXPECT_EQ(w.lblBase->text(), "leadtime_b");
      // The chart is half the area beside it: at 800 x 650 its title is cut,
      // within each name.
      const QString title = "Regression of leadtime_a on leadtime_b";
      const QString shown = w.MainChart->TitleBand()->text();
      if (maximised) {
        EXPECT_EQ(shown, title);
      } else {
        const qsizetype on = shown.indexOf(" on ");
        ASSERT_TRUE(shown.startsWith("Regression of ") && on > 0) << shown.toStdString();
        EXPECT_NE(shown, title);
        EXPECT_TRUE(keepsBothEnds(shown.mid(14, on - 14), "leadtime_a")) << shown.toStdString();
        EXPECT_TRUE(keepsBothEnds(shown.mid(on + 4), "leadtime_b")) << shown.toStdString();
      }
    }
    window.reset();
  }
  std::vector<std::string> names;
  std::vector<double> means;
  const std::string prefix = "leadtime_of_the_supplier_in_working_";
  ASSERT_EQ(prefix.size(), 36u);
  for (int i = 0; i < 20; ++i) {
    names.push_back(prefix + "d_" + (i < 10 ? "0" : "") + std::to_string(i));
    means.push_back(10.0 * i);
  }
  // Two predicted variables: more rows than the list shows at once.
  TFormTesvaneMain& w = Start();
  w.OpenSampleFile(WriteSamples(Folder() + "/prefix.csv", names, means));
  Check(w.cklstConditioned, 0);
  Check(w.cklstConditioned, 1);
  for (int b = 1; b < 20; ++b) Check(w.cklstConditioning, b);
  RunAndWait();
  ASSERT_EQ(w.ShownResultCount(), 38);
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "prefix, maximised" : "prefix, 800 x 650");
    if (maximised) w.showMaximized();
    w.PageControl1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    TNiceGrid& list = *w.gridMainList;
    QSet<QString> bases;
    for (int r = 0; r < list.RowCount(); ++r) {
      const QString shown = list.ShownText(1, r);
      EXPECT_TRUE(keepsBothEnds(shown, list.SafeGetCell(1, r))) << shown.toStdString();
      bases.insert(shown);
    }
    EXPECT_EQ(bases.size(), 19);
    // Both names side by side within the list.
    EXPECT_LE(list.GutterWidth() + list.ColWidths(0) + list.ColWidths(1), list.viewport()->width());
    w.PageControl1->setCurrentIndex(1);
    QSet<QString> labels, titles;
    for (int item = 1; item <= 19; ++item) {
      w.UpDown1ChangingEx(item);
      QCoreApplication::processEvents();
      const QString base = w.lblBase->FullText();
      EXPECT_TRUE(keepsBothEnds(w.lblBase->text(), base)) << w.lblBase->text().toStdString();
      labels.insert(w.lblBase->text());
      titles.insert(w.MainChart->TitleBand()->text());
    }
    EXPECT_EQ(labels.size(), 19);
    EXPECT_EQ(titles.size(), 19) << titles.values().join('\n').toStdString();
  }
}

// A polynomial longer than its box opens at its first line, "E[predicted|",
// with the caret before its last character.
TEST_F(ReadableValuesTest, PolynomialOpensAtItsStart) {
  const std::string y = "predicted_variable_with_a_long_name_0001";
  const std::string x = "base_variable_with_quite_a_long_name_002";
  TFormTesvaneMain& w = Start();
  w.OpenSampleFile(WriteSamples(Folder() + "/poly.csv", {y, x}, {3, 5}, 200));
  Check(w.cklstConditioned, 0);
  Check(w.cklstConditioning, 1);
  w.edtDegree->setText("8");
  RunAndWait();
  TNiceGrid& list = *w.gridMainList;
  const int row = 4 * list.DefRowHeight() + list.DefRowHeight() / 2;
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(list.GutterWidth() + 20, row));
  QCoreApplication::processEvents();
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "800 x 650");
    if (maximised) {
      w.showMaximized();
      QCoreApplication::processEvents();
    }
    QTextEdit& poly = *w.rchedtPolynomial;
    const QString text = poly.toPlainText();
    ASSERT_TRUE(text.startsWith(QString::fromStdString("E[" + y + "|" + x + "] =")))
        << text.toStdString();
    if (!maximised) {
      ASSERT_TRUE(poly.verticalScrollBar()->isVisible());
    }
    EXPECT_EQ(poly.verticalScrollBar()->value(), 0);
    QTextCursor start(poly.document());
    EXPECT_TRUE(poly.viewport()->rect().contains(poly.cursorRect(start)))
        << "first line out of sight";
    EXPECT_EQ(poly.textCursor().position(), text.size() - 1);
    EXPECT_FALSE(poly.textCursor().hasSelection());
  }
}

// Exported charts are pictures one can read: at least 640 x 480 and wide
// enough for the whole title, whatever the chart's size on the screen
// (260 pixels wide at 800 x 650), with 40-character names and values of ten
// integer digits.
TEST_F(ReadableValuesTest, ExportedChartsShowTheirWholeTitle) {
  const std::string y = "predicted_variable_with_a_long_name_0001";
  const std::string x = "base_variable_with_quite_a_long_name_002";
  TFormTesvaneMain& w = Start();
  w.OpenSampleFile(WriteSamples(Folder() + "/export.csv", {y, x}, {-1234567890.5, 987654.25}));
  Check(w.cklstConditioned, 0);
  Check(w.cklstConditioning, 1);
  RunAndWait();
  w.UpDown1ChangingEx(1);
  int n = 0;
  for (TSensChart* chart : {w.MainChart, w.Chart1}) {
    SCOPED_TRACE(chart->Title().toStdString());
    const QString path = QString::fromStdString(Folder() + "/chart" + std::to_string(n++) + ".png");
    services.SaveAnswers = {{path, 0}};
    w.ExportChart(chart);
    const QImage png(path);
    ASSERT_FALSE(png.isNull());
    const QSize size = chart->ExportSize();
    EXPECT_EQ(png.size(), size);
    EXPECT_GE(size.width(), 640);
    EXPECT_GE(size.height(), 480);
    // On the screen the title is cut; in the picture it is whole.
    EXPECT_NE(chart->TitleBand()->text(), chart->Title());
    const std::unique_ptr<TSensChart> copy = chart->CopyAt(size);
    const QImage drawn = copy->RenderImage();
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB888),
              png.convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(copy->TitleBand()->text(), chart->Title());
    copy->show();  // not on the screen: shown for the check of its texts
    QCoreApplication::processEvents();
    EXPECT_EQ(copy->size(), size);
    EXPECT_EQ(common::test::CutTexts(copy.get()).join('\n').toStdString(), "");
  }
}

}  // namespace
}  // namespace tesvane
