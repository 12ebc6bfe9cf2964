// The roles the main window hands its panels are objects of their own: a
// panel that casts the role it holds finds neither the window nor another
// role, while each role still answers for the window.
#include <gtest/gtest.h>

#include <QMenu>

#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

// Every cast a panel could try on a role it holds (by its interface): to the
// window, to its widgets' bases, to the workbench's face of it, to another
// role of the window's.
template <class TInterface>
void ExpectCastsFindOnlyTheRole(TInterface& role, const char* name) {
  SCOPED_TRACE(name);
  TInterface* held = &role;
  EXPECT_EQ(dynamic_cast<IWorkbenchUi*>(held), nullptr);
  EXPECT_EQ(dynamic_cast<QObject*>(held), nullptr);
  EXPECT_EQ(dynamic_cast<QWidget*>(held), nullptr);
  EXPECT_EQ(dynamic_cast<TFrmTesmiraMain*>(held), nullptr);
  const int found = (dynamic_cast<IHostWindow*>(held) != nullptr) +
                    (dynamic_cast<IPanelViews*>(held) != nullptr) +
                    (dynamic_cast<IObjectLists*>(held) != nullptr) +
                    (dynamic_cast<IWindowMenus*>(held) != nullptr) +
                    (dynamic_cast<IReportPane*>(held) != nullptr) +
                    (dynamic_cast<IFileCommands*>(held) != nullptr) +
                    (dynamic_cast<ILinkManagerPlace*>(held) != nullptr);
  EXPECT_EQ(found, 1);  // the role itself
}

class WindowRoles : public WindowTest {};

TEST_F(WindowRoles, ACastFromARolePanelsHoldFindsNeitherTheWindowNorAnotherRole) {
  TFrmTesmiraMain& w = Open();
  TWindowRoles& roles = w.PanelRoles();
  ExpectCastsFindOnlyTheRole<IHostWindow>(roles.Host, "window");
  ExpectCastsFindOnlyTheRole<IPanelViews>(roles.Views, "views");
  ExpectCastsFindOnlyTheRole<IObjectLists>(roles.Lists, "lists");
  ExpectCastsFindOnlyTheRole<IWindowMenus>(roles.Menus, "menus");
  ExpectCastsFindOnlyTheRole<IReportPane>(roles.Report, "report");
  ExpectCastsFindOnlyTheRole<IFileCommands>(roles.Files, "files");
  ExpectCastsFindOnlyTheRole<ILinkManagerPlace>(roles.Links, "links");
  // The window handed as the parent of dialogs plays no role either.
  QWidget* parent = roles.Host.DialogParent();
  EXPECT_EQ(parent, &w);
  EXPECT_EQ(dynamic_cast<IHostWindow*>(parent), nullptr);
  EXPECT_EQ(dynamic_cast<IObjectLists*>(parent), nullptr);
  EXPECT_EQ(dynamic_cast<IWindowMenus*>(parent), nullptr);
  EXPECT_EQ(dynamic_cast<IFileCommands*>(parent), nullptr);
}

TEST_F(WindowRoles, EachRoleAnswersForTheWindow) {
  TFrmTesmiraMain& w = Open();
  TWindowRoles& roles = w.PanelRoles();
  EXPECT_EQ(&roles.Host.Workbench(), &w.Workbench());
  EXPECT_EQ(&roles.Report.ReportPane(), &w.ReportPane());
  EXPECT_EQ(roles.Menus.Menu(TWindowMenu::Edit), w.Menu(TWindowMenu::Edit));
  roles.Views.ChangePanel(TPanel::Formulas);
  EXPECT_EQ(w.VisiblePanel(), TPanel::Formulas);
  EXPECT_EQ(roles.Views.VisiblePanel(), TPanel::Formulas);
  AddVariable("a");
  AddVariable("b");
  w.UpdateView(ViewVariables);
  EXPECT_EQ(roles.Lists.RowCount(TObjectList::Variables), 2);
  EXPECT_EQ(roles.Lists.RowCount(TObjectList::Variables), w.RowCount(TObjectList::Variables));
}

}  // namespace
}  // namespace tesmira::wb::test
