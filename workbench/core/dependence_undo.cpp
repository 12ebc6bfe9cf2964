#include "dependence_undo.h"

#include <algorithm>
#include <map>
#include <memory>

#include "dependence_tree.h"
#include "model_helpers.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "undo_items.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

bool HeadsStructure(void* q) {
  const int type = GetDependenceType(q);
  return type >= DepCorrelationMatrix && type <= DepUserVine && NodeChildCount(q) > 0 &&
         TypedStructureHead(q) == q;
}

}  // namespace

TUndoStructure::TUndoStructure(void* node) {
  if (node == nullptr || !IsNodeDesign2() || !IsVineOrMatrix(node)) return;
  // The structure's head, also where it hangs directly below a tree node.
  if (!HeadsStructure(TypedStructureHead(node))) return;
  for (int i = 1, n = Get_TSMObjectsNumber(ObjDependenceNode); i <= n; ++i)
    listOrder_.push_back(NodeObjectName(Get_TSMObject(i, ObjDependenceNode)));
  void* root = NodeRoot(node);
  std::vector<void*> heads;
  const std::vector<void*> table = NodeTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    void* q = table[i];
    order_.push_back(NodeObjectName(q));
    if (NodeRoot(q) != root) continue;
    TNode n;
    n.name = NodeObjectName(q);
    n.parent = NodeObjectName(NodeParent(q));
    for (void* c : ChildNodes(q)) n.children.push_back(NodeObjectName(c));
    n.record = *static_cast<const TDepNodeV2*>(q);
    nodes_.push_back(std::move(n));
    if (GetDependenceType(q) == DepCorrelationMatrix && HeadsStructure(q)) heads.push_back(q);
  }
  void* current = GetCurrentDependenceStructureRoot();
  for (void* head : heads) {
    SetCurrentDependenceStructureRoot(head, nullptr);
    std::vector<void*> members;
    for (void* q : NodeTable())
      if (ThisNodeInStructure(q)) members.push_back(q);
    for (std::size_t i = 0; i < members.size(); ++i)
      for (std::size_t j = i + 1; j < members.size(); ++j)
        cells_.push_back({NodeObjectName(head), NodeObjectName(members[i]),
                          NodeObjectName(members[j]), CMatrix_GetCell(members[i], members[j])});
  }
  SetCurrentDependenceStructureRoot(current, nullptr);
}

bool TUndoStructure::Apply(TWorkbench& wb, bool undo, bool) {
  if (!undo) return true;
  std::map<std::string, bool> kept;
  for (const TNode& n : nodes_) kept[n.name] = true;
  // Composite nodes the engine made while linking the rest again go.
  for (bool again = true; again;) {
    again = false;
    for (void* q : NodeTable()) {
      if (!IsCompositeNode(q) || kept.count(NodeObjectName(q))) continue;
      bool linked = kept.count(NodeObjectName(NodeParent(q))) > 0;
      for (void* c : ChildNodes(q)) linked = linked || kept.count(NodeObjectName(c)) > 0;
      if (!linked) continue;
      Delete_TSMObject(q);
      again = true;
      break;
    }
  }
  // The node table's order (a star matrix addresses its cells by it) and
  // the object list's (Save keeps it: the model's structures one after
  // another), each as it was: the two differ once a structure is merged.
  // Items of one step apply from the last recorded to the first, so each
  // gives back the whole order of the state it was recorded in.
  int place = 0;
  for (const std::string& name : order_) {
    void* q = Fetch_dep_node(0, name.c_str());
    if (q != nullptr && Fetch_dep_node(++place, nullptr) != q) Move_dep_node(q, place);
  }
  place = 0;
  for (const std::string& name : listOrder_)
    if (void* q = Fetch_dep_node(0, name.c_str())) MoveToPosition(q, ObjDependenceNode, ++place);
  const std::vector<void*> table = NodeTable();
  std::map<std::string, int16_t> index;
  for (std::size_t i = 0; i < table.size(); ++i)
    index[NodeObjectName(table[i])] = static_cast<int16_t>(i + 1);
  for (const TNode& n : nodes_)
    if (!index.count(n.name)) return false;
  // Every node as it was, linked by the places the nodes have now.
  for (const TNode& n : nodes_) {
    auto* live = static_cast<TDepNodeV2*>(table[static_cast<std::size_t>(index[n.name] - 1)]);
    *live = n.record;
    live->parent = n.parent.empty() ? 0 : index[n.parent];
    std::fill(std::begin(live->children), std::end(live->children), int16_t{0});
    for (std::size_t k = 0; k < n.children.size(); ++k) live->children[k] = index[n.children[k]];
  }
  void* current = GetCurrentDependenceStructureRoot();
  for (const TCell& c : cells_) {
    SetCurrentDependenceStructureRoot(Fetch_dep_node(0, c.head.c_str()), nullptr);
    CMatrix_SetCell(Fetch_dep_node(0, c.a.c_str()), Fetch_dep_node(0, c.b.c_str()), c.value);
  }
  SetCurrentDependenceStructureRoot(current, nullptr);
  wb.Ui().UpdateView(ViewDependence);
  return true;
}

