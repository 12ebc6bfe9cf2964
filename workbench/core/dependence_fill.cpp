/*
 * Rebuilds the dependence view from the engine's model. FillDependenceTree empties the adapter's
 * items and available list, then walks every dependence node once. Free leaves go into the
 * available list, and each shown structure's subtree is hung in the tree through TStructureAdder;
 * the tree is then expanded and a current item is picked. Each structure added becomes the
 * engine's current one in turn, so the structure that was current before the fill is restored
 * afterwards if it was among those shown. MatrixMembers answers separately which nodes the matrix
 * view lists, starting from the engine's current structure root.
 */
#include "dependence_fill.h"

#include <algorithm>

#include "cp437.h"
#include "main_view.h"
#include "model_helpers.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"

namespace tesmira::wb {

namespace {

// Asks for the child at position 1. Returns nullptr when the engine reports failure, for example
// for a node without children.
void* FirstChild(void* node) {
  void* child = nullptr;
  int32_t index = 1;
  if (!Process_dep_node(node, &child, &index, DepNodeChild)) return nullptr;
  return child;
}

// Copies one node's subtree into the tree. In vine mode every node gets its own item. In tree mode
// a vine, matrix or composite node gets no item, except a vine whose parent is composite; its
// children then hang on the item above, so the structure shows flattened under the last item that
// was shown.
struct TStructureAdder {
  TDepTreeAdapter& tree;
  bool vineMode;
  bool markSelected;

