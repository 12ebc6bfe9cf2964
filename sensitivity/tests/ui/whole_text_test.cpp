// What a user reads at the default sizes: every text whole (the common
// check, and numbers rather than "###" in the grids), no window larger than
// 1280 x 860.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolTip>
#include <fstream>
#include <functional>

#include "about_box.h"
#include "hostile_names.h"
#include "name_rows.h"
#include "nice_grid.h"
#include "options_dialog.h"
#include "ui_test_support.h"
#include "var_picker.h"
#include "whole_text.h"

namespace tesvane {
namespace {

using test::TWindowFixture;

// A number cell shows its number, not "###".
void CheckGridNumbers(QWidget* w, QStringList& cuts) {
  auto* grid = dynamic_cast<TNiceGrid*>(w);
  if (grid == nullptr) return;
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c)
      if (grid->ShownText(c, r) == "###")
        cuts << common::test::Describe(grid, grid->SafeGetCell(c, r)) +
                    QString(" shows ### in %1 pixels").arg(grid->Columns()[c]->Width);
}

// The texts of `window` not shown whole, one line each.
std::string CutTexts(QWidget& window) {
  return common::test::CutTexts(&window, CheckGridNumbers).join('\n').toStdString();
}

// The texts, and the window's size at most 1280 x 860 with its frame.
void ExpectWhole(QWidget& window, const char* name) {
  SCOPED_TRACE(name);
  QCoreApplication::processEvents();
  EXPECT_EQ(common::test::WholeTextFaults(&window, CheckGridNumbers).join('\n').toStdString(), "");
}

class WholeTextTest : public TWindowFixture {
 protected:
  // A window started at each font size from 8 to 20 points on the sample
  // file, handed to check; the program's font is given back at the end.
  void AtEveryFontSize(const QString& file, const std::function<void(TFormTesvaneMain&)>& check) {
    const QFont font = QApplication::font();
    for (int points : {8, 12, 16, 20}) {
      SCOPED_TRACE(points);
      QFont f = font;
      f.setPointSize(points);
      QApplication::setFont(f);
      TFormTesvaneMain& w = Start();
      w.OpenSampleFile(file);
      check(w);
      window.reset();
    }
    QApplication::setFont(font);
  }
};

TEST_F(WholeTextTest, MainWindowAndDialogsShowTheirTextsWhole) {
  TFormTesvaneMain& w = Start();
  EXPECT_EQ(w.size(), QSize(800, 650));
  ExpectWhole(w, "main window, no file");
  w.PageControl1->setCurrentIndex(1);
  ExpectWhole(w, "details page, no file");

  // A file with a run: the variable names and results shown.
  w.OpenSampleFile(QString(TESVANE_TEST_DATA) + "/fixture.sae");
  Check(w.cklstConditioned, 0);
  for (int b : {1, 3, 4}) Check(w.cklstConditioning, b);
  w.PageControl1->setCurrentIndex(0);
  RunAndWait();
  ExpectWhole(w, "main window, results");
  w.PageControl1->setCurrentIndex(1);
  ExpectWhole(w, "details page, results");

  // A long name is cut in the middle with the whole name as tooltip.
  const QString longName = QString(30, 'n') + QString(30, 'm');
  w.lblPredicted->SetFullText(longName);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.lblPredicted->text().contains("n...m")) << w.lblPredicted->text().toStdString();
  EXPECT_EQ(w.lblPredicted->toolTip(), longName);
  ExpectWhole(w, "details page, long name");

  // A long file name, cut with "...", its path as tooltip.
  const QString longFile = QString::fromStdString(Folder()) + "/" + QString(80, 'f') + ".sae";
  QFile::copy(QString(TESVANE_TEST_DATA) + "/fixture.sae", longFile);
  w.OpenSampleFile(longFile);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.lblFileName->text().endsWith("...")) << w.lblFileName->text().toStdString();
  EXPECT_EQ(w.lblFileName->toolTip(), longFile);
  ExpectWhole(w, "main window, long file name");

  TPagesDlg options(1, 10, &w);
  options.show();
  ExpectWhole(options, "options");
  TAboutBox about(&w);
  about.show();
  ExpectWhole(about, "about box");
  // A tool window with only a close button in its title bar.
  const Qt::WindowFlags flags = about.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
  TRandVarPickerForm picker(&w);
  TRandVarList vars;
  for (int i = 0; i < 5; ++i)
    vars.Add(std::make_shared<TRandomVariable>(i, "variable" + std::to_string(i), "", 1, 0, ""));
  picker.InitPicker(vars, 3);
  picker.show();
  ExpectWhole(picker, "variable picker");
}

