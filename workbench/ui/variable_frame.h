// The random-variable editor frame beside the variable list: name, the
// distribution box, help lines and the density preview, the parameter grid
// of up to three columns with their Update buttons, the file line with
// Browse, and the description. The logic is variable_frame_core's.
#pragma once

#include <QFrame>
#include <array>
#include <vector>

#include "bar_buttons.h"
#include "host_editor.h"
#include "variable_frame_core.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabBar;

namespace tesmira::wb {

class IButtonBar;
class IHostWindow;
class IListCommands;
class IObjectLists;

// What the variable frame uses, by role (host_*.h): the window's, the list
// editing's commands and the button bar's.
struct TVariableFrameHost {
  IHostWindow& Host;
  IObjectLists& Lists;
  IListCommands& Commands;
  IButtonBar& Bar;
};

class TRandomPaint;

// The variable frame's controls: its own; tests read them through
// TRandomVariablesForm::TestWidgets.
struct TVariableFrameWidgets {
  QLabel *labMessage = nullptr, *Label8 = nullptr, *lab7of9 = nullptr, *labHelp = nullptr,
         *labDistribParam = nullptr, *labVarFile = nullptr;
  QLineEdit *edVarName = nullptr, *memVarDescription = nullptr;
  QComboBox* cbxDistribution = nullptr;
  QPushButton* butBrowse = nullptr;
  TRandomPaint* preview = nullptr;
  QTabBar* tabHelp = nullptr;
  QScrollArea* scrParams = nullptr;  // the parameter grid
  std::array<QLabel*, 3> titles{};
  std::array<QPushButton*, 3> updates{};
  std::array<std::array<QLabel*, 20>, 3> labels{};
  std::array<std::array<QLineEdit*, 20>, 3> cells{};
};

// The frame is the editor frame of the variable list (IEditorFrame).
class TRandomVariablesForm : public QFrame, private TVariableFrameWidgets {
  Q_OBJECT
 public:
  // place: the splitter beside the variable list, which the frame joins.
  TRandomVariablesForm(const TVariableFrameHost& window, QSplitter& place);

  // Shows the selected variables (flag 1).
  void ShowSelection();
  void DistributionChanged(int index);
  void ResetClick();
  // False when the column's values were refused.
  bool UpdateColumnClick(int column, bool fromEdit);
  void NameExit();
  void DescriptionExit();
  void BrowseClick();
  std::vector<int> SelectedRows() const;
  // The distribution type the box shows (0 when it shows none).
  int BoxType() const;
  int Current() const;
  // Shares the free height between the help lines and the preview, or
  // shows the "Formula"/"Plot" tabs when it is short.
  void FrameResize();
  void TabHelpChange(int index);
  // "VarWindow": the frame's width and the tab index, applied at the first
  // showing and kept up to date in the window's settings afterwards.
  void ApplySettings();
  void StoreSettings();

  // The frame as the router is handed it: a role object of its own
  // (IEditorFrame). Reset is ResetClick, Restore ShowSelection, the type
  // BoxType; the focus goes to the name.
  IEditorFrame& EditorRole() { return editorRole_; }
  TBarButtons EditorBarButtons() const { return BarButtons; }
  void FocusEditor();
  void ResetEditor() { ResetClick(); }
  void RestoreEditor() { ShowSelection(); }
  int EditorDistributionType() const { return BoxType(); }

  TVariableFrameCore Core;
  // What the window's button bar offers for the selection shown.
  TBarButtons BarButtons;

 signals:
  // BarButtons changed.
  void BarButtonsChanged();

 public:
  int RowsFit = 20;  // rows of a Discrete variable shown

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 public:
  // For tests only: the frame's controls.
  const TVariableFrameWidgets& TestWidgets() const { return *this; }

 private:
  void ShowMessage(const QString& text, bool red);
  // The message in one line, elided to the label's width.
  void ElideMessage();
  QString message_;
  // Says that the refused values of column c (0-based) are dropped when the
  // focus left the frame.
  void WarnInvalidColumn(int c);
  // The height the layout leaves for the help area, or for the grid when
  // forGrid, with every other shown control at its preferred height.
  int FreeHeight(bool forGrid) const;
  int DiscreteRows() const;
  TVariableFrameHost w_;
  QSplitter& place_;
  bool busy_ = false, resizing_ = false, settingsApplied_ = false;
  bool helpShown_ = false, plotShown_ = false;  // the selection allows them
  TEditorFrameRole<TRandomVariablesForm> editorRole_{*this};
};

}  // namespace tesmira::wb
