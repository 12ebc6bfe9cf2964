// The dependence panel (panDep): the list of available nodes, the tree of
// the current structure or the correlation matrix grid, the name and
// correlation edits, the copula box, the structure-name box, and the
// commands of the Dependence menu and the tree's pop-up menu.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "conversion_panel.h"
#include "dependence_edit.h"
#include "dependence_tree_view.h"
#include "dependence_values.h"
#include "host_edits.h"
#include "host_matrix.h"

class QAction;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tesmira::wb {

class IPanelViews;
class TPanelWorkbench;
class TVineView;

// The matrix grid's cells over the engine: only painted cells are read.
class TDepMatrixModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TDepMatrixModel(TPanelWorkbench& wb, QObject* parent = nullptr)
      : QAbstractTableModel(parent), wb_(wb) {}
  void SetMembers(std::vector<void*> members);
  const std::vector<void*>& Members() const { return members_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  void Repaint();

  TCellEditOutcome LastEdit;
  std::function<void()> Edited;

 private:
  TPanelWorkbench& wb_;
  std::vector<void*> members_;
  QModelIndex refused_;
};

// The panel's controls (names of the window's form), its own; tests read
// them through TDependencePanel::TestWidgets.
struct TDepPanelWidgets {
  QLabel *labVineName = nullptr, *LabelVineType = nullptr, *LabelCurrentDepType = nullptr;
  QComboBox* chkVinesName = nullptr;
  QComboBox* chkVinesType = nullptr;
  QPushButton *chkDepTree = nullptr, *chkDepVines = nullptr, *butNext = nullptr;
  TDepListWidget* listDepends = nullptr;
  QWidget* panDepTree = nullptr;
  TDepTreeWidget* treeDepends = nullptr;
  QWidget* panDepHelp = nullptr;
  QPlainTextEdit* DepInitMemo = nullptr;
  QWidget* panDepMx = nullptr;
  QLabel* labDepMxAdress = nullptr;
  QPushButton *butMxInit = nullptr, *butMxVerify = nullptr, *butMxErase = nullptr;
  QTableView* gridDepends = nullptr;
  TDepMatrixModel* gridModel = nullptr;
  QLineEdit *edDepName = nullptr, *edtDepRank = nullptr;
  QLabel *labDepRCVP = nullptr, *labDepIs = nullptr, *labBivariateType = nullptr;
  QComboBox* cbxBivariateType = nullptr;
  QPushButton* butAddLatent = nullptr;
  QPushButton *butVineTranscend = nullptr, *butVineErase = nullptr, *AddNewVineButton = nullptr;
  QLabel* labDepMessage = nullptr;
  TFrmDepSliderPopup* slider = nullptr;
  QMenu* popDepTree = nullptr;
  QMenu* popDepList = nullptr;
  QCheckBox* ShowMatrixCheckBox = nullptr;
  // The view of a vine (type 2, 3 or 4) over the tree view's place, or none.
  TVineView* vineView = nullptr;

  // Actions of the Dependence menu and the pop-ups.
  QAction *mitNewTree = nullptr, *mitNewMatrix = nullptr, *mitDepRename = nullptr,
          *mitDepSetCorrelation = nullptr, *mitChangeCopulaType = nullptr, *mitInitMatrix = nullptr,
          *mitVerifyMatrix = nullptr, *mitNext = nullptr, *mitRemoveNode = nullptr,
          *mitRemoveSubtree = nullptr, *mitRemoveStructure = nullptr, *mitAddLatentChild = nullptr,
          *mitSelectAll = nullptr, *mitInvert = nullptr, *mitSelSubtree = nullptr,
          *mitSortAscending = nullptr, *mitSortDescending = nullptr, *mitNotSorted = nullptr,
          *mitAddAsRoot = nullptr, *mitAddAsChild = nullptr, *mitCorrMatrixView = nullptr,
          *mitTranscend = nullptr, *mitErase = nullptr, *mitNewCanonicalVine = nullptr,
          *mitNewDvine = nullptr, *TranscendVine = nullptr, *EraseVine = nullptr;
  QMenu* mnuAddVariableAsChild = nullptr;
  QMenu* mnuVine = nullptr;
  // The Edit menu's three Remove items.
  QAction *mitEditRemoveNode = nullptr, *mitEditRemoveSubtree = nullptr,
          *mitEditRemoveStructure = nullptr;
};

// The panel answers for its Edit menu items (IDependenceEdits) and its matrix
// view before a run (IMatrixView).
class TDependencePanel : public QWidget, private TDepPanelWidgets {
  Q_OBJECT
 public:
  // views: the panel shown, which its Edit menu items follow.
  TDependencePanel(TPanelWorkbench& wb, IPanelViews& views, QWidget* parent = nullptr);
  ~TDependencePanel() override;

