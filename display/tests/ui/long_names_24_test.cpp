// The file of 24 variables whose 40-letter names differ only in their last
// letters ("..._ÄRA_Ö1" beside "..._ÄRA_O1", "..._ÄRA_É1"), at the default
// size and at 800 x 650: the picker and the side list cut each name in its
// middle, show it whole as a tooltip and paint whole letters.
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include "long_names_24.h"
#include "main_window_fixture.h"
#include "name_rows.h"
#include "ui/picker_dialog.h"

namespace {

using common::test::CheckNameRows;
using common::test::KeepsBothEnds;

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
      auto& picker = static_cast<TFrmTesploreRandVarPicker&>(dialog);
      picker.show();
      QApplication::processEvents();
      QTreeWidget& list = *picker.m_lstViewRandVars;
      CheckNameRows(
          list, names, [&](int i) { return list.topLevelItem(i)->toolTip(0); },
          [&](int i, const QString& t) { list.topLevelItem(i)->setText(0, t); });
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
    CheckNameRows(
        list, names, [&](int i) { return list.item(i)->toolTip(); },
        [&](int i, const QString& t) { list.item(i)->setText(t); });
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

}  // namespace