namespace {

// The composite node out of the model, its children left standing alone.
void TakeOutComposite(void* node) {
  for (void* c : ChildNodes(node)) {
    void* former = nullptr;
    Process_dep_node(c, &former, nullptr, DepNodeDetach);
  }
  void* former = nullptr;
  Process_dep_node(node, &former, nullptr, DepNodeDetach);
  Delete_TSMObject(node);
}

}  // namespace

bool CompositeJoinsNothing(void* node) {
  if (node == nullptr || !IsNodeDesign2() || !IsCompositeNode(node)) return false;
  const int children = NodeChildCount(node);
  return children == 0 || (NodeParent(node) == nullptr && children == 1);
}

TUndoCompositeNode::TUndoCompositeNode(void* composite)
    : name_(NodeObjectName(composite)),
      parent_(NodeObjectName(NodeParent(composite))),
      place_(PlaceAmongSiblings(composite)),
      position_(ObjectPosition(composite, ObjDependenceNode)),
      record_(*static_cast<const TDepNodeV2*>(composite)) {
  const std::vector<void*> table = NodeTable();
  index_ = static_cast<int>(std::find(table.begin(), table.end(), composite) - table.begin()) + 1;
  for (void* c : ChildNodes(composite)) children_.push_back(NodeObjectName(c));
}

bool TUndoCompositeNode::Apply(TWorkbench& wb, bool undo, bool) {
  if (!undo) {
    void* node = Fetch_dep_node(0, name_.c_str());
    if (node == nullptr || !IsCompositeNode(node)) return false;
    TakeOutComposite(node);
  } else {
    if (Fetch_dep_node(0, name_.c_str()) != nullptr) return false;
    void* node = CreateNamedDependenceNode(name_);
    if (node == nullptr) return false;
    // Everything it kept of its own; its links are made again below.
    TDepNodeV2 own = record_;
    own.parent = 0;
    own.childCount = 0;
    std::fill(std::begin(own.children), std::end(own.children), int16_t{0});
    *static_cast<TDepNodeV2*>(node) = own;
    Move_dep_node(node, index_);
    node = Fetch_dep_node(0, name_.c_str());
    MoveToPosition(node, ObjDependenceNode, position_);
    if (!parent_.empty()) {
      void* parent = Fetch_dep_node(0, parent_.c_str());
      int32_t at = place_;
      if (parent == nullptr || !Process_dep_node(node, &parent, &at, DepNodeAttach)) return false;
    }
    // Each child keeps its correlation with it through the detach.
    for (const std::string& name : children_) {
      void* child = Fetch_dep_node(0, name.c_str());
      if (child == nullptr) return false;
      void* former = nullptr;
      Process_dep_node(child, &former, nullptr, DepNodeDetach);
      void* up = node;
      if (!Process_dep_node(child, &up, nullptr, DepNodeAttach)) return false;
    }
  }
  // The view has no item of its own for it in a tree: filled again once
  // the step is done, it shows the vine where the model has it.
  UpdateViewOnce(wb, ViewDependence);
  return true;
}

bool DropUnjoinedComposite(void* node, CurrentUndoGroup& group) {
  if (!CompositeJoinsNothing(node)) return false;
  auto item = std::make_unique<TUndoCompositeNode>(node);
  TakeOutComposite(node);
  group.AddItem(std::move(item));
  return true;
}

TUndoCurrentStructure::TUndoCurrentStructure()
    : root_(NodeObjectName(GetCurrentDependenceStructureRoot())) {}

TUndoCurrentStructure::TUndoCurrentStructure(std::string before, std::string after)
    : root_(std::move(before)), after_(std::move(after)) {}

bool TUndoCurrentStructure::Apply(TWorkbench& wb, bool undo, bool isLast) {
  const std::string& name = undo ? root_ : after_;
  void* root = name.empty() ? nullptr : Fetch_dep_node(0, name.c_str());
  SetCurrentDependenceStructureRoot(root, nullptr);
  if (isLast) wb.Ui().UpdateView(ViewDependence);
  return true;
}

}  // namespace tesmira::wb
