// Undo items of variables, formulas, names and the dependence tree.
#include "undo_items.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cp437.h"
#include "dependence_tree.h"
#include "linked_names.h"
#include "list_order.h"
#include "model_helpers.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "workbench.h"

namespace tesmira::wb {

int ObjectPosition(const void* record, int kind) {
  if (record == nullptr) return -1;
  int index = Get_TSMObjectIndex(record, kind);
  return index > 0 ? index : -1;
}

void MoveToPosition(const void* record, int kind, int target) {
  int p = ObjectPosition(record, kind);
  if (p < 0 || target < 1) return;
  target = std::min(target, Get_TSMObjectsNumber(kind));
  for (; p < target; ++p) Swap_TSMObjects(p, p + 1, kind);
  for (; p > target; --p) Swap_TSMObjects(p, p - 1, kind);
}

namespace {

// The link of each object of a kind, in list order (0: the model's own).
std::vector<int> ListLinks(int kind) {
  std::vector<int> links;
  for (int slot = 1;; ++slot) {
    const TTsmObjectEntry* e = Get_TSMObjectEntry(slot);
    if (e == nullptr) return links;
    // (A copy: the packed entry's field may lie off its alignment.)
    if (e->kind == kind && e->state != TsmDeleted) links.push_back(int{e->link});
  }
}

}  // namespace

int OwnRank(int kind, int index) {
  if (index < 1) return -1;
  const std::vector<int> links = ListLinks(kind);
  const auto end = links.begin() + std::min<std::ptrdiff_t>(index, std::ssize(links));
  return static_cast<int>(std::count_if(links.begin(), end, [](int l) { return l <= 0; }));
}

int OwnIndex(int kind, int rank) {
  const std::vector<int> links = ListLinks(kind);
  for (int i = 0, own = 0; i < std::ssize(links); ++i)
    if (links[i] <= 0 && ++own == rank) return i + 1;
  return 0;
}

void MoveToOwnPosition(const void* record, int kind, int rank) {
  const int p = ObjectPosition(record, kind);
  if (p < 0 || rank < 1) return;
  const std::vector<int> links = ListLinks(kind);
  // Before the own object that has that rank now (the record aside), or
  // after the last own one when there are fewer.
  int before = 0, last = 0;
  for (int i = 1, own = 0; i <= std::ssize(links) && before == 0; ++i) {
    if (i == p || links[i - 1] > 0) continue;
    last = i;
    if (++own == rank) before = i;
  }
  if (before > 0)
    MoveToPosition(record, kind, before < p ? before : before - 1);
  else if (last > 0)
    MoveToPosition(record, kind, last < p ? last + 1 : last);
}

namespace {

// Caption of an add or delete: what the step undoes or redoes.
const char* AddOrDelete(uint8_t code, bool undo, const char* del, const char* add) {
  if (((code & UndoAbsent) && undo) || ((code & UndoPresent) && !undo)) return del;
  if (((code & UndoAbsent) && !undo) || ((code & UndoPresent) && undo)) return add;
  return "";
}

uint8_t Flip(uint8_t code) {
  return static_cast<uint8_t>((code & ~(UndoAbsent | UndoPresent)) |
                              ((code & UndoAbsent) ? UndoPresent : UndoAbsent));
}

// The list row (1-based) of the own object of that rank; past the list's
// end when there is none.
int ListPosition(int kind, int rank) {
  const int index = OwnIndex(kind, rank);
  return index > 0 ? index : Get_TSMObjectsNumber(kind) + 1;
}

// Selects the item at a 1-based position, or the list's last item when the
// list is shorter.
void SelectAt(IWorkbenchUi& ui, TObjectList list, int position, bool clampToLast) {
  int count = ui.ListItemCount(list);
  int index = position - 1;
  if (clampToLast && index >= count) index = count - 1;
  if (index >= 0) ui.SelectListItem(list, index);
}

bool ReselectListItem(TWorkbench& wb, TObjectList list, TPanel panel, uint8_t code,
                      uint8_t editBits, int position, bool isLast) {
  IWorkbenchUi& ui = wb.Ui();
  if (code & (UndoPresent | editBits)) {
    SelectAt(ui, list, position, false);
    if (isLast) ui.ListClick(list);
  } else if ((code & UndoAbsent) && isLast) {
    SelectAt(ui, list, position, true);
    ui.ListClick(list);
  }
  if (isLast) ui.ChangePanel(panel);
  return true;
}

}  // namespace

// ---- random variables ---------------------------------------------------------

TUndoRanVar::TUndoRanVar(uint8_t code, int position, const TExtendedRandomVariable& record)
    : code_(code),
      position_(OwnRank(ObjRandomVariable, position)),
      record_(record),
      nodePlace_(MatrixTablePlace(std::string(ShortStringView(record.distribution.name)))) {}

std::string TUndoRanVar::Caption(bool undo) const {
  if (code_ & UndoDistType) return "Distribution Type";
  if (code_ & UndoCut) return "Cut Random Variable";
  if (code_ & UndoPaste) return "Paste Random Variable";
  if (code_ & UndoDescription) return "Description";
  return AddOrDelete(code_, undo, "Delete Random Variable", "Add Random Variable");
}

bool TUndoRanVar::Apply(TWorkbench& wb, bool, bool) {
  std::string name(ShortStringView(record_.distribution.name));
  if (code_ & UndoPresent) {
    TExtendedRandomVariable* rv = Fetch_extended_random_variable(0, name.c_str());
    if (rv == nullptr) return false;
    record_ = *rv;
    position_ = OwnRank(ObjRandomVariable, ObjectPosition(rv, ObjRandomVariable));
    nodePlace_ = MatrixTablePlace(name);
    Delete_TSMObject(rv);
    code_ = Flip(code_);
  } else if (code_ & UndoAbsent) {
    auto create = [&] {
      if (Create_TSMObject(ObjRandomVariable, &record_) <= 0) return false;
      MoveToOwnPosition(Fetch_extended_random_variable(0, name.c_str()), ObjRandomVariable,
                        position_);
      return true;
    };
    // A linked object that came in when the name was freed goes back behind
    // the model's own, as a model opened again has it.
    if (!(LinkedObjectHolds(name) ? WithLinksAside(1, create) : create())) {
      RanvarOverflowMessage(false);
    } else {
      // Its dependence node, for the node items of the same step, once the
      // links are back: a sync drops a node without its variable, such as a
      // linked variable's node the model's tree holds. A sync looks up every
      // variable's node, so it is made only where such items follow: a
      // delete of many free variables undone stays quadratic.
      if (NodeInStructure || nodePlace_ > 0) Update_TSMObjects(ObjDependenceNode);
      // A matrix addresses its cells by the node table's places.
      if (nodePlace_ > 0) Move_dep_node(Fetch_dep_node(0, name.c_str()), nodePlace_);
    }
    code_ = Flip(code_);
  } else {
    TExtendedRandomVariable* rv = Fetch_extended_random_variable(0, name.c_str());
    if (rv == nullptr) return false;
    TExtendedRandomVariable live = *rv;
    TExtendedRandomVariable changed = live;
    if (code_ & (UndoDistType | UndoDistParams)) {
      changed.distribution = record_.distribution;
      changed.samplePosition = record_.samplePosition;
    }
    if (code_ & UndoDescription)
      std::memcpy(changed.description, record_.description, sizeof changed.description);
    record_ = live;
    TExtendedRandomVariable* out = nullptr;
    Update_extended_random_variable(&changed, &out, "", false);
    wb.Ui().ReloadVariableFrame(TFrameReload::Selection);
    position_ = OwnRank(ObjRandomVariable, ObjectPosition(out ? out : rv, ObjRandomVariable));
    return true;
  }
  // The tree shows the variable's node again, or no longer: at once where
  // node items of the same step follow and need its item, else once for the
  // whole step (a batch of a thousand variables undone).
  if (NodeInStructure || nodePlace_ > 0)
    wb.Ui().UpdateView(ViewVariables | ViewDependence);
  else
    UpdateViewOnce(wb, ViewVariables | ViewDependence);
  return true;
}

bool TUndoRanVar::Reselect(TWorkbench& wb, bool, bool isLast) {
  return ReselectListItem(wb, TObjectList::Variables, TPanel::Variables, code_,
                          UndoDescription | UndoDistParams | UndoDistType,
                          ListPosition(ObjRandomVariable, position_), isLast);
}

// ---- formulas -------------------------------------------------------------------

TUndoUDF::TUndoUDF(uint8_t code, int position, const TUdf& record)
    : code_(code), position_(OwnRank(ObjFormula, position)), record_(record) {}

std::string TUndoUDF::Caption(bool undo) const {
  if (code_ & UndoFormulaText) return "Formula";
  if (code_ & UndoCut) return "Cut UDF";
  if (code_ & UndoPaste) return "Paste UDF";
  if (code_ & UndoDescription) return "Description";
  return AddOrDelete(code_, undo, "Delete UDF", "Add UDF");
}

TUdf* TUndoUDF::Live() const {
  std::string_view name = ShortStringView(record_.name);
  if (const int index = OwnIndex(ObjFormula, position_); index > 0) {
    auto* f = static_cast<TUdf*>(Get_TSMObject(index, ObjFormula));
    if (f != nullptr && SameName(ShortStringView(f->name), name)) return f;
  }
  if (name.empty()) return nullptr;
  return Fetch_UDF(0, std::string(name).c_str());
}

bool TUndoUDF::Apply(TWorkbench& wb, bool, bool) {
  if (code_ & UndoPresent) {
    TUdf* f = Live();
    if (f == nullptr) return false;
    record_ = *f;
    position_ = OwnRank(ObjFormula, ObjectPosition(f, ObjFormula));
    Delete_TSMObject(f);
    code_ = Flip(code_);
  } else if (code_ & UndoAbsent) {
    // A formula that cannot be made again (its name taken in the meantime)
    // stops the step: it is not reported done.
    auto create = [&] {
      if (Create_TSMObject(ObjFormula, &record_) <= 0) return false;
      void* created = Get_TSMObject(Get_TSMObjectsNumber(ObjFormula), ObjFormula);
      MoveToOwnPosition(created, ObjFormula, position_);
      return true;
    };
    const std::string name(ShortStringView(record_.name));
    if (!(!name.empty() && LinkedObjectHolds(name) ? WithLinksAside(1, create) : create()))
      return false;
    code_ = Flip(code_);
  } else {
    TUdf* f = Live();
    if (f == nullptr) return false;
    TUdf live = *f;
    TUdf changed = live;
    if (code_ & UndoFormulaText) std::memcpy(changed.text, record_.text, sizeof changed.text);
    if (code_ & UndoDescription)
      std::memcpy(changed.description, record_.description, sizeof changed.description);
    record_ = live;
    TUdf* out = nullptr;
    if (ShortStringView(live.name).empty())
      *f = changed;  // the engine finds formulas by name, and this one has none
    else
      Update_UDF(&changed, &out, "");
    wb.Ui().ReloadFormulaFrame(TFrameReload::Selection);
    position_ = OwnRank(ObjFormula, ObjectPosition(out ? out : f, ObjFormula));
    return true;
  }
  UpdateViewOnce(wb, ViewFormulas);
  return true;
}

bool TUndoUDF::Reselect(TWorkbench& wb, bool, bool isLast) {
  return ReselectListItem(wb, TObjectList::Formulas, TPanel::Formulas, code_,
                          UndoDescription | UndoFormulaText, ListPosition(ObjFormula, position_),
                          isLast);
}

// ---- names ----------------------------------------------------------------------

TUndoObjectName::TUndoObjectName(int kind, std::string newName, std::string oldName)
    : kind_(kind), newName_(std::move(newName)), oldName_(std::move(oldName)) {}

namespace {

// The linked file the object of that name comes from (without folder), or
// empty for the model's own: a name a step gave may have gone to a linked
// file's object since (a link that took a latent node's place).
std::string LinkedHolderOf(int kind, const std::string& name) {
  switch (kind) {
    case ObjRandomVariable: {
      const int n = Variable_exists(name.c_str());
      return n > 0 ? LinkedFileOfRow(kind, n - 1) : std::string();
    }
    case ObjFormula: {
      const int n = UDF_exists(name.c_str());
      return n > 0 ? LinkedFileOfRow(kind, n - 1) : std::string();
    }
    case ObjDependenceNode: {
      void* node = Fetch_dep_node(0, name.c_str());
      return node ? LinkedFileOfNode(node) : std::string();
    }
    default: return {};
  }
}

}  // namespace

bool TUndoObjectName::Apply(TWorkbench& wb, bool undo, bool) {
  const std::string& from = undo ? newName_ : oldName_;
  const std::string& to = undo ? oldName_ : newName_;
  IWorkbenchUi& ui = wb.Ui();
  // Undo and Redo never rename a linked file's object: it is the file's.
  if (const std::string file = LinkedHolderOf(kind_, from); !file.empty()) {
    // Appended, not added to a literal: some compilers warn about the latter.
    std::string text(1, '"');
    text += Cp437ToUtf8(from);
    text += "\" now comes from the linked file " + file;
    text += " and keeps its name there: it is not renamed.";
    wb.Prompt().Show(TMessageKind::Warning, text);
    return false;
  }
  switch (kind_) {
    case ObjRandomVariable: {
      TExtendedRandomVariable* rv = Fetch_extended_random_variable(0, from.c_str());
      if (rv == nullptr) return false;
      const std::string identity = ObjectIdentity(ObjRandomVariable, rv);
      TExtendedRandomVariable* out = nullptr;
      // A linked object that came in when the name was freed goes back
      // behind the model's own.
      auto rename = [&] {
        rv = Fetch_extended_random_variable(0, from.c_str());
        return rv && Update_extended_random_variable(rv, &out, to.c_str(), true) > 0;
      };
      if (!(LinkedObjectHolds(to) ? WithLinksAside(1, rename) : rename())) return false;
      rv = Fetch_extended_random_variable(0, to.c_str());
      out = nullptr;
      RenameInNaturalOrder(wb, kind_, identity, rv);
      // The formulas that follow the name follow it back.
      RestoreFormulaTexts(FormulaTexts, undo);
      ui.UpdateView(ViewFormulas);
      ui.ReloadVariableFrame(TFrameReload::Selection);
      // The renamed object stays selected in its list.
      SelectAt(ui, TObjectList::Variables, ObjectPosition(out ? out : rv, ObjRandomVariable),
               false);
      ui.ChangePanel(TPanel::Variables);
      return true;
    }
    case ObjFormula: {
      TUdf* f = Fetch_UDF(0, from.c_str());
      if (f == nullptr) return false;
      const std::string identity = ObjectIdentity(ObjFormula, f);
      TUdf* out = nullptr;
      int result = 0;
      auto rename = [&] {
        f = Fetch_UDF(0, from.c_str());
        return f && (result = Update_UDF(f, &out, to.c_str())) > 0;
      };
      if (LinkedObjectHolds(to))
        WithLinksAside(1, rename);
      else
        rename();
      if (result == 0) return false;
      if (result > 0) {
        f = Fetch_UDF(0, to.c_str());
        out = nullptr;
        RenameInNaturalOrder(wb, kind_, identity, f);
        RestoreFormulaTexts(FormulaTexts, undo);
        ui.ReloadFormulaFrame(TFrameReload::Selection);
      }
      ui.UpdateView(ViewFormulas);
      SelectAt(ui, TObjectList::Formulas,
               ObjectPosition(Fetch_UDF(0, (result > 0 ? to : from).c_str()), ObjFormula), false);
      ui.ChangePanel(TPanel::Formulas);
      // A name taken in the meantime leaves the formula as it was.
      return result > 0;
    }
    case ObjDependenceNode: {
      // A latent node's name: a linked file's node that came in when the
      // name was freed goes back behind the model's own.
      auto rename = [&] {
        void* node = Fetch_dep_node(0, from.c_str());
        void* out = nullptr;
        return node != nullptr && Update_dep_node(node, &out, to.c_str()) > 0;
      };
      void* holder = Fetch_dep_node(0, to.c_str());
      const bool linked = holder != nullptr && !LinkedFileOfNode(holder).empty();
      if (!(linked ? WithLinksAside(1, rename) : rename())) return false;
      ui.ChangePanel(TPanel::Dependence);
      return true;
    }
    default: return false;
  }
}

// ---- the dependence tree --------------------------------------------------------

TUndoDepNode::TUndoDepNode(uint8_t code, void* node, bool selected, std::string redoParent,
                           std::string undoParent, std::string name)
    : code_(code),
      position_(ObjectPosition(node, ObjDependenceNode)),
      selected_(selected),
      redoParent_(std::move(redoParent)),
      undoParent_(std::move(undoParent)),
      name_(std::move(name)) {
  KeepValues(node);
  plainRedo_ = !redoParent_.empty() && NodeObjectName(NodeParent(node)) == redoParent_;
  if (plainRedo_) redoPlace_ = PlaceAmongSiblings(node);
}

void TUndoDepNode::KeepValues(void* node) {
  if (node == nullptr) return;
  copula_ = GetBivariateType(node);
  correlation_ = static_cast<float>(Get_node_correlation_with_parent(node));
  treeNode_ = GetDependenceType(node) == DepTree;
}

std::string TUndoDepNode::Caption(bool) const {
  if ((code_ & UndoNodeAdded) && (code_ & UndoNodeLatent)) return "Add Latent Node";
  if (code_ & UndoNodeMoved) return "Move Nodes in Tree";
  if (code_ & UndoNodeAdded) return "Move Nodes to Tree";
  if (code_ & UndoNodeRemoved) return "Delete Nodes from Tree";
  return "";
}

namespace {

bool IsLinkedNode(void* node) {
  return IsLinkedTSMObject(ObjectPosition(node, ObjDependenceNode), ObjDependenceNode) > 0;
}

// The item's text again once the node has its correlation back: the text
// Attach gave it read the node before.
void RefreshItemText(TWorkbench& wb, void* node) {
  IDependenceTree& tree = wb.Ui().DependenceTree();
  if (TTreeItem item = tree.FindItem(node))
    tree.SetItemText(
        item, Cp437ToUtf8(DependenceNodeCaption(wb, node, NodeParent(node) != nullptr, false)));
}

// The node of that name, made when there is none.
void* NodeOrNew(const std::string& name) {
  void* found = Fetch_dep_node(0, name.c_str());
  return found ? found : CreateNamedDependenceNode(name);
}

}  // namespace

bool TUndoDepNode::Attach(TWorkbench& wb, void*& node, const std::string& parentName, int place,
                          bool plain) {
  IDependenceTree& tree = wb.Ui().DependenceTree();
  void* parent = parentName.empty() ? nullptr : Fetch_dep_node(0, parentName.c_str());
  if (parent != nullptr && node != parent && IsLinkedNode(parent) != IsLinkedNode(node)) {
    // The parent or the child was the model's own node, which a linked
    // file's structure took once the model's tree let it go. As Open gives
    // it, the model's node comes back with the links set aside, and the
    // links read again leave their structure without it.
    const std::string name = NodeObjectName(node);
    bool attached = false;
    WithLinksAside(1, [&] {
      void* up = NodeOrNew(parentName);
      node = NodeOrNew(name);
      if (up == nullptr || node == nullptr) return false;
      void* former = nullptr;
      Process_dep_node(node, &former, nullptr, DepNodeDetach);
      int32_t at = place;
      attached = Process_dep_node(node, &up, &at, DepNodeAttach);
      return attached;
    });
    node = Fetch_dep_node(0, name.c_str());
    wb.Ui().UpdateView(ViewDependence);
    return attached && node != nullptr;
  }
  // A node the view does not show is linked all the same: the view follows
  // the model when it is filled again. One the refilled view lists as
  // available (a child left alone when its parent was deleted) joins the
  // tree again; a member of a matrix shown as a grid has no item.
  TTreeItem item = tree.FindItem(node);
  if (item == nullptr) {
    tree.RemoveAvailableNode(node);
    item = tree.AddTopLevelItem(Cp437ToUtf8(NodeObjectName(node)), node);
  }
  void* former = nullptr;
  Process_dep_node(node, &former, nullptr, DepNodeDetach);
  if (item != nullptr) tree.MoveToTopLevel(item);
  if (parent != nullptr) {
    void* target = parent;
    int32_t at = place;
    if (!(plain ? AttachWithinStructure(node, parent, place)
                : Process_dep_node(node, &target, &at, DepNodeAttach)))
      return false;
    TTreeItem parentItem = tree.FindItem(parent);
    if (item != nullptr && parentItem != nullptr) tree.MoveUnder(item, parentItem);
  }
  if (item == nullptr) return true;
  if (selected_) tree.SelectItem(item);
  tree.SetItemText(item, Cp437ToUtf8(DependenceNodeCaption(wb, node, parent != nullptr, false)));
  return true;
}

bool TUndoDepNode::Apply(TWorkbench& wb, bool undo, bool) {
  IDependenceTree& tree = wb.Ui().DependenceTree();
  const std::string& parentName = undo ? undoParent_ : redoParent_;
  const int place = undo ? UndoPlace : redoPlace_;
  bool intoTree = ((code_ & UndoNodeRemoved) && undo) || ((code_ & UndoNodeAdded) && !undo);
  if (code_ & UndoNodeLatent) {
    if (intoTree) {
      // One made again already by another item of the step is kept. A
      // linked file's node that took the name once the model's went gives
      // way to the model's own, made with the links set aside.
      void* node = Fetch_dep_node(0, name_.c_str());
      if (node != nullptr && IsLinkedNode(node)) {
        WithLinksAside(1, [&] { return NodeOrNew(name_) != nullptr; });
        node = Fetch_dep_node(0, name_.c_str());
      } else if (node == nullptr) {
        node = CreateNamedDependenceNode(name_);
      }
      if (node == nullptr) return false;
      // A node without a variable stays in the model as a latent node only,
      // unless it was a tree's node without one (its linked file removed).
      if (!treeNode_) SetDependenceType(node, DepLatentNode);
      SetBivariateType(node, copula_);
      if (tree.FindItem(node) == nullptr) tree.AddTopLevelItem(Cp437ToUtf8(name_), node);
      MoveToPosition(node, ObjDependenceNode, position_);
      if (!Attach(wb, node, parentName, place, undo || plainRedo_)) return false;
      Set_node_correlation_with_parent(node, correlation_);
      RefreshItemText(wb, node);
      return true;
    }
    if (void* node = Fetch_dep_node(0, name_.c_str())) {
      KeepValues(node);
      position_ = ObjectPosition(node, ObjDependenceNode);
      void* former = nullptr;
      Process_dep_node(node, &former, nullptr, DepNodeDetach);
      if (TTreeItem item = tree.FindItem(node)) tree.RemoveItem(item);
      Delete_TSMObject(node);
    }
    return true;
  }
  void* node = Fetch_dep_node(0, name_.c_str());
  if (node == nullptr) return false;
  if (code_ & UndoNodeMoved) {
    if (!Attach(wb, node, parentName, place, undo || plainRedo_)) return false;
    // A child whose parent was deleted, made again or deleted with it, has
    // its correlation back.
    if (!parentName.empty()) Set_node_correlation_with_parent(node, correlation_);
    SetBivariateType(node, copula_);
    RefreshItemText(wb, node);
    return true;
  }
  if (intoTree) {
    tree.RemoveAvailableNode(node);
    // A step that moved the node twice (to the top level, then below its
    // parent) shows it once.
    if (tree.FindItem(node) == nullptr) tree.AddTopLevelItem(Cp437ToUtf8(name_), node);
    if (!Attach(wb, node, parentName, place, undo || plainRedo_)) return false;
    // A node made again for its variable comes back with its own values.
    SetBivariateType(node, copula_);
    if (!parentName.empty()) Set_node_correlation_with_parent(node, correlation_);
    RefreshItemText(wb, node);
    return true;
  }
  KeepValues(node);
  void* former = nullptr;
  Process_dep_node(node, &former, nullptr, DepNodeDetach);
  if (TTreeItem item = tree.FindItem(node)) tree.RemoveItem(item);
  // A step that moved the node twice (to the top level, then below its
  // parent) gives it back to the list once.
  tree.RemoveAvailableNode(node);
  tree.AddAvailableNode(std::to_string(VariableIndexByName(ObjRandomVariable, name_)),
                        Cp437ToUtf8(name_), node);
  tree.SortAvailableNodes();
  return true;
}

bool TUndoDepNode::Reselect(TWorkbench& wb, bool, bool isLast) {
  if (isLast) {
    wb.Ui().DependenceTree().SortAlphabetically();
    wb.Ui().RepaintVineView();
  }
  return true;
}

bool TUndoDepNodeSwap::Apply(TWorkbench& wb, bool, bool) {
  void* a = Fetch_dep_node(0, a_.c_str());
  void* b = Fetch_dep_node(0, b_.c_str());
  if (a == nullptr || b == nullptr) return false;
  int pa = Get_TSMObjectIndex(a, ObjDependenceNode);
  int pb = Get_TSMObjectIndex(b, ObjDependenceNode);
  if (pa <= 0 || pb <= 0) return false;
  Swap_TSMObjects(pa, pb, ObjDependenceNode);
  wb.Ui().ChangePanel(TPanel::Dependence);
  return true;
}

std::unique_ptr<TUndoItem> LoneRootCopulaItem(void* node) {
  void* parent = node ? NodeParent(node) : nullptr;
  if (parent == nullptr || !ChildNodes(node).empty() || NodeParent(parent) != nullptr ||
      ChildNodes(parent).size() != 1)
    return nullptr;
  const int copula = GetBivariateType(parent);
  if (copula == CopulaFrank) return nullptr;
  return std::make_unique<TUndoCopula>(
      std::vector<std::pair<std::string, int>>{{NodeObjectName(parent), copula}}, false);
}

std::unique_ptr<TUndoItem> BareParentItem(void* node) {
  void* parent = node ? NodeParent(node) : nullptr;
  // The node's own children, lifted to the parent, keep it.
  if (parent == nullptr || GetDependenceType(parent) != DepTree || ChildNodes(parent).size() != 1 ||
      !ChildNodes(node).empty())
    return nullptr;
  const std::string name = NodeObjectName(parent);
  if (Variable_exists(name.c_str()) != 0) return nullptr;
  auto item = std::make_unique<TUndoDepNode>(UndoNodeLatent | UndoNodeRemoved, parent, false, "",
                                             NodeObjectName(NodeParent(parent)), name);
  item->UndoPlace = PlaceAmongSiblings(parent);
  return item;
}

}  // namespace tesmira::wb
