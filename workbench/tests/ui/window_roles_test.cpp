// The roles the main window and the panels hand the panels are objects of
// their own: a panel that casts a role it holds finds neither the window,
// nor the panel that plays it, nor another role, while each role still
// answers for its player.
#include <gtest/gtest.h>

#include <QMenu>

#include "buttons_bar.h"
#include "dependence_panel.h"
#include "editor_frames.h"
#include "formula_frame.h"
#include "launch_commands.h"
#include "list_editing.h"
#include "variable_frame.h"
#include "window_fixture.h"
#include "zozivor_panel.h"

namespace tesmira::wb::test {
namespace {

// How many of the types a cast from the held role finds.
template <class... TTargets, class THeld>
int Found(THeld* held) {
  return ((dynamic_cast<TTargets*>(held) != nullptr) + ...);
}

// Every cast a panel could try on a role it holds (by its interface): to the
// window, to its widgets' bases, to the workbench's face of it, to a panel
// that plays a role, to another role of the window's or a panel's.
template <class TInterface>
void ExpectCastsFindOnlyTheRole(TInterface& role, const char* name) {
  SCOPED_TRACE(name);
  TInterface* held = &role;
  EXPECT_EQ(
      (Found<IWorkbenchUi, QObject, QWidget, TFrmTesmiraMain, TButtonsBar, TListEditing,
             TLaunchCommands, TZoziVorPanel, TDependencePanel, TRandomVariablesForm, TFormula>(
          held)),
      0);
  EXPECT_EQ((Found<IHostWindow, IPanelViews, IObjectLists, IWindowMenus, IReportPane, IFileCommands,
                   ILinkManagerPlace, IEditorFrame, IListCommands, IHelpTopic, IButtonBar,
                   IGraphEdits, IDependenceEdits, IMatrixView>(held)),
            1);  // the role itself
}

class WindowRoles : public WindowTest {};

TEST_F(WindowRoles, ACastFromAnyRolePanelsHoldFindsNeitherItsPlayerNorAnotherRole) {
  TFrmTesmiraMain& w = Open();
  TWindowRoles& roles = w.PanelRoles();
  ExpectCastsFindOnlyTheRole<IHostWindow>(roles.Host, "window");
  ExpectCastsFindOnlyTheRole<IPanelViews>(roles.Views, "views");
  ExpectCastsFindOnlyTheRole<IObjectLists>(roles.Lists, "lists");
  ExpectCastsFindOnlyTheRole<IWindowMenus>(roles.Menus, "menus");
  ExpectCastsFindOnlyTheRole<IReportPane>(roles.Report, "report");
  ExpectCastsFindOnlyTheRole<IFileCommands>(roles.Files, "files");
  ExpectCastsFindOnlyTheRole<ILinkManagerPlace>(roles.Links, "links");
  // The roles the panels play for one another.
  auto* variables = w.findChild<TRandomVariablesForm*>();
  auto* formulas = w.findChild<TFormula*>();
  ASSERT_NE(variables, nullptr);
  ASSERT_NE(formulas, nullptr);
  ExpectCastsFindOnlyTheRole<IEditorFrame>(variables->EditorRole(), "variable frame");
  ExpectCastsFindOnlyTheRole<IEditorFrame>(formulas->EditorRole(), "formula frame");
  ExpectCastsFindOnlyTheRole<IEditorFrame>(w.EditorFrames(), "editor frames' router");
  ExpectCastsFindOnlyTheRole<IListCommands>(w.ListEditing()->CommandsRole(), "commands");
  ExpectCastsFindOnlyTheRole<IHelpTopic>(w.LaunchCommands()->HelpRole(), "help");
  ExpectCastsFindOnlyTheRole<IButtonBar>(w.ButtonsBar()->BarRole(), "bar");
  ExpectCastsFindOnlyTheRole<IGraphEdits>(w.ZoziVorPanel()->GraphRole(), "graph");
  ExpectCastsFindOnlyTheRole<IDependenceEdits>(w.DependencePanel()->EditsRole(), "edits");
  ExpectCastsFindOnlyTheRole<IMatrixView>(w.DependencePanel()->MatrixRole(), "matrix");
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

TEST_F(WindowRoles, EachPanelRoleAnswersForItsPanel) {
  TFrmTesmiraMain& w = Open();
  TWindowRoles& roles = w.PanelRoles();
  AddVariable("a");
  AddVariable("b");
  w.UpdateView(ViewVariables);
  // The lists role selects an item and shows it, as the list editing asks.
  roles.Lists.SelectListItem(TObjectList::Variables, 1);
  roles.Lists.ListClick(TObjectList::Variables);
  EXPECT_EQ(roles.Lists.SelectedRows(TObjectList::Variables), std::vector<int>{1});
  const TBarWidgets& bar = w.ButtonsBar()->TestWidgets();
  EXPECT_TRUE(w.ButtonsBar()->BarRole().IsDeleteButton(bar.butDel));
  EXPECT_FALSE(w.ButtonsBar()->BarRole().IsDeleteButton(bar.butAdd));
  IGraphEdits& graph = w.ZoziVorPanel()->GraphRole();
  roles.Views.ChangePanel(TPanel::ZoziVor);
  EXPECT_TRUE(graph.GraphShown());
  roles.Views.ChangePanel(TPanel::Variables);
  EXPECT_FALSE(graph.GraphShown());
  EXPECT_EQ(w.ListEditing()->CommandsRole().LastJump(), w.ListEditing()->LastJump());
  auto* variables = w.findChild<TRandomVariablesForm*>();
  ASSERT_NE(variables, nullptr);
  EXPECT_EQ(variables->EditorRole().EditorDistributionType(), variables->EditorDistributionType());
  EXPECT_EQ(w.EditorFrames().EditorDistributionType(), variables->EditorDistributionType());
}

}  // namespace
}  // namespace tesmira::wb::test