  void Add(TTreeItem parent, void* node) {
    void* nodeParent = NodeParent(node);
    const bool own = vineMode || (!IsVineOrMatrix(node) && !IsCompositeNode(node)) ||
                     (IsVine(node) && nodeParent && IsCompositeNode(nodeParent));
    TTreeItem last = parent;
    if (own) {
      last = tree.InsertItem(parent, -1, DepItemText(node, vineMode), node);
      // The mark lets the fill later pick the first item whose node the engine has selected.
      if (markSelected &&
          IsSelectedTSMObject(Get_TSMObjectIndex(node, ObjDependenceNode), ObjDependenceNode) > 0)
        tree.SetMarked(last, true);
    }
    for (void* child : ChildNodes(node)) Add(last, child);
  }
};

}  // namespace

int FillDependenceTree(TDepTreeAdapter& tree, const TFillOptions& o) {
  while (TTreeItem root = tree.FirstItem()) tree.DeleteItem(root);
  // Both the items and the available list are emptied before the n == 0 check, so an empty model
  // leaves an empty view and returns 0.
  for (void* node : tree.ListNodes()) tree.RemoveAvailableNode(node);
  tree.VineMode = o.VineMode;
  Update_TSMObjects(ObjDependenceNode);
  const int n = Get_TSMObjectsNumber(ObjDependenceNode);
  const int s = GetNumberOfNodesInStructure();
  if (n == 0) return 0;
  TStructureAdder adder{tree, o.VineMode, o.ProgrammaticSelection};
  // The structure current before the fill stays current when it is shown.
  void* kept = GetCurrentDependenceStructureRoot();
  bool keptShown = false;
  bool listed = false;
  for (int k = 1; k <= n; ++k) {
    void* q = Get_TSMObject(k, ObjDependenceNode);
    const bool exposedRoot = ShowsStructureName(q);
    const bool exposed = o.VineMode && (exposedRoot || IsCompositeNode(q));
    // Only parentless nodes go on. In vine mode a structure head or composite node also goes on
    // when its parent is a tree or composite node, since its own structure starts there.
    void* parent = NodeParent(q);
    if (parent != nullptr &&
        !(exposed && (GetDependenceType(parent) == DepTree || IsCompositeNode(parent))))
      continue;
    const int children = NodeChildCount(q);
    const bool latent = IsLatentNode(q);
    // Setting a type walks the whole model: only where it changes.
    if (children == 0 && !o.VineMode && !latent && !IsCompositeNode(q) &&
        GetDependenceType(q) != DepTree)
      SetDependenceType(q, DepTree);
    // Structures that the current mode does not show are skipped: in vine mode tree roots and
    // structures outside the current one, in tree mode correlation matrices.
    if (children > 0) {
      const int type = GetDependenceType(q);
      if (o.VineMode && type == DepTree && parent == nullptr) continue;
      if (!o.VineMode && type == DepCorrelationMatrix) continue;
      if (o.VineMode && !ThisNodeInStructure(q)) continue;
    }
    // In tree mode a structure head is listed only when the engine exposes vines in trees.
    if (!o.VineMode && exposedRoot && !GetExposedVinesInTrees()) continue;
    // Leaves, and in tree mode structure heads, become available-list entries; latent nodes never
    // do. The caption uses the variable's index when a variable of the node's name exists, and
    // ExtraNodeIndex otherwise.
    if ((children == 0 || (!o.VineMode && exposedRoot)) && !latent) {
      std::string name = NodeObjectName(q);
      int index = Variable_exists(name.c_str()) != 0 ? VariableIndexByName(ObjRandomVariable, name)
                                                     : ExtraNodeIndex(q);
      tree.AddAvailableNode(FormatIndexCaption(ObjRandomVariable, index),
                            Cp437ToUtf8(NodeDisplayName(q, o.VineMode)), q);
      listed = true;
      continue;
    }
    // In vine mode nothing is added unless the current structure has nodes (s > 0). Each added
    // root is made current and reported to LastRoot, so after the loop the last shown root is
    // current.
    if (!o.VineMode || s > 0) {
      keptShown = keptShown || q == kept;
      adder.Add(nullptr, q);
      SetCurrentDependenceStructureRoot(q, nullptr);
      if (o.LastRoot) o.LastRoot(q);
    }
  }
  if (listed) tree.SortAvailableNodes();
  std::vector<TTreeItem> items = tree.Items();
  for (TTreeItem item : items) tree.Expand(item);
  TTreeItem select = items.empty() ? nullptr : items.front();
  // Example: kept is A and structures A then B are shown. The loop leaves B current, so this
  // restores A, reports it and selects A's item.
  if (keptShown && GetCurrentDependenceStructureRoot() != kept) {
    SetCurrentDependenceStructureRoot(kept, nullptr);
    if (o.LastRoot) o.LastRoot(kept);
    select = tree.FindItem(kept);
  }
  // A marked item, the first in depth-first order, overrides both the first item and kept's item.
  if (o.ProgrammaticSelection)
    for (TTreeItem item : items)
      if (tree.IsMarked(item)) {
        select = item;
        break;
      }
  tree.SetCurrent(select);
  // Counts tree items only, not available-list entries.
  return static_cast<int>(items.size());
}

std::vector<void*> MatrixMembers() {
  std::vector<void*> members;
  void* root = GetCurrentDependenceStructureRoot();
  const int n = Get_TSMObjectsNumber(ObjDependenceNode);
  const int s = GetNumberOfNodesInStructure();
  // When a current root exists and its structure holds some but not all nodes (0 < s < n), the
  // members are the root, then its chain or star, then the other nodes in the structure.
  if (root != nullptr && s > 0 && s < n) {
    members.push_back(root);
    if (NodeChildCount(root) < 2) {
      // With fewer than two children the structure is walked as a chain through each node's first
      // child. The size bound stops the walk after n + 1 entries, whatever the links are.
      for (void* c = FirstChild(root); c != nullptr && members.size() <= std::size_t(n);
           c = FirstChild(c))
        members.push_back(c);
    } else {
      for (void* c : ChildNodes(root)) members.push_back(c);
    }
    // A member that is neither on the chain nor in the star (a structure of
    // another shape) is listed all the same, so that its cells show.
    for (int k = 1; k <= n; ++k) {
      void* q = Get_TSMObject(k, ObjDependenceNode);
      if (ThisNodeInStructure(q) && std::find(members.begin(), members.end(), q) == members.end())
        members.push_back(q);
    }
    return members;
  }
  // Otherwise the candidates are non-latent, non-composite correlation-matrix nodes. This includes
  // the root itself only if it meets the same test.
  for (int k = 1; k <= n; ++k) {
    void* q = Get_TSMObject(k, ObjDependenceNode);
    if (IsLatentNode(q) || IsCompositeNode(q) || GetDependenceType(q) != DepCorrelationMatrix)
      continue;
    const bool inStructure = ThisNodeInStructure(q);
    // Skips another structure's head and any node of the structure that sits under a different
    // root.
    if (q != root && NodeParent(q) == nullptr && inStructure) continue;
    if (q != root && NodeRoot(q) != root && inStructure) continue;
    // A member of another structure is no candidate for this one: its cells
    // with the others could not be shown.
    if (q != root && !inStructure && (NodeParent(q) != nullptr || NodeChildCount(q) > 0)) continue;
    members.push_back(q);
  }
  return members;
}

}  // namespace tesmira::wb
