// The formula editor frame beside the formula list: name, description, the
// one-line formula edit with its own text undo, verification, the symbol
// area (filter, type buttons, symbol list, Insert menu) and the completion
// popup opened with F2..F7. The logic is formula_frame_core's.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <array>

#include "bar_buttons.h"
#include "formula_frame_core.h"
#include "host_editor.h"

class QAction;
class QGridLayout;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;

namespace tesmira::wb {

class IButtonBar;
class IHelpTopic;
class IHostWindow;
class IListCommands;
class IObjectLists;

// What the formula frame uses, by role (host_*.h): the window's, the list
// editing's commands, the button bar's and the help topic.
struct TFormulaHost {
  IHostWindow& Host;
  IObjectLists& Lists;
  IListCommands& Commands;
  IButtonBar& Bar;
  IHelpTopic& Help;
};

class TFormula;
class TPanelWorkbench;

// The completion popup: a list at the caret.
class TFrmFormulaPopup : public QFrame {
  Q_OBJECT
 public:
  explicit TFrmFormulaPopup(TFormula& frame);
  QListWidget* list = nullptr;
  // Fills the list for the function key and shows it below (or above) the
  // caret rectangle, kept on the screen.
  void Open(int functionKey, const QRect& caretOnScreen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Insert(bool withBlank);
  TFormula& frame_;
};

// The one-line formula edit: Enter commits, Insert toggles overwriting.
class TFormulaEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TFormulaEdit(TFormula& frame, QWidget* parent);
  bool Overwrite = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TFormula& frame_;
};

// The formula frame's controls: its own; tests read them through
// TFormula::TestWidgets.
struct TFormulaFrameWidgets {
  QLineEdit *edForName = nullptr, *memForDescription = nullptr, *edForFilter = nullptr;
  TFormulaEdit* richFormula = nullptr;
  QPushButton *butVerify = nullptr, *butVerifyAll = nullptr, *BitBtn3 = nullptr, *butAll = nullptr,
              *butNone = nullptr;
  QLabel *labMessage = nullptr, *lab7of9 = nullptr, *labInsertMode = nullptr;
  std::array<QToolButton*, 6> typeButtons{};  // in bit order 1, 2, 4, 8, 16, 32
  QTreeWidget* listForHelper = nullptr;
  TFrmFormulaPopup* popup = nullptr;
  QMenu* popList = nullptr;
  QAction *mitViewList = nullptr, *mitViewDetails = nullptr, *mitVarEdit = nullptr,
          *mitSymbolHelp = nullptr;
};

// The frame is the editor frame of the formula list (IEditorFrame): it has
// no Reset, no Restore and no distribution type.
class TFormula : public QFrame, private TFormulaFrameWidgets {
  Q_OBJECT
 public:
  // place: the splitter beside the formula list, which the frame joins.
  TFormula(const TFormulaHost& window, QSplitter& place);
  TPanelWorkbench& Workbench();

  // Loads the selected formulas (flag 1).
  void SyncWithSelection();
  // Shows the model as it is now: the selection and the symbol list (a
  // variable renamed or a model opened since the frame was last filled).
  void Reload();
  void ShowStatus(const QString& message, bool error, int target);
  // Stores the edited text; false when it was refused.
  bool CommitText(bool verify);
  void VerifyClick();
  void VerifyAllClick();
  void RenameClick();
  void DescriptionClick();
  // caretAfter: the caret follows the inserted text (the completion popup);
  // otherwise the text stays selected.
  void InsertSymbol(const QString& symbol, bool shift, bool caretAfter = false);
  void FillSymbolList();
  void OpenPopup(int functionKey);
  void TextUndo(bool undo);
  void TakeSnapshot(int kind);
  TEditState EditState() const;
  void SetEditState(const TEditState& state);
  std::vector<int> SelectedRows() const;
  // The type buttons' bits and the symbol list's sort state (settings "ForWindow").
  unsigned SymbolBits() const;
  void SetSymbolBits(unsigned bits);
  QMenu* BuildInsertMenu(QWidget* parent);
  // The symbol area's settings ("ForWindow"): applied at the first showing,
  // kept up to date afterwards.
  void ApplySettings();
  void StoreSettings();
  void SetReportStyle(bool report);
  // The symbol list's pop-up: "Edit" shows a random variable's definition,
  // "Help" the help of constants and functions.
  void PopListPopup();
  void VarEditClick();
  int CurrentSymbolType() const;  // of the current symbol, -1 without one

  // The frame as the router is handed it: a role object of its own
  // (IEditorFrame). The focus goes to the formula.
  IEditorFrame& EditorRole() { return editorRole_; }
  TBarButtons EditorBarButtons() const { return BarButtons; }
  void FocusEditor();
  void ResetEditor() {}
  void RestoreEditor() {}
  int EditorDistributionType() const { return 0; }

  // What the window's button bar offers for the selection shown.
  TBarButtons BarButtons;

 signals:
  // BarButtons changed.
  void BarButtonsChanged();

 public:
  TFormulaSnapshots Snapshots;
  int SortState = 2, SortColumn = -1;
  bool ReportStyle = false;
  bool CaretMark = false;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 public:
  // For tests only: the frame's controls.
  const TFormulaFrameWidgets& TestWidgets() const { return *this; }

 private:
  // The formula's edit and the completion popup are the frame's own parts.
  friend class TFormulaEdit;
  friend class TFrmFormulaPopup;
  void BuildEditorArea(QVBoxLayout& box);
  void BuildSymbolArea(QVBoxLayout& box);
  void ConnectSymbolArea();
  void BuildSymbolMenu();
  void ConnectEditorArea();
  // The type buttons in rows of three, or of two where the frame is too
  // narrow for three whole captions (the window at its least size).
  void ArrangeTypeButtons();
  // Says that a refused text is dropped when the focus left the frame.
  void WarnInvalidFormula();

  TFormulaHost w_;
  QSplitter& place_;
  bool settingsApplied_ = false;
  int current_ = -1;
  bool linked_ = false;
  bool busy_ = false;
  QString linkHint_;  // "Link from: " and the linked file, shown without a message
  QGridLayout* types_ = nullptr;
  int typeColumns_ = 3;
  TEditorFrameRole<TFormula> editorRole_{*this};
};

}  // namespace tesmira::wb