// The output matrix's caption reads whole beside its choice, or above it
// where the window is narrow (its default 800 x 650), at both sizes.
TEST_F(WholeTextTest, TheMatrixCaptionShowsWhole) {
  TFormTesvaneMain& w = Start();
  w.OpenSampleFile(QString(TESVANE_TEST_DATA) + "/fixture.sae");
  w.PageControl1->setCurrentIndex(1);
  AtBothSizes([&]() {
    const common::TElidedLabel& caption = *w.lblMatrixCaption;
    EXPECT_EQ(caption.text(), "  Output matrix");
    EXPECT_GE(w.ComboBox1->width(), w.ComboBox1->minimumWidth());
    EXPECT_FALSE(caption.geometry().intersects(w.ComboBox1->geometry()));
    EXPECT_EQ(CutTexts(w), "");
  });
}

// The status bar's message whole from 8 to 20 points: its panel widths come
// from the font in use.
TEST_F(WholeTextTest, TheStatusReadsWholeInEveryFontSize) {
  AtEveryFontSize(QString(TESVANE_TEST_DATA) + "/fixture.sae", [&](TFormTesvaneMain& w) {
    QCoreApplication::processEvents();
    EXPECT_EQ(w.statusPanel1->text(), "Ready to perform calculations");
    EXPECT_EQ(CutTexts(*w.statusBar()), "");
  });
}

// From 8 to 20 points, at 800 x 650 and maximised, on both pages with
// results: no widget draws over another and every text reads whole (the
// left panel scrolls where the window is too low for it).
TEST_F(WholeTextTest, NothingDrawsOverAnotherInEveryFontSize) {
  AtEveryFontSize(QString(TESVANE_TEST_DATA) + "/fixture.sae", [&](TFormTesvaneMain& w) {
    Check(w.cklstConditioned, 0);
    for (int b : {1, 3, 4}) Check(w.cklstConditioning, b);
    RunAndWait();
    EXPECT_EQ(w.size(), QSize(800, 650));
    AtBothSizes([&]() {
      for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        w.PageControl1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        EXPECT_EQ(common::test::OverlappingWidgets(&w).join('\n').toStdString(), "");
        EXPECT_EQ(CutTexts(w), "");
      }
    });
  });
}

// The output matrix's row captions, names of 45 letters alike but for one
// in their middle, from 8 to 20 points: each shows its start and the letters
// that tell it apart, within the room of its caption.
TEST_F(WholeTextTest, TheMatrixRowCaptionsFitTheirGutterInEveryFontSize) {
  const auto set = common::test::HostileNames(1, {6, 45, common::test::TNamePlace::Middle});
  SCOPED_TRACE(set.Describe.substr(0, 300));
  common::test::WriteHostileSampleFile(Folder() + "/hostile.sae", set.Names, 30);
  AtEveryFontSize(QString::fromStdString(Folder() + "/hostile.sae"), [&](TFormTesvaneMain& w) {
    Check(w.cklstConditioned, 0);
    for (int b = 1; b < 6; ++b) Check(w.cklstConditioning, b);
    RunAndWait();
    w.PageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    TNiceGrid& matrix = *w.gridCorrMatrix;
    const QStringList captions = matrix.GutterStrings();
    ASSERT_GE(captions.size(), 2);
    const QFontMetrics fm(matrix.GutterFont());
    for (int r = 0; r < captions.size(); ++r) {
      const QString shown = matrix.ShownGutterText(r);
      EXPECT_TRUE(common::test::IsCutOf(shown, captions[r])) << shown.toStdString();
      EXPECT_EQ(shown.left(1), captions[r].left(1)) << shown.toStdString();
      EXPECT_LE(fm.horizontalAdvance(shown), matrix.GutterWidth() - 3) << shown.toStdString();
    }
    QStringList rows;
    for (int r = 0; r < captions.size(); ++r) rows << matrix.ShownGutterText(r);
    rows.removeDuplicates();
    EXPECT_EQ(rows.size(), captions.size()) << rows.join(" | ").toStdString();
  });
}

