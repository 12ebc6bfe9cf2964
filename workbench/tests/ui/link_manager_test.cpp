// The link manager's place: written at exit only when it was shown, and
// restored inside the usable area and off the main window's menu bar; its
// file dialog opens above it.
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "ini_file.h"
#include "link_manager.h"
#include "qt_services.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

TEST_F(WindowTest, LinkManagerPlaceIsWrittenOnlyWhenShownAndKeptOffTheMenu) {
  auto& w = Open();
  w.show();
  w.NewModelOfType(TModelKind::Formula);
  QApplication::processEvents();
  const QRect menu(w.menuBar()->mapToGlobal(QPoint(0, 0)), w.menuBar()->size());
  ASSERT_FALSE(menu.isEmpty());
  const QRect area = w.screen()->availableGeometry();

  {  // Never shown: the settings file keeps no place.
    TFrmLink link(w.PanelRoles(), settings);
  }
  EXPECT_EQ(common::TIniFile(settings.toStdString()).ReadInteger("LinkWindow", "Top", -1), -1);

  const struct {
    int top, left, width, height;
  } stored[] = {
      {0, 0, 420, 220}, {menu.top() + 2, menu.left() + 30, 300, 150}, {5000, 5000, 10000, 10000}};
  for (const auto& s : stored) {
    {
      common::TIniFile ini(settings.toStdString());
      ini.WriteInteger("LinkWindow", "Top", s.top);
      ini.WriteInteger("LinkWindow", "Left", s.left);
      ini.WriteInteger("LinkWindow", "Width", s.width);
      ini.WriteInteger("LinkWindow", "Height", s.height);
      ini.UpdateFile();
    }
    QRect shown, client;
    {
      TFrmLink link(w.PanelRoles(), settings);
      w.ManageLinksClick();
      ASSERT_TRUE(link.isVisible());
      shown = link.frameGeometry();
      client = link.geometry();
      EXPECT_FALSE(shown.intersects(menu)) << s.top << " " << s.left;
      EXPECT_TRUE(area.contains(shown)) << s.top << " " << s.left;
      w.ManageLinksClick();
      EXPECT_FALSE(link.isVisible());
    }
    // The place it was shown at is the one written (the client area, as
    // it is restored).
    common::TIniFile ini(settings.toStdString());
    EXPECT_EQ(ini.ReadInteger("LinkWindow", "Top", -1), client.top());
    EXPECT_EQ(ini.ReadInteger("LinkWindow", "Left", -1), client.left());
    EXPECT_EQ(ini.ReadInteger("LinkWindow", "Width", -1), client.width());
  }
}

// "Add Link" asks for the file while the link manager is the active window:
// the program's file dialog belongs to it and opens above it, not under it
// with the main window.
TEST_F(WindowTest, AddLinkAsksForTheFileAboveTheLinkManager) {
  const std::string linked = WriteModel("linked.tsm", {"ext_a"});
  const std::string own = WriteModel("m.tsm", {"a"});
  ASSERT_TRUE(OpenActive());
  TFrmTesmiraMain& w = *win;
  w.OpenGivenFile(own);
  TFrmLink link(w.PanelRoles(), settings, &w);
  TQtFileChooser program(&w);  // parented as the program's own chooser
  QWidget* owner = nullptr;
  f.chooser.opening = [&] { owner = program.DialogOwner(); };
  f.chooser.openAnswers = {{linked}};

  w.TestWidgets().mitManageLinks->trigger();
  // The user's click on it makes it the active window (a tool window counts
  // as active with its main window, so ask the application).
  link.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &link; }));
  QTest::mouseClick(link.TestWidgets().butVarAdd, Qt::LeftButton);
  EXPECT_EQ(f.chooser.openCalls, 1);
  EXPECT_EQ(owner, &link);
  ASSERT_EQ(link.TestWidgets().listLink->topLevelItemCount(), 1);
  EXPECT_EQ(link.TestWidgets().listLink->topLevelItem(0)->text(0), "linked.tsm");
}

// The save question a command of the link manager leads to opens above the
// link manager, which stays on top of the main window, at the window's
// default size and at 800 x 650; without the link manager it belongs to the
// main window.
TEST_F(WindowTest, PromptsOpenAboveTheLinkManager) {
  const std::string own = WriteModel("m.tsm", {"a"});
  for (const QSize size : {QSize(), QSize(800, 650)}) {
    ASSERT_TRUE(OpenActive());
    TFrmTesmiraMain& w = *win;
    w.OpenGivenFile(own);
    if (size.isValid()) w.resize(size);
    TFrmLink link(w.PanelRoles(), settings, &w);
    TQtPrompt program(&w);  // parented as the program's own prompt
    auto ownerOfQuestion = [&] {
      QWidget* owner = nullptr;
      QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          owner = box->parentWidget();
          box->done(QMessageBox::Cancel);
        }
      });
      program.Ask(TMessageKind::Warning, "Do you want to save the file?", BtnYesNoCancel);
      return owner;
    };
    w.TestWidgets().mitManageLinks->trigger();
    ASSERT_TRUE(link.isVisible());
    w.activateWindow();  // the main window active, the link manager above it
    EXPECT_EQ(ownerOfQuestion(), &link) << size.width();
    w.TestWidgets().mitManageLinks->trigger();
    ASSERT_FALSE(link.isVisible());
    EXPECT_EQ(ownerOfQuestion(), &w) << size.width();
  }
}

}  // namespace
}  // namespace tesmira::wb::test
