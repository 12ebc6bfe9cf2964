// The file of 24 variables whose 40-letter names differ only in their last
// letters ("..._ÄRA_Ö1" beside "..._ÄRA_O1") with values from 1e-4 to 2e9,
// opened with File > Open at the default size and maximised: the check
// lists tell every name apart, the matrix's row captions keep the accents
// of capitals, no value too small for the decimals reads as a (signed)
// zero, and a new file shows the result list from its left edge.
#include <gtest/gtest.h>

#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <cstdlib>

#include "glyph_rows.h"
#include "long_names_24.h"
#include "name_rows.h"
#include "nice_grid.h"
#include "result_views.h"
#include "ui_test_support.h"

namespace tesvane {
namespace {

using common::test::CheckNameRows;
using common::test::KeepsBothEnds;
using common::test::Painted;
using test::TWindowFixture;

// A number as the grids show it: its value, and whether it is one.
bool ReadNumber(const QString& text, double& value) {
  const std::string s = text.toStdString();
  char* end = nullptr;
  value = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0';
}

class LongNames24Test : public TWindowFixture {
 protected:
  // File > Open of the file, as a user chooses it.
  void Open() {
    services.OpenAnswers.push_back(
        common::test::CopyLongNames24(QString::fromStdString(Folder() + "/long_names_24.sae")));
    window->actOpen->trigger();
    QCoreApplication::processEvents();
  }
  const QStringList names = common::test::LongNames24();
};

TEST_F(LongNames24Test, CheckListsTellEveryNameApart) {
  TFormTesvaneMain& w = Start();
  ASSERT_EQ(names.size(), 24);
  Open();
  AtBothSizes([&] {
    for (QListWidget* list : {w.cklstConditioned, w.cklstConditioning}) {
      CheckNameRows(*list, names);
    }
  });
  // A click on a name and the space bar check it.
  QListWidget* list = w.cklstConditioning;
  list->scrollToItem(list->item(13));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(13)).center());
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(list->item(13)->checkState(), Qt::Checked);
}

// The row captions of the matrix are "..._ÄRA_Ö1", "..._ÄRA_O1",
// "..._ÄRA_É1", ...: each shows the whole height of its letters, the marks
// over its last capital included.
TEST_F(LongNames24Test, MatrixRowCaptionsKeepTheAccentsOfCapitals) {
  TFormTesvaneMain& w = Start();
  Open();
  Check(w.cklstConditioned, 0);
  for (int b : {1, 2, 3, 16, 20}) Check(w.cklstConditioning, b);
  RunAndWait();
  QTabBar* tabs = w.PageControl1->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  AtBothSizes([&] {
    TNiceGrid& m = *w.gridCorrMatrix;
    ASSERT_EQ(m.RowCount(), 6);
    const QStringList captions = m.GutterStrings();
    const QImage with = Painted(*m.viewport());
    m.SetGutterStrings(QStringList(captions.size(), QString()));
    const QImage without = Painted(*m.viewport());
    m.SetGutterStrings(captions);
    const int h = m.DefRowHeight();
    for (int r = 0; r < m.RowCount(); ++r) {
      const QString shown = m.ShownGutterText(r);
      EXPECT_TRUE(KeepsBothEnds(shown, captions[r])) << shown.toStdString();
      const QRect cell(0, m.Core().FixedHeight() + r * h - 1, m.GutterWidth(), h + 1);
      EXPECT_EQ(common::test::DifferingRowCount(with, without, cell),
                common::test::InkHeight(shown, m.GutterFont()))
          << shown.toStdString();
    }
  });
}

// Predicting the variable of size 1e-4 on those of 1e4 to 2e9: regression
// coefficients of 1e-13 show their digits, in the list, the details and
// the polynomial.
TEST_F(LongNames24Test, SmallValuesKeepTheirDigits) {
  TFormTesvaneMain& w = Start();
  Open();
  Check(w.cklstConditioned, 0);
  for (int b = 12; b < 24; ++b) Check(w.cklstConditioning, b);
  RunAndWait();
  ASSERT_EQ(w.ShownResultCount(), 12);
  // No term of the polynomial reads zero ("- 0.0000X3").
  const QRegularExpression zeroTerm("(^|[ -])0\\.0+(?![0-9e])");
  AtBothSizes([&] {
    for (int row = 0; row < 12; ++row) {
      TSensitivityItem& item = *w.ResultAtRow(row);
      const std::vector<double> values = item.GetResults();
      for (int c = 2; c < ResultListColumns; ++c) {
        const QString text = w.gridMainList->ShownText(c, row);
        double read = 0;
        ASSERT_TRUE(ReadNumber(text, read)) << text.toStdString();
        const double stored = values[static_cast<size_t>(c - 2)];
        EXPECT_EQ(read == 0, stored == 0) << c << ": " << text.toStdString();
        EXPECT_EQ(text.startsWith('-'), stored < 0) << c << ": " << text.toStdString();
      }
      EXPECT_LT(std::fabs(item.RegressionCoef), 1e-6);  // what the case is about
      w.UpDown1ChangingEx(row + 1);
      QCoreApplication::processEvents();
      const TNiceGrid& d = *w.gridDetailResults;
      const float detail[] = {item.RegressionCoef, item.PartialRegression};
      for (int k = 0; k < 2; ++k) {
        const QString text = d.ShownText(0, k == 0 ? 9 : 13);
        double read = 0;
        ASSERT_TRUE(ReadNumber(text, read)) << text.toStdString();
        EXPECT_EQ(read == 0, detail[k] == 0) << text.toStdString();
        EXPECT_EQ(text.startsWith('-'), detail[k] < 0) << text.toStdString();
      }
      const QString poly = w.rchedtPolynomial->toPlainText();
      bool anyZero = false;
      for (double c : item.PolyCoefs) anyZero = anyZero || c == 0;
      if (!anyZero) {
        EXPECT_FALSE(zeroTerm.match(poly.mid(poly.indexOf("] =") + 3)).hasMatch())
            << poly.toStdString();
      }
    }
  });
}

// File > Open of a file while the result list is scrolled to its right end:
// the new (empty, then filled) list starts at its left edge.
TEST_F(LongNames24Test, FileOpenShowsTheListFromItsLeftEdge) {
  TFormTesvaneMain& w = Start();
  Open();
  Check(w.cklstConditioned, 0);
  Check(w.cklstConditioning, 23);
  RunAndWait();
  TNiceGrid& list = *w.gridMainList;
  AtBothSizes([&] {
    QScrollBar* bar = list.horizontalScrollBar();
    // A click on the first row and End: the list scrolls to its last column.
    w.PageControl1->setCurrentIndex(0);
    const TNiceRect cell = list.Core().CellScreenRect(3, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    QTest::keyClick(&list, Qt::Key_End);
    QCoreApplication::processEvents();
    ASSERT_GT(list.Core().HorzOffset(), 0);
    Open();
    EXPECT_EQ(list.Core().HorzOffset(), 0);
    EXPECT_EQ(bar->value(), 0);
    Check(w.cklstConditioned, 1);
    Check(w.cklstConditioning, 22);
    RunAndWait();
    EXPECT_EQ(list.Core().HorzOffset(), 0);
    EXPECT_EQ(list.Core().CellScreenRect(0, 0).Left + 1, list.GutterWidth());
    EXPECT_TRUE(KeepsBothEnds(list.ShownText(0, 0), names[1]));
  });
}

}  // namespace
}  // namespace tesvane
