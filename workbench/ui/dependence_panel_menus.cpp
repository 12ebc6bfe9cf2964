// The dependence panel's menus: the tree's and the list's pop-ups, the
// main window's Dependence menu, the Edit menu's Remove items, and their
// enabling.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "cp437.h"
#include "dependence_menu.h"
#include "dependence_panel.h"
#include "model_helpers.h"
#include "morvik_vine.h"
#include "qt_strings.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "vine_view.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {}  // namespace

// Builds the tree pop-up, then the list pop-up, then the Dependence menu's own actions. BuildMenu
// only places actions made here, such as mitDepRename, mitNext and the sort items, so this must
// run before BuildMenu.
void TDependencePanel::BuildActions() {
  BuildTreePopup();
  BuildListPopup();
  BuildMenuActions();
}

// Makes one action owned by the panel, connects it to slot, and adds it to menu only when menu is
// non-null. BuildMenuActions passes nullptr and leaves placement to BuildMenu. A key string
// starting with 'F', such as "F4", gets widget-with-children scope and is also added to the panel.
// Any other string, such as "Ctrl+E", gets window scope. An empty string sets no shortcut at all.
QAction* TDependencePanel::AddAction(QMenu* menu, const QString& text,
                                     const std::function<void()>& slot, const QString& keys) {
  auto* a = new QAction(text, this);
  if (!keys.isEmpty()) {
    a->setShortcut(QKeySequence(keys));
    // The function keys act while the panel has the focus (the lists
    // take F2 for their own names); the Ctrl keys act in the window.
    const bool panelKey = keys.startsWith('F');
    a->setShortcutContext(panelKey ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
    // A widget-scoped shortcut only fires for an action held by a widget in the focus chain, so
    // the panel must hold the action as well as the menu.
    if (panelKey) addAction(a);
  }
  connect(a, &QAction::triggered, this, slot);
  if (menu) menu->addAction(a);
  return a;
}

// The order of these calls is the order of the pop-up's groups. UpdateMenuItems refreshes the
// enabling both on the context-menu request and on aboutToShow.
void TDependencePanel::BuildTreePopup() {
  popDepTree = new QMenu(this);
  popDepTree->setObjectName("popDepTree");
  BuildAddVariableMenu();
  BuildStructureItems();
  popDepTree->addSeparator();
  BuildRemoveItems();
  popDepTree->addSeparator();
  BuildSelectionItems();
  popDepTree->addSeparator();
  BuildSortItems();
  // Ctrl+S reaches "Select Subtree" through the tree's own key handling:
  // as a shortcut it would clash with File > Save.
  treeDepends->addActions({mitSelectAll, mitInvert});
  // The right-button press has already made the clicked item current, so UpdateMenuItems sees that
  // item. The point is mapped from the viewport because the tree reports positions in viewport
  // coordinates.
  connect(treeDepends, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    UpdateMenuItems();
    popDepTree->popup(treeDepends->viewport()->mapToGlobal(pos));
  });
  // Covers openings of the pop-up that do not come through the context-menu request.
  connect(popDepTree, &QMenu::aboutToShow, this, &TDependencePanel::UpdateMenuItems);
}

// "Add Variable As A Child": the list's nodes, listed as the menu opens.
void TDependencePanel::BuildAddVariableMenu() {
  mnuAddVariableAsChild = popDepTree->addMenu("Add Variable As A Child");
  connect(mnuAddVariableAsChild, &QMenu::aboutToShow, this, [this] {
    // Entries are rebuilt on every opening, so nodes that have left or joined the list since the
    // last opening are not shown stale.
    mnuAddVariableAsChild->clear();
    std::vector<void*> nodes = adapter_->ListNodes();
    for (std::size_t k = 0; k < nodes.size(); ++k)
      mnuAddVariableAsChild->addAction(Q(Cp437ToUtf8(NodeObjectName(nodes[k]))), this, [this, k] {
        if (PreparedEditor().AddFromList(1, static_cast<int>(k) + 1)) AfterTreeChange();
      });
  });
}