  TDepTreeAdapter& Tree() { return *adapter_; }
  TDepTreeEditor& Editor() { return *editor_; }
  bool VineMode() const;
  bool MatrixView() const;
  // Whether the shown structure lets a command change its members: the one
  // rule that the menus, the popups, the drags, the double-click and the
  // keys of every such command ask (DependenceMembersEditable).
  bool MembersEditable() const;

  // Filling and describing.
  void FillDependenceView();
  // sender: the vine view when its current cell changed.
  void treeDependsChange(TVineView* sender = nullptr);
  bool CheckDeprank();
  void OnEdtDepRankExit();
  // Renames the latent node of the item from its label's editor.
  void RenameLatentNode(QTreeWidgetItem* item, const QString& text);
  void UpdateVinesNameBox();
  // The window's asks of the panel: the focus to the tree, or to the vine
  // view when it is shown (FocusView); whether the "Dependence Tree" toggle
  // is down; repaints of the vine view and the correlation grid; the nodes
  // of the matrix node list, in list order.
  void FocusTree();
  void FocusView();
  bool TreeButtonDown() const;
  void RepaintVineView();
  void RepaintGrid();
  std::vector<void*> MatrixNodes() const;
  void SyncDependenceButtons(bool keepMatrixCheck);
  bool CheckNumberOfNodes();
  void UpdateMenuItems();
  void UpdateVineButtons();
  // "Rename..." (F2): with a current structure that the name box lists.
  void UpdateRenameItem();
  // The Vine menu and the pop-up's vine items.
  void UpdateVineMenuItems();
  // The view refilled through the main window's refresh (UpdateView 0x010).
  void Refresh();

  // Commands.
  void chkDepTreeClick();
  void chkDepVinesClick();
  void NextVineClick();
  // A new model forgets the structures last shown in each mode.
  void ForgetLastRoots();
  // After a model is loaded or made: no structure, matrix or last roots.
  void ResetAfterLoad();
  // The main window shows another panel: a pending rank edit is taken.
  void LeavePanel();
  void chkVinesNameChange(const QString& text);
  void StoreBivariateType();
  void ShowBivariateType();
  void butMxVerifyClick();
  void butMxInitClick();
  void mitDepRenameClick(TDepEditMode mode);
  void mitDepRemoveItemClick(int tag);
  void mitDepChildClick(int tag);
  void butAddLatentClick();
  void listDependsDblClick();
  // The list's pop-up: adding from the list needs a tree to add to.
  void popDepListPopup();
  void OnDepSort(TDepTreeSort setting);
  void NewDependenceTreeClick();
  void NewCorrelationMatrixClick();
  // Add New > "Canonical Vine" (type 2) and "D-vine" (type 3).
  void NewVineClick(int type);
  // The structure conversions and the vine commands.
  TStructureConversion& Conversion() { return *conversion_; }
  TConversionPanel& ConversionPanel() { return *conversionPanel_; }
  void mitCorrMatrixViewClick();
  void OpenSlider(QTreeWidgetItem* item);
  // In-place editing of the selected item's label.
  void treeDependsEditKey(TDepEditMode mode);
  bool LabelRenames(QTreeWidgetItem* item) const;
  bool LabelEditable(QTreeWidgetItem* item, TDepEditMode mode) const;
  void treeDependsEditing();
  void treeDependsEdited(const QString* text);
  void DoDrop(const TDropRequest& request);

  TDepTreeSort DepTreeSort = TDepTreeSort::NotSorted;
  TDepEditMode DepEditMode = TDepEditMode::None;
  std::function<void(unsigned)> UpdateViewHook;  // the main window's UpdateView
  std::function<void()> ShowPanelHook;           // ChangePanel to this panel
  std::function<void(int mode)> SortChanged;     // the tree's new sort mode

