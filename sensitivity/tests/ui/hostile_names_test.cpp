// Files of names drawn from the hostile name sets (alike but for one letter
// at their start, in their middle or at their end; quotes and commas inside,
// accented capitals, letters outside Latin) and values from 1e-9 to 1e12,
// at the default size and maximised: the picker and the check lists show
// every name apart from every other, whole as its tooltip; the result
// list, the details' captions, the matrix's captions and the charts' axis
// titles keep the names apart; every column is read under its own name.
#include <gtest/gtest.h>

#include <QtCore/QHash>

#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QTabBar>

#include "charts.h"
#include "hostile_names.h"
#include "name_rows.h"
#include "nice_grid.h"
#include "ui_test_support.h"
#include "var_picker.h"

namespace tesvane {
namespace {

using common::test::CheckNameRows;
using test::TWindowFixture;

// Each shown text a cut of its whole text; one text reads one way, two
// texts never alike (a name may stand in two rows).
void ExpectApart(const QStringList& shown, const QStringList& whole) {
  QHash<QString, QString> shownOf, wholeOf;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    EXPECT_TRUE(common::test::IsCutOf(shown[i], whole[i])) << shown[i].toStdString();
    EXPECT_EQ(shownOf.value(whole[i], shown[i]), shown[i]) << whole[i].toStdString();
    EXPECT_EQ(wholeOf.value(shown[i], whole[i]), whole[i]) << shown.join(" | ").toStdString();
    shownOf.insert(whole[i], shown[i]);
    wholeOf.insert(shown[i], whole[i]);
  }
}

// The matrix's row captions apart, as the tab a user clicks shows them;
// the charts' axis titles show their whole text as a tooltip.
void ExpectMatrixAndChartsApart(TFormTesvaneMain& w) {
  QTabBar* tabs = w.PageControl1->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QCoreApplication::processEvents();
  const TNiceGrid& m = *w.gridCorrMatrix;
  QStringList rows;
  for (int r = 0; r < m.RowCount(); ++r) rows << m.ShownGutterText(r);
  ExpectApart(rows, m.GutterStrings());
  w.PageControl1->setCurrentIndex(0);
  QCoreApplication::processEvents();
  for (TSensChart* chart : {w.MainChart, w.Chart1}) {
    QStringList tips;
    for (QGraphicsItem* item : chart->View()->scene()->items()) {
      auto* text = dynamic_cast<QGraphicsTextItem*>(item);
      if (!text || !text->isVisible()) continue;
      const QPoint at = chart->View()->mapFromScene(text->sceneBoundingRect().center());
      if (const QString tip = chart->ToolTipAt(at); !tip.isEmpty()) tips << tip;
    }
    // The bottom title at least (a chart too low for the left one leaves
    // it out).
    EXPECT_TRUE(tips.contains(chart->BottomTitle())) << tips.join(" | ").toStdString();
    for (const QString& tip : tips)
      EXPECT_TRUE(tip == chart->BottomTitle() || tip == chart->LeftTitle()) << tip.toStdString();
  }
}

class HostileNamesTest : public TWindowFixture {
 protected:
  QStringList Write(uint64_t seed, int count, int letters) {
    const auto set = common::test::HostileNames(seed, {count, letters});
    describe = set.Describe;
    common::test::WriteHostileSampleFile(Folder() + "/hostile.sae", set.Names, 60);
    QStringList names;
    for (const auto& n : set.Names) names << QString::fromStdString(n);
    return names;
  }
  std::string describe;
};

TEST_F(HostileNamesTest, PickerAndCheckListsTellEveryNameApart) {
  test::WriteText(Ini(), "[General settings]\r\nImport selected=1\r\n");
  for (uint64_t seed : common::test::HostileNameSeeds(2))
    for (int letters : {45, 0}) {
      const QStringList names = Write(seed, 30, letters);
      SCOPED_TRACE(describe);
      TFormTesvaneMain& w = Start();
      int asked = 0;
      services.DialogAnswer = [&](QDialog& d) {
        auto& picker = static_cast<TRandVarPickerForm&>(d);
        picker.show();
        QCoreApplication::processEvents();
        QTreeWidget& list = *picker.List();
        CheckNameRows(list, names);
        ++asked;
        return int(QDialog::Accepted);
      };
      w.OpenSampleFile(QString::fromStdString(Folder() + "/hostile.sae"));
      EXPECT_EQ(asked, 1);
      ASSERT_EQ(w.Session().FileData.VarCount, 30);
      for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(QString::fromStdString(w.Session().FileData.Names[static_cast<size_t>(k)]),
                  names[k]);
        const double want = common::test::HostileValue(k, 7);
        EXPECT_NEAR(w.Session().FileData.Samples[static_cast<size_t>(k)][7], want,
                    1e-8 * std::abs(want));
      }
      AtBothSizes([&] {
        for (QListWidget* list : {w.cklstConditioned, w.cklstConditioning})
          CheckNameRows(*list, names);
      });
      window.reset();
    }
}