// The latent child and the commands of the function keys F2 to F9.
void TDependencePanel::BuildStructureItems() {
  mitAddLatentChild =
      AddAction(popDepTree, "Add Latent Variable As Child", [this] { butAddLatentClick(); });
  // UpdateMenuItems only sets this item's enabled state, so it stays hidden in the pop-up.
  // BuildMenu's Tree submenu has its own visible action for the latent child.
  mitAddLatentChild->setVisible(false);
  // Rename and Set Correlation share mitDepRenameClick and differ only in edit mode. This matches
  // the tree's own F2/F3 handling, which maps F2 to Name and F3 to Correlation.
  mitDepRename = AddAction(
      popDepTree, "Rename...", [this] { mitDepRenameClick(TDepEditMode::Name); }, "F2");
  mitDepSetCorrelation = AddAction(
      popDepTree, "Set Correlation...", [this] { mitDepRenameClick(TDepEditMode::Correlation); },
      "F3");
  mitChangeCopulaType = AddAction(
      popDepTree, "Change Copula Type...",
      [this] {
        // The combo takes the focus first, so the keyboard works in its list once the list opens.
        cbxBivariateType->setFocus();
        cbxBivariateType->showPopup();
      },
      "F4");
  mitCorrMatrixView = AddAction(
      popDepTree, "Corr. Matrix View...", [this] { mitCorrMatrixViewClick(); }, "F5");
  // UpdateVineMenuItems keeps the check mark equal to MatrixView().
  mitCorrMatrixView->setCheckable(true);
  // These run the same conversion handlers as the Vine menu's TranscendVine and EraseVine. The two
  // pairs are enabled separately, by UpdateVineMenuItems.
  mitTranscend = AddAction(
      popDepTree, "Transcend...", [this] { conversion_->butVineTranscendClick(); }, "F6");
  mitErase = AddAction(
      popDepTree, "Erase...", [this] { conversion_->butVineEraseClick(); }, "F7");
  mitInitMatrix = AddAction(
      popDepTree, "Init Matrix...", [this] { butMxInitClick(); }, "F8");
  mitVerifyMatrix = AddAction(
      popDepTree, "Verify Matrix...", [this] { butMxVerifyClick(); }, "F9");
}

void TDependencePanel::BuildRemoveItems() {
  // Arguments 0, 1 and 2 choose node, subtree or whole structure. The Tree submenu and the Edit
  // menu pass the same numbers, so all three menus run one command each.
  mitRemoveNode = AddAction(popDepTree, "Remove Node", [this] { mitDepRemoveItemClick(0); });
  mitRemoveSubtree = AddAction(popDepTree, "Remove Subtree", [this] { mitDepRemoveItemClick(1); });
  mitRemoveStructure = AddAction(popDepTree, "Remove Entire Dependence Structure",
                                 [this] { mitDepRemoveItemClick(2); });
}

// Select All, Invert Selection and Select Subtree: on the vine view where it
// is shown, else on the tree.
void TDependencePanel::BuildSelectionItems() {
  // Turns a TDepTreeEditor member into a handler. On a visible vine view only Select All and
  // Invert Selection have a counterpart, and Select Subtree does nothing there. Otherwise the
  // editor runs op on the tree, and the viewport is repainted to show the new marks before
  // listeners are told.
  auto marks = [this](auto op) {
    return [this, op] {
      if (VineViewVisible()) {
        if (op == &TDepTreeEditor::SelectAll)
          vineView->SelectAll();
        else if (op == &TDepTreeEditor::InvertSelection)
          vineView->InvertSelection();
        else
          return;
        treeDependsChange(vineView);
        return;
      }
      (editor_.get()->*op)();
      treeDepends->viewport()->update();
      treeDependsChange();
    };
  };
  mitSelectAll = AddAction(popDepTree, "Select All", marks(&TDepTreeEditor::SelectAll), "Ctrl+A");
  mitInvert =
      AddAction(popDepTree, "Invert Selection", marks(&TDepTreeEditor::InvertSelection), "Ctrl+I");
  mitSelSubtree =
      AddAction(popDepTree, "Select Subtree", marks(&TDepTreeEditor::SelectSubtree), "Ctrl+S");
  for (QAction* a : {mitSelectAll, mitInvert, mitSelSubtree})
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

void TDependencePanel::BuildSortItems() {
  mitSortAscending =
      AddAction(popDepTree, "Sort Ascending", [this] { OnDepSort(TDepTreeSort::Ascending); });
  mitSortDescending =
      AddAction(popDepTree, "Sort Descending", [this] { OnDepSort(TDepTreeSort::Descending); });
  mitNotSorted =
      AddAction(popDepTree, "Not Sorted", [this] { OnDepSort(TDepTreeSort::NotSorted); });
  // The three items are not an exclusive group. Only one is ever checked because UpdateMenuItems
  // sets all three from DepTreeSort each time.
  for (QAction* a : {mitSortAscending, mitSortDescending, mitNotSorted}) a->setCheckable(true);
}

// The list's pop-up adds the selected nodes as a root (0) or as a child (1). popDepListPopup sets
// the enabling just before each popup.
void TDependencePanel::BuildListPopup() {
  popDepList = new QMenu(this);
  mitAddAsRoot = AddAction(popDepList, "Add As Root", [this] { mitDepChildClick(0); });
  mitAddAsChild = AddAction(popDepList, "Add As Child", [this] { mitDepChildClick(1); });
  // customContextMenuRequested is emitted only under this policy. The tree sets the same policy in
  // its own constructor.
  listDepends->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(listDepends, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    popDepListPopup();
    popDepList->popup(listDepends->viewport()->mapToGlobal(pos));
  });
}