  // Whether the vine view is shown.
  bool VineViewVisible() const;
  // Builds the user-defined vine's levels again when its view exists.
  void RebuildUserVine();

  // Fills the main window's Dependence menu with the commands.
  void BuildMenu(QMenu* menu);
  // The Edit menu's three Remove items, shown while this panel is.
  void AddEditMenuItems(QMenu* edit);
  void UpdateEditMenuItems(bool panelShown);
  // The roles the panel plays, each an object of its own: its Edit menu
  // items (IDependenceEdits) and its matrix view before a run (IMatrixView).
  IDependenceEdits& EditsRole() { return editsRole_; }
  IMatrixView& MatrixRole() { return matrixRole_; }
  // The items brought up to date for the panel shown.
  void UpdateEditItems();
  // The matrix view turned off where its box is enabled.
  void UncheckMatrixView();

  // For tests only: the panel's controls.
  const TDepPanelWidgets& TestWidgets() const { return *this; }

 private:
  // The conversion panel is the panel's own part: it reads and sets the
  // controls.
  friend class TConversionPanel;
  void BuildControls();
  void BuildHeader(QBoxLayout* root);
  void BuildTreePanel(QBoxLayout* root);
  void BuildMatrixPanel(QBoxLayout* body);
  void BuildEditRows(QBoxLayout* body);
  void BuildSlider();
  void WireControls();
  // The actions of the pop-ups and the Dependence menu, in steps.
  void BuildActions();
  // A panel action, put into menu when there is one. keys: a function key
  // acts while the panel has the focus, a Ctrl key in the whole window.
  QAction* AddAction(QMenu* menu, const QString& text, const std::function<void()>& slot,
                     const QString& keys = {});
  void BuildTreePopup();
  void BuildAddVariableMenu();
  void BuildStructureItems();
  void BuildRemoveItems();
  void BuildSelectionItems();
  void BuildSortItems();
  void BuildListPopup();
  void BuildMenuActions();
  void ShowRankHint(const TRankCheck& check);
  void RefreshTypeLabel();
  void UpdateLastTreeOrVine(void* node);
  // A structure root remembered across edits: its node, and its name for
  // when the node is gone (a re-read of the links makes linked nodes anew,
  // and a new node may take the place a deleted one had in memory).
  struct TRememberedRoot {
    void* node = nullptr;
    std::string name;
  };
  // The head of the remembered root's structure: its node when the model
  // still holds it under its name, else the model's node of that name; none
  // when there is neither.
  static void* LiveNode(const TRememberedRoot& root);
  // Makes the next vine or matrix current, else the next structure of any
  // kind; false when the model holds no structure.
  bool StepToNextVine();
  // The view after the editing logic moved items (no refill).
  void AfterTreeChange();
  // Which of "Remove Node", "Remove Subtree" and "Remove Entire Dependence
  // Structure" apply now, for the Edit menu and the popup alike.
  struct TRemoveCommands {
    bool node = false, subtree = false, structure = false;
  };
  TRemoveCommands RemoveCommands() const;
  // The editor told the panel's mode, vine type and structure name.
  TDepTreeEditor& PreparedEditor();
  // Creates the vine view of a structure type (2 canonical, 4 user-defined,
  // any other D-vine) and wires it to the panel.
  void CreateVineView(int type);
  void DestroyVineView();
  // Shows the vine view or the tree view for the current structure.
  void PlaceVineView(int structureNodes);

  TPanelWorkbench& wb_;
  IPanelViews& views_;
  std::unique_ptr<TQtDepTree> adapter_;
  std::unique_ptr<TDepTreeEditor> editor_;
  std::unique_ptr<TConversionPanel> conversionPanel_;
  std::unique_ptr<TStructureConversion> conversion_;
  TRememberedRoot lastTreeRoot_;
  TRememberedRoot lastVineRoot_;
  bool nameBoxFilling_ = false;
  // The type combo's item now and before the last change (see the wiring).
  int vinesTypeShown_ = 1, vinesTypeBefore_ = 1;
  bool vinesTypeJustChanged_ = false;
  TDependenceEditsRole<TDependencePanel> editsRole_{*this};
  TMatrixViewRole<TDependencePanel> matrixRole_{*this};
};

}  // namespace tesmira::wb
