// The editing commands of the main window's variable and formula lists: the
// Edit menu's list items, the lists' pop-up, toolbar buttons, drag and drop,
// header sorting, type-ahead and keys, and Cut, Copy and Paste through the
// private clipboard (private_clipboard.h). The commands are the core's
// (list_commands.h); this class wires them to widgets.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTableView>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_commands.h"
#include "list_commands.h"
#include "navigation.h"
#include "sample_variables.h"
#include "services.h"

class QAction;
class QMenu;
class QMimeData;
class QSplitter;
class QToolBar;
class QToolButton;

namespace tesmira::wb {

class TFrmBatch;
class IDependenceEdits;
class IEditorFrame;
class IFileCommands;
class IGraphEdits;
class IHostWindow;
class IObjectLists;
class IPanelViews;
class IWindowMenus;

// What the list editing uses, by role (host_*.h): the window's, the editor
// frames' router, the ZoziVor graph's and the dependence panel's.
struct TListEditingHost {
  IHostWindow& Host;
  IPanelViews& Views;
  IObjectLists& Lists;
  IWindowMenus& Menus;
  IFileCommands& Files;
  IEditorFrame& Editor;
  IGraphEdits& Graph;
  IDependenceEdits& Edits;
};

// The two lists' tables the window hands the list editing, which works on
// them (keys, mouse, drag and drop, header, pop-up, toolbar).
struct TListTables {
  QTableView* Variables = nullptr;
  QTableView* Formulas = nullptr;
};

// The list editing's menu items and buttons: its own; tests read them
// through TListEditing::TestWidgets. The buttons are by list (Variables,
// Formulas).
struct TListEditingWidgets {
  QAction *mitCut = nullptr, *mitCopy = nullptr, *mitPaste = nullptr, *mitDelete = nullptr,
          *mitSelectAll = nullptr, *mitInvertSelection = nullptr, *mitRestore = nullptr,
          *mitSelSameCol = nullptr;
  QMenu* popList = nullptr;
  QAction* mitCreateFromSampleFile = nullptr;
  std::array<QToolButton*, 2> butBatch{}, butVerify{}, butAdd{}, butDelete{}, butNatural{};
};

// The list editing gives the lists' commands to the panels beside the lists
// (IListCommands, through a role object of its own).
class TListEditing : public QObject, public IVariableEditor, private TListEditingWidgets {
  Q_OBJECT
 public:
  TListEditing(const TListEditingHost& window, const TListTables& tables);
  ~TListEditing() override;

  // The batch dialog: fills the name and count and answers true on OK.
  std::function<bool(std::string& name, int& count, int maximum)> BatchDialog;
  // Asks through the application's own batch dialog instead of a new one.
  void UseBatchDialog(TFrmBatch& dialog);
  // "Select Sample Variables": the choice among a sample file's names.
  TSampleNameChoice SampleSelectionDialog;

  // Commands (on the list of the visible panel).
  void AddClick();
  void DeleteClick(bool withSender);
  void CutClick();
  void CopyClick();
  void PasteClick(bool after);
  void SelectAllClick();
  void InvertSelectionClick();
  void SelectSameValueClick(int column);
  void SortClick(TObjectList list, int column);  // column 1..4; <= 0 not sorted
  // Type-ahead with typed text; the matched row or -1.
  int TypeAhead(TObjectList list, const QString& typed);
  void Drop(TObjectList list, int targetRow);
  void VerifyDistributionFiles();
  void VerifyAllClick();
  void BatchCreateClick();
  void CreateFromDistributionFileClick();
  void CreateFromSampleFileClick();
  // Shows the definition of an object (a target kind of 0: the origin
  // itself), opening its linked file when it comes from one, and records
  // the way back; numbers are 1-based.
  void NavigateToDefinition(TObjectList target, int originNumber, int targetKind, int targetNumber,
                            int originKind);
  // Returns to the origin of the newest jump.
  void NavigateBack();
  // The jumps to a definition, the newest last.
  const std::vector<TNavEntry>& Jumps() const { return NavStack; }
  void UpdateEditMenu();
  // Puts Edit > Options last in the Edit menu again (after the items other
  // panels add).
  void MoveOptionsLast();
  const TListSortState& SortState(TObjectList list) const;

  // IVariableEditor
  void ShowVariable(int row) override;
  bool Browse() override;

  // The lists' commands as the panels are handed them: a role object of its
  // own (IListCommands).
  IListCommands& CommandsRole() { return commandsRole_; }
  void AddToList() { AddClick(); }
  void DeleteFromList() { DeleteClick(true); }
  void JumpBack() { NavigateBack(); }
  void JumpToDefinition(TObjectList list, int row);
  void JumpToVariable(int formulaRow, int variable);
  const TNavEntry* LastJump() const;
  void VerifyAll() { VerifyAllClick(); }
  bool DistributionFilesPresent();

  // For tests only: the list editing's menu items and buttons.
  const TListEditingWidgets& TestWidgets() const { return *this; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static bool AskBatch(TFrmBatch& dialog, std::string& name, int& count, int maximum);
  static int Index(TObjectList list) { return list == TObjectList::Variables ? 0 : 1; }
  static int Kind(TObjectList list);
  TObjectList ListOfView(QObject* view) const;
  bool IsListView(const QObject* object) const;
  QTableView* View(TObjectList list) const;
  // The list of the visible panel, or none.
  bool CurrentList(TObjectList& list) const;
  std::vector<int> SelectedRows(TObjectList list) const;
  void SelectRows(TObjectList list, const std::vector<int>& rows);
  void SelectMarks(TObjectList list, const std::vector<char>& marks);
  void RefreshHeader(TObjectList list);
  void BuildMenus();
  void BuildToolbar(TObjectList list);
  void StartDrag(TObjectList list);

  TListEditingHost w_;
  TListTables tables_;
  std::vector<TNavEntry> NavStack;
  QAction* mitEditOptions = nullptr;
  // The two lists and their viewports.
  std::array<QPointer<QObject>, 4> views_;
  std::string typeAhead_;
  bool typeAheadMatch_ = false;
  QPoint pressPos_;
  int pressRow_ = -1;
  int clickedColumn_ = -1;
  TListCommandsRole<TListEditing> commandsRole_{*this};
};

}  // namespace tesmira::wb