// The Dependence menu's own commands, put into it by BuildMenu.
void TDependencePanel::BuildMenuActions() {
  // Made with no menu and placed by BuildMenu. Ctrl+E and Ctrl+T have window scope, so they work
  // wherever the focus is in the window.
  mitNewTree = AddAction(
      nullptr, "Dependence Tree", [this] { NewDependenceTreeClick(); }, "Ctrl+E");
  mitNewMatrix = AddAction(nullptr, "Correlation Matrix", [this] { NewCorrelationMatrixClick(); });
  mitNext = AddAction(
      nullptr, "Next", [this] { NextVineClick(); }, "Ctrl+T");
  mitNewCanonicalVine =
      AddAction(nullptr, "Canonical Vine", [this] { NewVineClick(DepCanonicalVine); });
  mitNewDvine = AddAction(nullptr, "D-vine", [this] { NewVineClick(DepDVine); });
  TranscendVine = AddAction(nullptr, "Transcend", [this] { conversion_->butVineTranscendClick(); });
  EraseVine = AddAction(nullptr, "Erase", [this] { conversion_->butVineEraseClick(); });
}

// One QAction may sit in several menus with one enabled state: mitNext appears both in Vine and at
// the top level. The Tree submenu's latent and remove actions are created here without being
// stored, so nothing in this file changes their enabled state.
void TDependencePanel::BuildMenu(QMenu* menu) {
  QMenu* addNew = menu->addMenu("&Add New");
  addNew->addAction(mitNewTree);
  addNew->addAction(mitNewCanonicalVine);
  addNew->addAction(mitNewDvine);
  addNew->addAction(mitNewMatrix);
  menu->addAction(mitDepRename);
  menu->addAction(mitDepSetCorrelation);
  QMenu* tree = menu->addMenu("Tree");
  auto* latent =
      tree->addAction("Add Latent Variable As Child", this, [this] { butAddLatentClick(); });
  // Gives this action an object name distinct from the pop-up's latent item.
  latent->setObjectName("AddLatentVariableAsChild1");
  tree->addSeparator();
  tree->addAction("Remove Node", this, [this] { mitDepRemoveItemClick(0); });
  tree->addAction("Remove Subtree", this, [this] { mitDepRemoveItemClick(1); });
  tree->addAction("Remove Entire Dependence Structure", this, [this] { mitDepRemoveItemClick(2); });
  tree->addSeparator();
  tree->addAction(mitSortAscending);
  tree->addAction(mitSortDescending);
  tree->addAction(mitNotSorted);
  connect(tree, &QMenu::aboutToShow, this, &TDependencePanel::UpdateMenuItems);
  mnuVine = menu->addMenu("Vine");
  mnuVine->addAction(TranscendVine);
  mnuVine->addAction(EraseVine);
  mnuVine->addAction(mitNext);
  connect(mnuVine, &QMenu::aboutToShow, this, &TDependencePanel::UpdateMenuItems);
  menu->addAction(mitNext);
  // Each opening first commits a pending edit of the rank field, so UpdateMenuItems reads settled
  // state.
  connect(menu, &QMenu::aboutToShow, this, [this] {
    OnEdtDepRankExit();
    UpdateMenuItems();
    // A new structure needs something to be built from: a free node or a
    // structure's root. The submenu stays enabled for the belief-net item.
    const bool buildable = CountFreeNodesAndStructureRoots() > 0;
    // A count of 0 disables all three builders. mitNewMatrix keeps the rule UpdateMenuItems gives
    // it.
    for (QAction* a : {mitNewTree, mitNewCanonicalVine, mitNewDvine}) a->setEnabled(buildable);
  });
}

