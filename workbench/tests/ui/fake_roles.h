// The roles the panels are handed (host_*.h), played by one plain widget
// without a main window, for a panel built and tested alone. The lists are
// the fake's rows and signals; commands are recorded by name.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "fakes.h"
#include "hand_over_windows.h"
#include "host_bar.h"
#include "host_commands.h"
#include "host_editor.h"
#include "host_files.h"
#include "host_help.h"
#include "host_lists.h"
#include "host_window.h"
#include "services.h"
#include "tesmira/model_files.h"

namespace tesmira::wb::test {

class FakeRoles : public QWidget,
                  public IHostWindow,
                  public IPanelViews,
                  public IObjectLists,
                  public IFileCommands,
                  public IEditorFrame,
                  public IListCommands,
                  public IButtonBar,
                  public IHelpTopic {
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

  // IHostWindow
  QWidget* DialogParent() override { return this; }
  void AddShortcut(QAction* action) override { addAction(action); }
  void WatchWindowEvents(QObject* filter) override { installEventFilter(filter); }
  std::unique_ptr<TPellianWindows> MakeHandOver() override { return nullptr; }
  bool HoldsWidget(const QWidget* widget) const override { return isAncestorOf(widget); }
  QRect FrameRect() const override { return frameGeometry(); }
  QRect MenuBarRect() const override { return {}; }
  TWorkbench& Workbench() override { return f.wb; }
  const TWorkbenchSettings& Settings() const override { return settings; }
  TWorkbenchSettings& MutableSettings() override { return settings; }
  const std::string& ProgramDir() const override { return programDir; }

  // IPanelViews
  TPanel VisiblePanel() const override { return panel; }
  void ChangePanel(TPanel to) override { panel = to; }
  void UpdateView(unsigned) override {}
  void UpdateSaveButton() override {}

  // IObjectLists
  std::vector<int> SelectedRows(TObjectList) const override { return selected; }
  int CurrentRow(TObjectList) const override { return current; }
  int RowCount(TObjectList) const override { return Get_TSMObjectsNumber(rowKind); }
  TListSignals& ListSignals() override { return signals_; }
  void RepaintList(TObjectList) override { commands.push_back("repaint"); }
  bool IsListView(TObjectList, const QWidget*) const override { return false; }
  void SyncSelection(bool) override {}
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
};

}  // namespace tesmira::wb::test
