#include "dependence_undo.h"

#include <cstring>

#include "dependence_tree.h"
#include "model_helpers.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"

namespace tesmira::wb {

namespace {

// The head of the matrix or vine that node belongs to: up its parents to one
// without a parent or below a composite node.
void* StructureHead(void* node) {
  void* head = node;
  for (int steps = 0; steps < MaxNodes; ++steps) {
    void* parent = NodeParent(head);
    if (parent == nullptr || IsCompositeNode(parent)) break;
    head = parent;
  }
  return head;
}

}  // namespace

TUndoStructureValues::TUndoStructureValues(void* node) {
  if (node == nullptr || !IsNodeDesign2()) return;
  void* head = StructureHead(node);
  const int type = GetDependenceType(head);
  if (type < DepCorrelationMatrix || type > DepDVine || NodeChildCount(head) == 0) return;
  void* root = NodeRoot(head);
  const int n = Get_TSMObjectsNumber(ObjDependenceNode);
  for (int k = 1; k <= n; ++k) {
    void* q = Get_TSMObject(k, ObjDependenceNode);
    if (q == nullptr || NodeRoot(q) != root) continue;
    const auto* record = static_cast<const TDepNodeV2*>(q);
    TNodeValues v;
    v.name = NodeObjectName(q);
    std::memcpy(v.values.data(), record->values, sizeof record->values);
    v.level = record->vineLevel;
    v.correlation = record->rankCorr;
    nodes_.push_back(std::move(v));
  }
}

std::unique_ptr<TUndoStructureValues> TUndoStructureValues::After() const {
  std::unique_ptr<TUndoStructureValues> after(new TUndoStructureValues);
  after->onRedo_ = true;
  for (const TNodeValues& v : nodes_) {
    const auto* record = static_cast<const TDepNodeV2*>(Fetch_dep_node(0, v.name.c_str()));
    if (record == nullptr) continue;
    TNodeValues now = v;
    std::memcpy(now.values.data(), record->values, sizeof record->values);
    now.level = record->vineLevel;
    now.correlation = record->rankCorr;
    after->nodes_.push_back(std::move(now));
  }
  return after;
}

bool TUndoStructureValues::Apply(TWorkbench&, bool undo, bool) {
  if (undo == onRedo_) return true;
  for (const TNodeValues& v : nodes_) {
    auto* record = static_cast<TDepNodeV2*>(Fetch_dep_node(0, v.name.c_str()));
    if (record == nullptr) continue;
    std::memcpy(record->values, v.values.data(), sizeof record->values);
    record->vineLevel = v.level;
    record->rankCorr = v.correlation;
  }
  return true;
}

TUndoNodeKind::TUndoNodeKind(void* node) : name_(NodeObjectName(node)) {
  if (node != nullptr && IsNodeDesign2()) record_ = *static_cast<const TDepNodeV2*>(node);
}

bool TUndoNodeKind::Apply(TWorkbench&, bool undo, bool) {
  if (!undo || record_.recordSize == 0) return true;
  auto* node = static_cast<TDepNodeV2*>(Fetch_dep_node(0, name_.c_str()));
  if (node == nullptr) return true;
  node->depType = record_.depType;
  node->copula = record_.copula;
  node->savedDepType = record_.savedDepType;
  std::memcpy(node->structName, record_.structName, sizeof node->structName);
  return true;
}

}  // namespace tesmira::wb
