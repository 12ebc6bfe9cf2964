/*
 * Computes the Dependence menu's enabling and sets the engine-side marks that decide which
 * dependence nodes get written, reading everything through node queries on the engine's model.
 * DependenceMenuState combines the panel's flags with the free-node count, the editability rule
 * and the copula codes into one value that the window copies. The marking functions set or clear
 * the engine's selection marks on dependence objects by their 1-based object index.
 * TreeExtractNodes gathers the nodes that MarkNodesForExtract then marks.
 */
#include "dependence_menu.h"

#include <algorithm>

#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/record_checks.h"
#include "tesmira/records.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira::wb {

namespace {

// Returns nullptr when the parent query fails.
void* ParentOf(void* node) {
  void* parent = nullptr;
  return Process_dep_node(node, &parent, nullptr, DepNodeParent) ? parent : nullptr;
}

// Returns 0 when the count query fails.
int ChildCount(void* node) {
  int32_t count = 0;
  return Process_dep_node(node, nullptr, &count, DepNodeCount) ? count : 0;
}

bool IsFree(void* node) { return !ParentOf(node) && ChildCount(node) == 0; }

// Returns false when there is no current structure.
bool CurrentIsCorrelationMatrix() {
  void* root = GetCurrentDependenceStructureRoot();
  return root && GetDependenceType(root) == DepCorrelationMatrix;
}

}  // namespace

int CountFreeNodesAndStructureRoots() {
  int sum = 0;
  // Object indices run from 1 to the count, which is re-read on each pass; null objects are
  // skipped.
  for (int n = 1; n <= Get_TSMObjectsNumber(ObjDependenceNode); ++n) {
    void* node = Get_TSMObject(n, ObjDependenceNode);
    if (!node) continue;
    if (IsFree(node)) {
      ++sum;
    } else if (IsVineOrMatrix(node)) {
      void* parent = ParentOf(node);
      // A linked vine or matrix node counts only as a head, with no parent or a composite parent,
      // so members lower in a structure add nothing.
      if (!parent || GetDependenceType(parent) == DepCompositeNode) ++sum;
    }
  }
  return sum;
}

bool DependenceMembersEditable(bool vinesMode, bool matrixView) {
  if (!vinesMode) return true;
  if (matrixView) return false;
  // A D-vine's first-tree values sit on the upper member of each pair: its
  // chain is fixed once they are set; a canonical vine's sit on the members
  // below the root, which keep them when the order changes.
  const int levels = Vine_IsTranscended();
  // Example: 0 levels is editable; 1 level is editable unless the type reported for nullptr is
  // DepDVine; 2 levels is not.
  return levels <= 0 || (levels == 1 && GetDependenceType(nullptr) != DepDVine);
}

std::vector<int> CopulaCodes(bool treeMode) {
  std::vector<int> codes{CopulaFrank, CopulaDiagonalBand};
  if (treeMode) codes.push_back(CopulaMinimumInformation);
  // Appends every code from CopulaElliptical up to, but not including, kCopulaTypeCount.
  for (int c = CopulaElliptical; c < tesmira::kCopulaTypeCount; ++c) codes.push_back(c);
  return codes;
}

TDependenceMenuState DependenceMenuState(const TDependencePanelState& panel) {
  TDependenceMenuState s;
  s.vineMenuVisible = panel.vinesMode && panel.panelVisible;
  s.treeMenuVisible = panel.treeMode && panel.panelVisible;

  const int sum = CountFreeNodesAndStructureRoots();
  s.addNew = s.exportItem = sum > 0;
  // True only when every node is free or a head. With no nodes both sides are 0, so it is true.
  s.correlationMatrix = sum == Get_TSMObjectsNumber(ObjDependenceNode);

  void* root = GetCurrentDependenceStructureRoot();
  s.rename = panel.panelVisible && root && !panel.nameBoxEmpty;
  s.setCorrelation = panel.panelVisible && root && GetNumberOfNodesInStructure() > 0;

  s.copulaCodes = CopulaCodes(panel.treeMode);
  // -1 when no structure is current.
  s.copulaCode = root ? GetBivariateType(root) : -1;

  s.erase = panel.vinesMode && (panel.vineEraseEnabled || panel.matrixViewChecked);
  s.eraseCaption = panel.vinesMode && !panel.matrixViewChecked ? "Erase" : "Erase matrix";
  s.next = panel.structureNamesShown > 1;
  // Transcend needs erase to be enabled and is never offered in the matrix view.
  s.transcend = s.erase && panel.vinesMode && !panel.matrixViewChecked;
  s.destroyAllVines = panel.vinesMode;

  s.removeNode =
      ((panel.selectedTreeNodeHasParent && panel.treeVisible) || panel.vineViewAllowsRemove) &&
      DependenceMembersEditable(panel.vinesMode, panel.matrixViewChecked);
  return s;
}

void UnmarkFreeDependenceNodes() {
  // For a current correlation matrix the whole pass is skipped, so its free members keep their
  // marks.
  if (CurrentIsCorrelationMatrix()) return;
  for (int n = 1; n <= Get_TSMObjectsNumber(ObjDependenceNode); ++n) {
    void* node = Get_TSMObject(n, ObjDependenceNode);
    // A variable's free node comes back from its variable when the file is
    // read; a latent node has no variable, and the view shows it as a root.
    if (node && IsFree(node) && !IsLatentNode(node))
      Mark_TSMObjectSelected(n, ObjDependenceNode, false);
  }
}

void MarkObjectsForSave() { Mark_AllTSMObjectsSelected(true); }

bool TreeSelectionExtractable(const std::vector<void*>& selected) {
  if (selected.size() > 1) return true;
  return selected.size() == 1 && selected.front() && ChildCount(selected.front()) > 0;
}

std::vector<void*> TreeExtractNodes(const std::vector<void*>& selected) {
  std::vector<void*> nodes;
  // The lambda recurses by taking itself as an argument. The visited check lists a node reached
  // twice only once, at its first visit. Child positions are 1-based, and a failed fetch is
  // skipped.
  auto take = [&](auto& self, void* node) -> void {
    if (!node || std::find(nodes.begin(), nodes.end(), node) != nodes.end()) return;
    nodes.push_back(node);
    const int count = ChildCount(node);
    for (int32_t k = 1; k <= count; ++k) {
      void* child = nullptr;
      int32_t at = k;
      if (Process_dep_node(node, &child, &at, DepNodeChild)) self(self, child);
    }
  };
  for (void* node : selected)
    if (node && ChildCount(node) > 0) take(take, node);
  return nodes;
}

void MarkNodesForExtract(const std::vector<void*>& nodes) {
  // Nodes whose object index is not positive, and so are absent from the engine's list, are
  // ignored.
  for (void* node : nodes)
    if (const int n = Get_TSMObjectIndex(node, ObjDependenceNode); n > 0)
      Mark_TSMObjectSelected(n, ObjDependenceNode, true);
}

}  // namespace tesmira::wb
