// The file of 24 variables whose 40-letter names differ only in their last
// letters ("..._ÄRA_Ö1" beside "..._ÄRA_O1", "..._ÄRA_É1"), at the default
// size and at 800 x 650: the picker and the side list cut each name in its
// middle, show it whole as a tooltip and paint whole letters; the cobwebs
// at large fonts show every name apart, its letters clear of the others'.
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include "ink_boxes.h"
#include "long_names_24.h"
#include "main_window_fixture.h"
#include "name_rows.h"
#include "ui/tesplore_view.h"

namespace {

using common::test::CheckNameRows;
using common::test::KeepsBothEnds;
using plots::InkBox;

class LongNames24Test : public MainWindowTest {
 protected:
  QString File() {
    return common::test::CopyLongNames24(QString::fromStdString(dir.File("long_names_24.sae")));
  }
  const QStringList names = common::test::LongNames24();
};

const QSize kWindowSizes[] = {QSize(), QSize(800, 650)};

TEST_F(LongNames24Test, PickerShowsEveryNameApartAndWhole) {
  ASSERT_EQ(names.size(), 24);
  for (const QSize size : kWindowSizes) {
    SCOPED_TRACE(size.isValid() ? "800 x 650" : "default size");
    TFrmTesplore window;
    if (size.isValid()) window.resize(size);
    window.show();
    int asked = 0;
    services.answer = [&](QDialog& dialog) {
      QTreeWidget& list = CheckPickerRows(dialog, names);
      // A click on a name and the space bar uncheck it.
      QTreeWidgetItem* item = list.topLevelItem(5);
      list.scrollToItem(item);
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
      QTest::keyClick(&list, Qt::Key_Space);
      EXPECT_EQ(item->checkState(0), Qt::Unchecked);
      ++asked;
      return int(QDialog::Accepted);
    };
    window.LoadAndShowSampleFile(File());
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.m_lstRandVar->count(), 23);
  }
}

TEST_F(LongNames24Test, SideListShowsEveryNameApartAndWhole) {
  services.answer = [](QDialog&) { return int(QDialog::Accepted); };
  for (const QSize size : kWindowSizes) {
    SCOPED_TRACE(size.isValid() ? "800 x 650" : "default size");
    TFrmTesplore window;
    if (size.isValid()) window.resize(size);
    window.show();
    window.LoadAndShowSampleFile(File());
    QApplication::processEvents();
    QListWidget& list = *window.m_lstRandVar;
    // The panel keeps its width and the list its hint.
    EXPECT_EQ(window.Panel1->width(), 177);
    EXPECT_EQ(list.toolTip(), "Display selected variables");
    CheckNameRows(list, names);
    // A click on a name and the space bar take it off the plot.
    QListWidgetItem* item = list.item(9);
    list.scrollToItem(item);
    ASSERT_EQ(item->checkState(), Qt::Checked);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(item->checkState(), Qt::Unchecked);
    EXPECT_EQ(window.Document().m_visible[9], 0);
  }
}

// The names a cobweb drew over its axes (texts of a render on a picture of
// the size given): one for each name in its order, whole or cut in its
// middle, no two alike, and the ink of each (the marks over capitals too)
// clear of every other's and on the picture.
void CheckCobwebNames(const std::vector<std::pair<QRect, QString>>& texts, const QStringList& names,
                      const SampleDataView& doc, const QSize& picture, const std::string& where) {
  std::vector<std::pair<QRect, QString>> drawn;
  for (const auto& text : texts)
    if (drawn.size() < std::size_t(names.size()) &&
        KeepsBothEnds(text.second, names[int(drawn.size())]))
      drawn.push_back(text);
  ASSERT_EQ(drawn.size(), std::size_t(names.size())) << where;
  QFont bold = PlotFonts[1];
  bold.setBold(true);
  std::vector<QRect> inks;
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const auto& [box, text] = drawn[k];
    for (std::size_t j = 0; j < k; ++j)
      EXPECT_NE(text.toStdString(), drawn[j].second.toStdString())
          << where << ": axes " << j << " and " << k;
    const bool selected = doc.VisibleIndex(static_cast<std::uint32_t>(k)) == doc.m_selectedVar;
    inks.push_back(InkBox(box, text, selected ? bold : PlotFonts[1]));
    EXPECT_TRUE(QRect(QPoint(0, 0), picture).contains(inks.back())) << where;
    for (std::size_t j = 0; j < k; ++j)
      EXPECT_FALSE(inks[j].intersects(inks[k])) << where << ": \"" << drawn[j].second.toStdString()
                                                << "\" touches \"" << text.toStdString() << "\"";
  }
}

