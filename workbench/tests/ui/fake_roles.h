// The roles the panels are handed (host_*.h), played by one plain widget
// without a main window, for a panel built and tested alone (the button bar,
// the formula and variable frames, the list editing, the dependence and
// ZoziVor panels, the run commands, the link manager). The lists are the
// fake's rows and signals; commands are recorded by name.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QWidget>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fakes.h"
#include "hand_over_windows.h"
#include "host_bar.h"
#include "host_commands.h"
#include "host_editor.h"
#include "host_edits.h"
#include "host_files.h"
#include "host_graph.h"
#include "host_help.h"
#include "host_links.h"
#include "host_lists.h"
#include "host_matrix.h"
#include "host_menus.h"
#include "host_report.h"
#include "host_window.h"
#include "report_panel.h"
#include "services.h"
#include "tesmira/distributions.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"

namespace tesmira::wb::test {

class FakeRoles : public QWidget,
                  public IHostWindow,
                  public IPanelViews,
                  public IObjectLists,
                  public IFileCommands,
                  public IEditorFrame,
                  public IListCommands,
                  public IButtonBar,
                  public IHelpTopic,
                  public IWindowMenus,
                  public IGraphEdits,
                  public IDependenceEdits,
                  public IMatrixView,
                  public IReportPane,
                  public ILinkManagerPlace {
 public:
  FakeWorkbench f;
  TWorkbenchSettings settings;
  std::string programDir = "/nowhere/";
  TPanel panel = TPanel::Variables;
  // The rows of the list: its selection, current row and kind of object.
  std::vector<int> selected;
  int current = -1;
  int rowKind = ObjFormula;
  TListSignals signals_;
  std::vector<std::string> commands;
  TNavEntry jump;
  bool jumped = false;
  TBarButtons barButtons;
  const QWidget* deleteButton = nullptr;
  // The views asked to update (the masks, or-ed).
  unsigned viewsUpdated = 0;
  // Whether a line edit has the focus, as EditFocusedLine answers.
  bool lineFocused = false;
  // The window's menus, toolbar places and the lists' toolbars.
  std::array<QMenu*, 7> menus{};
  std::array<QAction*, 2> tools{};
  std::array<QToolBar*, 2> listBars{};
  // The ZoziVor graph as the Edit menu sees it.
  bool graphShown = false, graphSelection = false;
  int editItemsUpdates = 0;  // the dependence panel's Edit menu items brought up to date
  TReportPanel* report = new TReportPanel(this);
  TFrmLink* linkManager = nullptr;  // the link manager that handed itself over

  // Every role played by this one object, for the panels whose host is made
  // from a set of roles (TZoziVorHost, TLinkManagerHost, TLaunchCommandsHost).
  struct TRoleSet {
    FakeRoles &Host, &Views, &Lists, &Menus, &Report, &Files, &Links;
  };
  TRoleSet Roles() { return {*this, *this, *this, *this, *this, *this, *this}; }

  // Selects rows of the list and says so, as the window does.
  void Select(TObjectList list, std::vector<int> rows) {
    selected = rows;
    current = rows.empty() ? -1 : rows.back();
    emit signals_.SelectionChanged(list);
  }

  FakeRoles() {
    for (QMenu*& m : menus) m = new QMenu(this);
    for (QAction*& a : tools) a = new QAction(this);
    for (QToolBar*& b : listBars) b = new QToolBar(this);
  }

  // IHostWindow
  QWidget* DialogParent() override { return this; }
  void AddShortcut(QAction* action) override { addAction(action); }
  void WatchWindowEvents(QObject* filter) override { installEventFilter(filter); }
  std::unique_ptr<TPellianWindows> MakeHandOver() override { return nullptr; }
  bool HoldsWidget(const QWidget* widget) const override { return isAncestorOf(widget); }
  const QWidget* FocusWidget() const override { return QApplication::focusWidget(); }
  void ClearFocus() override {
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  }
  bool EditFocusedLine(TLineCommand command) override {
    const char* const names[] = {"cut", "copy", "paste"};
    commands.push_back(std::string("line ") + names[static_cast<int>(command)]);
    return lineFocused;
  }
  QRect FrameRect() const override { return frameGeometry(); }
  QRect MenuBarRect() const override { return {}; }
  TPanelWorkbench& Workbench() override { return f.wb; }
  const TWorkbenchSettings& Settings() const override { return settings; }
  TWorkbenchSettings& MutableSettings() override { return settings; }
  const std::string& ProgramDir() const override { return programDir; }

  // IPanelViews
  TPanel VisiblePanel() const override { return panel; }
  void ChangePanel(TPanel to) override { panel = to; }
  void UpdateView(unsigned mask) override { viewsUpdated |= mask; }
  void UpdateSaveButton() override { commands.push_back("save button"); }

  // IObjectLists
  std::vector<int> SelectedRows(TObjectList) const override { return selected; }
  int CurrentRow(TObjectList) const override { return current; }
  int RowCount(TObjectList) const override { return Get_TSMObjectsNumber(rowKind); }
  TListSignals& ListSignals() override { return signals_; }
  void RepaintList(TObjectList) override { commands.push_back("repaint"); }
  bool IsListView(TObjectList, const QWidget*) const override { return false; }
  void SyncSelection(bool) override {}
  void SelectListItem(TObjectList, int index) override {
    commands.push_back("select " + std::to_string(index));
  }
  void ListClick(TObjectList) override { commands.push_back("list click"); }
  void Navigate(TNavigate step) override {
    const char* const names[] = {"first", "previous", "next", "last"};
    commands.push_back(names[static_cast<int>(step)]);
  }

  // IFileCommands
  void OpenGivenFile(const std::string&) override { commands.push_back("open"); }
  void SaveAsClick(bool) override { commands.push_back("save as"); }
  void MergeSelectedClick() override { commands.push_back("merge"); }
  void LinkOrMergeClick(bool) override { commands.push_back("link or merge"); }
  void OptionsClick() override { commands.push_back("options"); }
  bool ConfirmDiscardReport(bool, bool) override { return true; }

  // IEditorFrame
  TBarButtons EditorBarButtons() const override { return barButtons; }
  void FocusEditor() override { commands.push_back("focus editor"); }
  void ResetEditor() override { commands.push_back("reset"); }
  void RestoreEditor() override { commands.push_back("restore"); }
  int EditorDistributionType() const override { return 0; }

  // IListCommands
  void AddToList() override { commands.push_back("add"); }
  void DeleteFromList() override { commands.push_back("delete"); }
  void JumpBack() override { commands.push_back("back"); }
  void JumpToDefinition(TObjectList list, int row) override {
    commands.push_back((list == TObjectList::Formulas ? "formula definition " : "definition ") +
                       std::to_string(row));
  }
  void JumpToVariable(int, int) override { commands.push_back("variable"); }
  const TNavEntry* LastJump() const override { return jumped ? &jump : nullptr; }
  void VerifyAll() override { commands.push_back("verify all"); }
  bool DistributionFilesPresent() override { return true; }

  // IButtonBar
  bool IsDeleteButton(const QWidget* widget) const override {
    return widget != nullptr && widget == deleteButton;
  }

  // IHelpTopic
  void HelpTopic() override { commands.push_back("help"); }

  // IWindowMenus
  QMenu* Menu(TWindowMenu menu) const override { return menus[static_cast<std::size_t>(menu)]; }
  void AddBeforeRecentFiles(QAction* action) override {
    Menu(TWindowMenu::File)->addAction(action);
  }
  QAction* Tool(TWindowTool tool) const override { return tools[static_cast<std::size_t>(tool)]; }
  QToolBar* ListToolBar(TObjectList list) const override {
    return listBars[static_cast<std::size_t>(list)];
  }

  // IGraphEdits
  bool GraphShown() const override { return graphShown; }
  bool GraphSelection() const override { return graphSelection; }
  void DeleteGraphSelection() override { commands.push_back("delete graph selection"); }

  // IDependenceEdits
  void UpdateEditItems() override { ++editItemsUpdates; }

  // IMatrixView
  void UncheckMatrixView() override { commands.push_back("uncheck matrix"); }

  // IReportPane
  TReportPanel& ReportPane() override { return *report; }

  // ILinkManagerPlace
  void SetLinkManager(TFrmLink* link) override { linkManager = link; }
};

// Adds standard normal variables of those names to the model.
inline void AddNormalVariables(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    TExtendedRandomVariable rv;
    std::memset(&rv, 0, sizeof rv);
    SetShortString(rv.distribution.name, name);
    rv.distribution.distType = DistNormal;
    rv.distribution.u.params[1] = 1;
    ASSERT_GT(Create_TSMObject(ObjRandomVariable, &rv), 0);
  }
}

}  // namespace tesmira::wb::test
