// The Dependence menu's state and the marks the model writers use for the
// dependence nodes: pure functions over the engine's model, so that the
// window only copies their answers into its items.
#pragma once

#include <string>
#include <vector>

namespace tesmira::wb {

// Over all dependence nodes: the free nodes (no parent, no children) plus
// the roots of vine or matrix structures whose parent, if any, is a
// composite node. Each node counts once.
int CountFreeNodesAndStructureRoots();

// The one rule of every command that changes which nodes form the current
// structure or where they hang (a node added from the list by the menu, the
// popup, a drag or a double-click; a node, subtree or structure removed by
// the menus, the Delete key or a drag to the list; a drop within the tree; a
// latent node added): always in tree mode; in vine mode only while the
// current vine is not transcended (no level above the first holds values),
// for those values sit in slots after the members' child lists and would
// pass to other pairs; a D-vine's chain is fixed from its first tree's
// values on. Below that the vine is edited as the tree it shows. The matrix
// view's list holds the matrix's members: nothing is added from it.
bool DependenceMembersEditable(bool vinesMode, bool matrixView);

// What the window knows about the dependence panel's controls.
struct TDependencePanelState {
  bool panelVisible = false;       // the dependence panel is the visible one
  bool treeMode = false;           // the tree button is pressed
  bool vinesMode = false;          // the vines button is pressed
  bool nameBoxEmpty = true;        // the structure-name box holds no text
  int structureNamesShown = 0;     // names the panel offers
  bool matrixViewChecked = false;  // the matrix-view check box
  bool vineEraseEnabled = false;   // the panel's own erase button
  bool treeVisible = false;        // the tree control is shown
  bool selectedTreeNodeHasParent = false;
  bool vineViewAllowsRemove = false;  // a vine view that can remove its selected node
};

struct TDependenceMenuState {
  bool vineMenuVisible = false, treeMenuVisible = false;
  bool addNew = false, exportItem = false, correlationMatrix = false;
  bool rename = false, setCorrelation = false;
  bool erase = false;
  std::string eraseCaption;  // "Erase" or "Erase matrix"
  bool next = false, transcend = false, destroyAllVines = false;
  bool removeNode = false;
  std::vector<int> copulaCodes;  // the copula box's items, in order
  int copulaCode = -1;           // the current structure's copula
};

// The Dependence menu's enabling from the model (node counts, the current
// structure, its copula, the vine's derived levels) and the panel's state.
TDependenceMenuState DependenceMenuState(const TDependencePanelState& panel);

// The copula box's codes: 0, 1, then 2 only in tree mode, then 3 to 12.
std::vector<int> CopulaCodes(bool treeMode);

// Marks every object for writing, each dependence node among them: a node
// standing alone is the engine's too (a run of the file by the engine's
// interface samples only the variables that have one), so Save keeps every
// node Open read.
void MarkObjectsForSave();

// Clears the marks of the free dependence nodes, except a latent node and
// the nodes of a current correlation matrix (all free, all its members).
void UnmarkFreeDependenceNodes();

// Whether the dependence tree's selected nodes can be extracted: more than
// one, or one that has children.
bool TreeSelectionExtractable(const std::vector<void*>& selected);
// What a tree extract writes: each selected node that has children, with
// all its descendants (each once, a parent before its children).
std::vector<void*> TreeExtractNodes(const std::vector<void*>& selected);
// Marks the nodes for writing (their variables follow them into the file).
void MarkNodesForExtract(const std::vector<void*>& nodes);

}  // namespace tesmira::wb