TEST_F(HostileNamesTest, ResultsDetailsMatrixAndChartsKeepNamesApart) {
  for (uint64_t seed : common::test::HostileNameSeeds(1)) {
    const QStringList names = Write(seed, 12, 45);
    SCOPED_TRACE(describe);
    TFormTesvaneMain& w = Start();
    w.OpenSampleFile(QString::fromStdString(Folder() + "/hostile.sae"));
    Check(w.cklstConditioned, 0);
    for (int b = 1; b < 12; ++b) Check(w.cklstConditioning, b);
    RunAndWait();
    ASSERT_EQ(w.ShownResultCount(), 11);
    const auto distinct = ExpectApart;
    AtBothSizes([&] {
      // The list's base names, one per row.
      w.PageControl1->setCurrentIndex(0);
      QCoreApplication::processEvents();
      QStringList shown, whole;
      for (int r = 0; r < 11; ++r) {
        shown << w.gridMainList->ShownText(1, r);
        whole << w.gridMainList->SafeGetCell(1, r);
      }
      distinct(shown, whole);
      // The details of each row: E[...] and Std[...] of both names apart, and
      // every other caption whole.
      const TNiceGrid& d = *w.gridDetailResults;
      for (int row = 0; row < 11; row += 5) {
        w.UpDown1ChangingEx(row + 1);
        QCoreApplication::processEvents();
        QStringList captions, cut;
        for (int r = 3; r <= 6; ++r) {
          captions << d.GutterStrings()[r];
          cut << d.ShownGutterText(r);
        }
        distinct(cut, captions);
        // Every caption readable: at least ten of its letters shown, and no
        // two alike.
        QStringList all;
        for (int r = 0; r < 15; ++r) {
          all << d.ShownGutterText(r);
          EXPECT_GE(QString(all.back()).remove("...").size(),
                    std::min<qsizetype>(10, d.GutterStrings()[r].size()))
              << all.back().toStdString();
        }
        distinct(all, d.GutterStrings());
      }
      ExpectMatrixAndChartsApart(w);
    });
    window.reset();
  }
}

// A run of every variable against every other: 16, 400, 441 and 2025
// result rows, each name standing in many rows of the predicted and the
// base column. Names alike but for a letter in their middle: each name
// reads the same in every row of a column, two names never alike; the
// details' header cuts its two names together, apart; the matrix and the
// charts' titles keep them apart.
TEST_F(HostileNamesTest, ResultListsOfEverySizeKeepNamesApart) {
  for (uint64_t seed : common::test::HostileNameSeeds(1))
    for (const int count : {4, 20, 21, 45}) {
      SCOPED_TRACE(count);
      const auto set =
          common::test::HostileNames(seed, {count, 45, common::test::TNamePlace::Middle});
      SCOPED_TRACE(set.Describe.substr(0, 300));
      common::test::WriteHostileSampleFile(Folder() + "/hostile.sae", set.Names, 30);
      TFormTesvaneMain& w = Start();
      w.OpenSampleFile(QString::fromStdString(Folder() + "/hostile.sae"));
      for (int k = 0; k < count; ++k) {
        Check(w.cklstConditioned, k);
        Check(w.cklstConditioning, k);
      }
      RunAndWait();
      // Each name against itself too.
      const int rows = count * count;
      ASSERT_EQ(w.ShownResultCount(), rows);
      w.PageControl1->setCurrentIndex(0);
      QCoreApplication::processEvents();
      for (int column : {0, 1}) {
        QHash<QString, QString> read, nameOf;
        for (int r = 0; r < rows; ++r) {
          const QString name = w.gridMainList->SafeGetCell(column, r);
          const QString shown = w.gridMainList->ShownText(column, r);
          ASSERT_TRUE(common::test::IsCutOf(shown, name)) << shown.toStdString();
          ASSERT_EQ(read.value(name, shown), shown) << name.toStdString();
          ASSERT_EQ(nameOf.value(shown, name), name) << shown.toStdString();
          read.insert(name, shown);
          nameOf.insert(shown, name);
        }
        EXPECT_EQ(read.size(), count);
      }
      for (int item : {2, rows / 2, rows - 1}) {
        w.UpDown1ChangingEx(item);
        QCoreApplication::processEvents();
        const QString p = w.lblPredicted->text(), b = w.lblBase->text();
        EXPECT_TRUE(common::test::IsCutOf(p, w.lblPredicted->FullText())) << p.toStdString();
        EXPECT_TRUE(common::test::IsCutOf(b, w.lblBase->FullText())) << b.toStdString();
        if (w.lblPredicted->FullText() != w.lblBase->FullText()) {
          EXPECT_NE(p, b);
        }
        ExpectMatrixAndChartsApart(w);
      }
      window.reset();
    }
}

}  // namespace
}  // namespace tesvane