// The three stored Edit-menu actions start hidden through UpdateEditMenuItems(false).
// UpdateEditItems shows them only while the Dependence panel is the visible one.
void TDependencePanel::AddEditMenuItems(QMenu* edit) {
  mitEditRemoveNode = edit->addAction("Remove Node", this, [this] { mitDepRemoveItemClick(0); });
  mitEditRemoveSubtree =
      edit->addAction("Remove Subtree", this, [this] { mitDepRemoveItemClick(1); });
  mitEditRemoveStructure = edit->addAction("Remove Entire Dependence Structure", this,
                                           [this] { mitDepRemoveItemClick(2); });
  UpdateEditMenuItems(false);
}

void TDependencePanel::FocusTree() { treeDepends->setFocus(); }

// The vine view takes the focus only when it exists and is visible; otherwise the tree does.
void TDependencePanel::FocusView() {
  if (vineView && vineView->isVisible())
    vineView->setFocus();
  else
    treeDepends->setFocus();
}

// The tree button counts as down whenever the vines box is unchecked.
bool TDependencePanel::TreeButtonDown() const { return !chkDepVines->isChecked(); }

void TDependencePanel::RepaintVineView() {
  if (vineView) vineView->viewport()->update();
}

void TDependencePanel::RepaintGrid() { gridModel->Repaint(); }

std::vector<void*> TDependencePanel::MatrixNodes() const { return gridModel->Members(); }

void TDependencePanel::UpdateEditItems() {
  UpdateEditMenuItems(views_.VisiblePanel() == TPanel::Dependence);
}

void TDependencePanel::UncheckMatrixView() {
  if (ShowMatrixCheckBox->isEnabled()) ShowMatrixCheckBox->setChecked(false);
}

// Shared rule for the three removes in both the pop-up and the Edit menu. isHidden tests each
// widget's own flag, not its ancestors'. A node can be removed when the current tree item has a
// parent, or on a visible, not-transcended TMorvikVine whose current cell has X = 0. For other
// vine views the dynamic_cast yields null. Example: with the current item a root, node is false
// while subtree and structure are true. All three also need MembersEditable.
TDependencePanel::TRemoveCommands TDependencePanel::RemoveCommands() const {
  const bool tree = !treeDepends->isHidden() && !panDepTree->isHidden();
  QTreeWidgetItem* item = treeDepends->currentItem();
  auto* dvine = dynamic_cast<TMorvikVine*>(vineView);
  const bool dvineRemoves =
      VineViewVisible() && dvine && !dvine->Transcended() && dvine->CurrentCell().X == 0;
  // A vine that has a derived level keeps its nodes.
  const bool free = MembersEditable();
  TRemoveCommands c;
  c.node = free && ((tree && item && item->parent()) || dvineRemoves);
  c.subtree = free && tree && item != nullptr;
  c.structure = free && tree && treeDepends->topLevelItemCount() > 0;
  return c;
}

void TDependencePanel::UpdateEditMenuItems(bool panelShown) {
  // Stays null until AddEditMenuItems has run, so earlier calls do nothing.
  if (mitEditRemoveNode == nullptr) return;
  // The Edit menu's removes and the popup's are one command each.
  const TRemoveCommands c = RemoveCommands();
  mitEditRemoveNode->setEnabled(c.node);
  mitEditRemoveSubtree->setEnabled(c.subtree);
  mitEditRemoveStructure->setEnabled(c.structure);
  // Only visibility depends on panelShown; the enabled states are recomputed on every call.
  for (QAction* a : {mitEditRemoveNode, mitEditRemoveSubtree, mitEditRemoveStructure})
    a->setVisible(panelShown);
}

void TDependencePanel::popDepListPopup() {
  // The drop's own rule (DropAllowed): a transcended vine takes a node at
  // its end only.
  const bool shown = !panDepTree->isHidden() && (!treeDepends->isHidden() || VineViewVisible());
  // Both items need the tree panel shown with either the tree widget or the vine view, and the
  // editor's own AddFromListAllowed answer.
  mitAddAsRoot->setEnabled(shown && PreparedEditor().AddFromListAllowed(0, 0));
  mitAddAsChild->setEnabled(shown && PreparedEditor().AddFromListAllowed(1, 0));
}