// At 14 points the cobwebs' 24 axes are too close for whole names: each is
// cut in its middle and keeps the end that tells it from the others, in
// staggered rows clear of each other.
TEST_F(LongNames24Test, CobwebNamesAtLargeFontsStayApart) {
  dir.Write("tesplore.INI", "[Fonts]\nName0=DejaVu Sans\nSize0=14\nName1=DejaVu Sans\nSize1=14\n");
  services.answer = [](QDialog&) { return int(QDialog::Accepted); };
  for (const QSize size : kWindowSizes) {
    TFrmTesplore window;
    if (size.isValid()) window.resize(size);
    window.show();
    window.LoadAndShowSampleFile(File());
    QApplication::processEvents();
    ASSERT_EQ(PlotFonts[1].pointSize(), 14);
    SampleDataView& doc = window.Document();
    ASSERT_EQ(doc.CountVisible(), 24u);
    for (const std::int32_t scale : {ScaleNatural, ScalePercentiles, ScaleLogarithmic}) {
      doc.m_cobwebScale = scale;
      std::vector<std::pair<QRect, QString>> texts;
      TFrmTesploreView& view = *window.View();
      view.SetTextLog(&texts);
      view.Render(false);
      view.SetTextLog(nullptr);
      CheckCobwebNames(texts, names, doc, view.Image().size(),
                       std::to_string(window.width()) + " x " + std::to_string(window.height()) +
                           " scale " + std::to_string(scale));
    }
  }
  PlotFonts[0] = QFont(QStringLiteral("DejaVu Sans"), 8);
  PlotFonts[1] = QFont(QStringLiteral("DejaVu Sans"), 9);
}

// The same names on plots as wide as the window's at 800 x 650 and
// narrower, in fonts from 8 to 20 points, where the axes leave a name a few
// letters (at 18 and 20 points beside the cross-density strip, the rows of
// their shortest forms take more than the upper half of the axes' height):
// still every one apart, the marks over capitals (higher than the fonts'
// ascent at 8 and 9 points) clear of the row above.
TEST_F(LongNames24Test, CobwebNamesOnCrowdedAxesStayApart) {
  auto doc = std::make_unique<SampleDataView>(dir.File("t.INI"));
  doc->SetColours(&colors);
  doc->m_plotType = PlotCobwebs;
  doc->m_crossDensity = 0;
  ASSERT_TRUE(doc->LoadFile(File().toStdString(), fn::SampleFileSae));
  doc->SetNumSamples(40);
  doc->UpdateFilter();
  ASSERT_EQ(doc->CountVisible(), 24u);
  for (const int points : {8, 9, 12, 14, 16, 18, 20}) {
    PlotFonts[0] = QFont(QStringLiteral("DejaVu Sans"), points);
    PlotFonts[1] = QFont(QStringLiteral("DejaVu Sans"), points);
    for (const int width : {800, 700, 660, 620})
      for (const std::int32_t scale : {ScaleNatural, ScalePercentiles, ScaleLogarithmic})
        for (const int cross : {0, 1}) {
          doc->m_cobwebScale = scale;
          doc->m_crossDensity = cross;
          std::vector<std::pair<QRect, QString>> texts;
          Render(*doc, width, 560, MouseIdle, true, 1, &texts);
          CheckCobwebNames(texts, names, *doc, QSize(width, 560),
                           std::to_string(points) + " pt, " + std::to_string(width) +
                               " wide, scale " + std::to_string(scale) + " cross " +
                               std::to_string(cross));
        }
  }
  PlotFonts[0] = QFont(QStringLiteral("DejaVu Sans"), 8);
  PlotFonts[1] = QFont(QStringLiteral("DejaVu Sans"), 9);
}

}  // namespace