// The text of the tooltip over a point of a grid.
QString TipAt(TNiceGrid& grid, const QPoint& at) {
  QToolTip::hideText();
  QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(grid.viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Names of 40 characters at 800 x 650 and maximised: the detailed values
// and the matrix keep their numbers, names cut show "..." with the whole
// name as tooltip, the matrix lies beside the detailed results, and the
// whole polynomial can be read.
TEST_F(WholeTextTest, LongNamesLeaveTheNumbersWhole) {
  const std::string file = Folder() + "/long.sae";
  std::vector<std::string> names;
  for (char c : {'y', 'a', 'b', 'c'}) {
    names.push_back(std::string(1, c) + "_leadtime_of_the_supplier_in_working_days");
    names.back().resize(40, 'x');
  }
  {
    std::ofstream out(file);
    out << names[0] << ", " << names[1] << ", " << names[2] << ", " << names[3] << "\n";
    for (int i = 0; i < 60; ++i) {
      const double a = (i * 37 % 60) / 6.0, b = (i * 11 % 60) / 7.0, c = (i * 23 % 60) / 5.0;
      out << 1234.5678 + 60 * a * a + 3 * b + c << ", " << a << ", " << b << ", " << c << "\n";
    }
  }
  TFormTesvaneMain& w = Start();
  w.OpenSampleFile(QString::fromStdString(file));
  Check(w.cklstConditioned, 0);
  for (int b : {1, 2, 3}) Check(w.cklstConditioning, b);
  w.edtDegree->setText("3");
  RunAndWait();
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "800 x 650");
    if (maximised) w.showMaximized();
    w.PageControl1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // Maximised, the window is as large as the screen.
    EXPECT_EQ(CutTexts(w), "");
    // The result list: the names whole where there is room for them, else
    // with their start and end.
    TNiceGrid& list = *w.gridMainList;
    const QString listed = list.SafeGetCell(0, 0);
    EXPECT_EQ(listed.toStdString(), names[0]);
    if (maximised) {
      EXPECT_EQ(list.ShownText(0, 0), listed);
    } else {
      const QString shown = list.ShownText(0, 0);
      EXPECT_TRUE(shown.contains("...") && shown.endsWith(listed.right(4))) << shown.toStdString();
    }

    w.PageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(CutTexts(w), "");
    TNiceGrid& detail = *w.gridDetailResults;
    int values = 0;
    for (int r = 0; r < detail.RowCount(); ++r) {
      const QString value = detail.SafeGetCell(0, r);
      if (value.isEmpty()) continue;
      ++values;
      EXPECT_EQ(detail.ShownText(0, r), value) << r;
    }
    EXPECT_GT(values, 3);
    // A name cut in the gutter shows whole as tooltip.
    const QStringList labels = detail.GutterStrings();
    int row = -1;
    for (int r = 0; r < labels.size() && row < 0; ++r)
      if (labels[r].contains(QString::fromStdString(names[0]))) row = r;
    ASSERT_GE(row, 0);
    ASSERT_GT(QFontMetrics(detail.GutterFont()).horizontalAdvance(labels[row]),
              detail.GutterWidth());
    // The detailed results have no header: row r from r times the row height.
    const int y = row * detail.DefRowHeight() + detail.DefRowHeight() / 2;
    EXPECT_EQ(TipAt(detail, QPoint(detail.GutterWidth() / 2, y)), labels[row]);
    // The matrix beside the detailed results, with its labels and numbers.
    TNiceGrid& matrix = *w.gridCorrMatrix;
    const QRect left = w.pnlDetailLeft->geometry();
    const QRect right = matrix.parentWidget()->geometry();
    EXPECT_LE(left.right(), right.left());
    EXPECT_GE(matrix.viewport()->width(), matrix.GutterWidth() + matrix.Columns()[0]->Width);
    EXPECT_EQ(matrix.ShownText(0, 1), matrix.SafeGetCell(0, 1));
    // The polynomial: its lines or a scroll bar to reach them.
    QTextEdit& poly = *w.rchedtPolynomial;
    EXPECT_TRUE(poly.document()->size().height() <= poly.viewport()->height() ||
                poly.verticalScrollBar()->isVisible())
        << poly.toPlainText().toStdString();
  }
}

// Names of ten letters, as a model's variables often have, at 800 x 650: both
// lists are as wide as each other and show every name whole, with no
// scroll bar across (the wider caption above one list used to narrow the
// other).
TEST_F(WholeTextTest, BothListsShowTenLetterNamesWhole) {
  const std::string file = Folder() + "/ten.sae";
  {
    std::ofstream out(file);
    out << "demand, leadtime_a, leadtime_b, unit_cost\n";
    for (int i = 0; i < 20; ++i)
      out << i << ", " << i % 7 << ", " << i % 5 << ", " << i % 3 << "\n";
  }
  TFormTesvaneMain& w = Start();
  w.OpenSampleFile(QString::fromStdString(file));
  QCoreApplication::processEvents();
  EXPECT_LE(std::abs(w.cklstConditioned->width() - w.cklstConditioning->width()), 1);
  for (QListWidget* list : {w.cklstConditioned, w.cklstConditioning}) {
    SCOPED_TRACE(list == w.cklstConditioned ? "predicted" : "base");
    ASSERT_EQ(list->count(), 4);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    for (int i = 0; i < list->count(); ++i)
      EXPECT_LE(list->visualItemRect(list->item(i)).right(), list->viewport()->width())
          << list->item(i)->text().toStdString();
  }
}

}  // namespace
}  // namespace tesvane