void TDependencePanel::UpdateMenuItems() {
  const bool matrix = MatrixView();
  // Example: tree mode gives true. A canonical vine with Vine_IsTranscended() of 0 or 1 gives
  // true, and 2 gives false. Any other vine type gives false.
  const bool sortable =
      !VineMode() || (GetDependenceType(nullptr) == DepCanonicalVine && Vine_IsTranscended() < 2);
  const bool treeMode = !VineMode();
  mnuAddVariableAsChild->menuAction()->setVisible(treeMode);
  mnuAddVariableAsChild->setEnabled(listDepends->topLevelItemCount() > 0 && sortable &&
                                    PreparedEditor().AddFromListAllowed(1, 1));
  mitAddLatentChild->setEnabled(treeMode && MembersEditable());
  UpdateRenameItem();
  // In matrix view the correlation and copula items give way to Init and Verify, which copy the
  // enabled state of butMxInit and butMxVerify.
  mitDepSetCorrelation->setVisible(!matrix);
  // Both take the typing into the panel's fields: only while it is shown.
  mitDepSetCorrelation->setEnabled(isVisible() && !edtDepRank->isReadOnly() &&
                                   edtDepRank->isEnabled());
  mitChangeCopulaType->setVisible(!matrix);
  mitInitMatrix->setVisible(matrix);
  mitVerifyMatrix->setVisible(matrix);
  mitInitMatrix->setEnabled(matrix && butMxInit->isEnabled());
  mitVerifyMatrix->setEnabled(matrix && butMxVerify->isEnabled());
  for (QAction* a : {mitRemoveNode, mitRemoveSubtree, mitRemoveStructure, mitSelectAll, mitInvert,
                     mitSelSubtree})
    a->setVisible(!matrix);
  const TRemoveCommands removes = RemoveCommands();
  mitRemoveNode->setEnabled(removes.node);
  mitRemoveSubtree->setEnabled(removes.subtree);
  mitRemoveStructure->setEnabled(removes.structure);
  // Select Subtree is off for D-vines and wherever sorting is off.
  mitSelSubtree->setEnabled(GetDependenceType(nullptr) != DepDVine && sortable);
  // On a visible user-defined vine, Select All and Invert Selection are disabled.
  const bool userVine = VineViewVisible() && vineView->VineType() == DepUserVine;
  mitSelectAll->setEnabled(!userVine);
  mitInvert->setEnabled(!userVine);
  for (QAction* a : {mitSortAscending, mitSortDescending, mitNotSorted}) a->setVisible(sortable);
  mitSortAscending->setChecked(DepTreeSort == TDepTreeSort::Ascending);
  mitSortDescending->setChecked(DepTreeSort == TDepTreeSort::Descending);
  mitNotSorted->setChecked(DepTreeSort == TDepTreeSort::NotSorted);
  // Objects are numbered from 1. The loop stops at the first node that has a parent or a child.
  // Example: three unlinked nodes enable Correlation Matrix, while a single node, or any link,
  // disables it.
  bool allFree = true;
  for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode) && allFree; ++k) {
    void* node = Get_TSMObject(k, ObjDependenceNode);
    allFree = NodeParent(node) == nullptr && NodeChildCount(node) == 0;
  }
  mitNewMatrix->setEnabled(allFree && Get_TSMObjectsNumber(ObjDependenceNode) > 1);
  UpdateVineMenuItems();
}

// Renaming needs the panel visible, the name field enabled, a current root, and at least one entry
// in the name box.
void TDependencePanel::UpdateRenameItem() {
  // Renaming names the current structure in the name box.
  mitDepRename->setEnabled(isVisible() && edDepName->isEnabled() &&
                           GetCurrentDependenceStructureRoot() != nullptr &&
                           chkVinesName->count() > 0);
}

void TDependencePanel::UpdateVineMenuItems() {
  // Runs first because several items below copy the enabled states of the vine buttons.
  UpdateVineButtons();
  const bool vine = VineMode();
  const bool matrix = MatrixView();
  if (mnuVine) mnuVine->menuAction()->setVisible(vine);
  // In matrix view Erase is enabled whatever butVineErase says. Its text is "Erase matrix" unless
  // in vine mode without matrix view, including outside vine mode, where the item is disabled
  // anyway.
  const bool erase = vine && (butVineErase->isEnabled() || matrix);
  EraseVine->setEnabled(erase);
  EraseVine->setText(vine && !matrix ? "Erase" : "Erase matrix");
  TranscendVine->setEnabled(erase && vine && !matrix && butVineTranscend->isEnabled());
  mitCorrMatrixView->setEnabled(vine && ShowMatrixCheckBox->isEnabled());
  mitCorrMatrixView->setChecked(matrix);
  mitTranscend->setVisible(vine && !matrix);
  mitTranscend->setEnabled(vine && !matrix && butVineTranscend->isEnabled());
  mitErase->setVisible(vine);
  // mitErase follows butMxErase in matrix view and butVineErase otherwise.
  mitErase->setEnabled(vine && (matrix ? butMxErase->isEnabled() : butVineErase->isEnabled()));
}

}  // namespace tesmira::wb
