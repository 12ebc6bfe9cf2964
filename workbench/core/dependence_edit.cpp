#include "dependence_edit.h"

#include <algorithm>
#include <memory>

#include "cp437.h"
#include "dependence_menu.h"
#include "dependence_undo.h"
#include "linked_names.h"
#include "main_view.h"
#include "model_helpers.h"
#include "name_rule.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "undo_items.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

constexpr unsigned kDropFlags =
    HitNowhere | HitOnItem | HitOnButton | HitOnIcon | HitOnIndent | HitOnRight;

bool Has(unsigned flags, unsigned any) { return (flags & any) != 0; }

// The caption of a node's list item: its variable's index in the "#" format.
std::string ListCaption(void* node) {
  std::string name = NodeObjectName(node);
  int index = Variable_exists(name.c_str()) != 0 ? VariableIndexByName(ObjRandomVariable, name)
                                                 : ExtraNodeIndex(node);
  return FormatIndexCaption(ObjRandomVariable, index);
}

}  // namespace

unsigned TreeHitFlags(int x, bool rowFound, int depth, int indentation, int labelLeft,
                      int labelRight) {
  if (!rowFound) return HitNowhere;
  if (x < depth * indentation) return HitOnIndent;
  if (x < labelLeft) return HitOnItem | HitOnIcon;
  if (x < labelRight) return HitOnItem | HitOnLabel;
  return HitOnRight;
}

unsigned RootLabelHitFlags(unsigned flags, bool isRoot, int x, int labelLeft, int labelWidth,
                           int labelHeight) {
  if (!isRoot || !Has(flags, HitOnItem | HitOnIcon)) return flags;
  return x < labelLeft + std::min(labelHeight, labelWidth / 2) ? unsigned(HitOnButton) : flags;
}

int DragCursorNumber(unsigned flags, bool several, bool shift) {
  int n = 0;
  if (Has(flags, HitOnItem | HitOnIcon))
    n = 5;
  else if (Has(flags, HitNowhere))
    n = 11;
  else if (Has(flags, HitOnIndent | HitOnButton))
    n = several ? 9 : 13;
  else if (Has(flags, HitOnRight))
    n = several ? 7 : 15;
  return n != 0 && shift ? n + 1 : n;
}

// ---- moving one item with its node -----------------------------------------------

void TDepTreeEditor::RefreshText(TTreeItem item) {
  tree_.SetItemText(item, DepItemText(tree_.ItemNode(item), VineMode));
}

void TDepTreeEditor::NextOrderStamp(void* node) {
  wb_.NodeOrderCounter = (wb_.NodeOrderCounter + 1) & 0xFFFF;
  SetDepNodeOrder(node, static_cast<int16_t>(wb_.NodeOrderCounter));
}

void TDepTreeEditor::BecomeRoot(void* node) {
  SetCurrentDependenceStructureRoot(node, Utf8ToCp437(StructureName).c_str());
  if (LastRootHook) LastRootHook(node);
}

bool TDepTreeEditor::Reparent(TTreeItem item, TTreeItem parent, int index, uint8_t code,
                              CurrentUndoGroup* group) {
  if (parent != nullptr && tree_.IsInSubtree(parent, item)) return false;
  void* node = tree_.ItemNode(item);
  void* oldParent = NodeParent(node);
  TTreeItem oldParentItem = tree_.ParentItem(item);
  const int oldIndex = tree_.IndexInParent(item);
  // Where undo puts the node back among its former siblings: the moves of a
  // group are undone from the last, so each goes back to the place it had.
  const int oldPlace = PlaceAmongSiblings(node);
  void* newParent = parent ? tree_.ItemNode(parent) : nullptr;
  void* former = nullptr;
  Process_dep_node(node, &former, nullptr, DepNodeDetach);
  tree_.MoveItem(item, parent, index);
  // The node takes the item's place among its siblings (place 1-based, 0
  // behind the last): a canonical vine's order is its root's child list.
  // The tree in vine mode shows one structure: every move stays within it.
  auto link = [this](void* child, void* up, int place) {
    if (VineMode) return AttachWithinStructure(child, up, place);
    void* target = up;
    int32_t at = place;
    return Process_dep_node(child, &target, &at, DepNodeAttach);
  };
  if (newParent != nullptr && !link(node, newParent, index >= 0 ? index + 1 : 0)) {
    // A link the engine refuses (a loop) leaves the item where it was.
    tree_.MoveItem(item, oldParentItem, oldIndex);
    if (oldParent != nullptr) link(node, oldParent, oldPlace);
    return false;
  }
  if (group != nullptr) {
    auto moved =
        std::make_unique<TUndoDepNode>(code, node, tree_.IsMarked(item), NodeObjectName(newParent),
                                       NodeObjectName(oldParent), NodeObjectName(node));
    moved->UndoPlace = oldPlace;
    group->AddItem(std::move(moved));
  }
  RefreshText(item);
  return true;
}

bool TDepTreeEditor::StandsForStructure(TTreeItem item) const {
  // In tree mode the item of an exposed structure root is its whole
  // structure; in vine mode the members show below it, as in the model.
  return !VineMode && ShowsStructureName(tree_.ItemNode(item));
}

void TDepTreeEditor::LiftChildren(TTreeItem item, CurrentUndoGroup& group) {
  // An exposed structure root keeps its members.
  if (StandsForStructure(item)) return;
  TTreeItem destination = tree_.ParentItem(item);
  while (destination != nullptr && tree_.IsMarked(destination))
    destination = tree_.ParentItem(destination);
  for (TTreeItem child : tree_.Children(item)) {
    // A vine joined below the node goes with its join: it stands alone
    // again, as Remove Subtree leaves it, and its composite node goes.
    if (void* up = NodeParent(tree_.ItemNode(child)); up != nullptr && IsCompositeNode(up))
      ReturnSubtree(child, group);
    else
      Reparent(child, destination, -1, UndoNodeMoved, &group);
  }
}

int TDepTreeEditor::SyncDirectoryOrder(TTreeItem reference, CurrentUndoGroup* group) {
  std::vector<TTreeItem> siblings = tree_.Children(reference);
  const std::size_t n = siblings.size();
  std::vector<void*> nodes(n);
  std::vector<int> position(n);
  for (std::size_t i = 0; i < n; ++i) {
    nodes[i] = tree_.ItemNode(siblings[i]);
    position[i] = Get_TSMObjectIndex(nodes[i], ObjDependenceNode);
  }
  int swaps = 0;
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b) {
      if (position[b] <= 0 || position[a] <= 0 || position[b] >= position[a]) continue;
      Swap_TSMObjects(position[a], position[b], ObjDependenceNode);
      if (group != nullptr)
        group->AddItem(
            std::make_unique<TUndoDepNodeSwap>(NodeObjectName(nodes[a]), NodeObjectName(nodes[b])));
      std::swap(position[a], position[b]);
      ++swaps;
    }
  return swaps;
}

void TDepTreeEditor::Finish(TTreeItem reference, CurrentUndoGroup& group, bool moved) {
  if (tree_.SortMode == TreeSortDirectory) SyncDirectoryOrder(reference, &group);
  moved = moved || group.Count() > 0;
  group.Push();
  if (moved) SetModified(wb_, true);
  Update_TSMObjects(ObjDependenceNode);
  TTreeItem selected = tree_.Current();
  if (selected != nullptr && tree_.ParentItem(selected) == nullptr) {
    SetCurrentDependenceStructureRoot(tree_.ItemNode(selected), nullptr);
    if (LastRootHook) LastRootHook(tree_.ItemNode(selected));
  }
}

// ---- drops -----------------------------------------------------------------------

TDropRequest TDepTreeEditor::ListRequest(int x, int y) const {
  TDropRequest r;
  r.Source = TDropSource::List;
  r.RealDrag = false;
  r.Target = tree_.Current();
  r.Flags = x != 0 ? unsigned(HitOnItem) : unsigned(HitNowhere);
  if (x != 0 && r.Target == nullptr) r.Flags = HitNowhere;
  r.ListItem = y - 1;
  return r;
}

bool TDepTreeEditor::AddFromList(int x, int y) { return DropIntoTree(ListRequest(x, y)); }

bool TDepTreeEditor::AddFromListAllowed(int x, int y) const {
  return DropAllowed(ListRequest(x, y));
}

bool TDepTreeEditor::MembersEditable() const { return DependenceMembersEditable(VineMode, false); }

bool TDepTreeEditor::DropAllowed(const TDropRequest& r) const {
  if (MembersEditable()) return true;
  if (r.Source != TDropSource::List || !VineLayout() || Vine_IsTranscended() < 1) return false;
  const std::size_t nodes = r.ListItem >= 0 ? 1 : tree_.ListSelection().size();
  return nodes == 1 && JoinsAtTheEnd(r);
}

// Where DropDVine and DropCanonical put one node from the list: after the
// last member, or elsewhere.
bool TDepTreeEditor::JoinsAtTheEnd(const TDropRequest& r) const {
  TTreeItem first = tree_.FirstItem();
  // Before a member (Ctrl) always comes before the end.
  if (first == nullptr || r.Ctrl) return false;
  if (VineType == DepDVine) return r.Target != nullptr && tree_.ChildCount(r.Target) == 0;
  if (TTreeItem end = ChainEnd(first); end != nullptr)
    return r.Target != nullptr && tree_.ChildCount(r.Target == first ? end : r.Target) == 0;
  // A star: the root's last child, unless dropped on the root by a drag
  // (its first child) or after a member that has a next one.
  if (r.Target == nullptr) return true;
  if (r.Target == first) return !r.RealDrag;
  return tree_.ParentItem(r.Target) == first && tree_.NextSibling(r.Target) == nullptr;
}

bool TDepTreeEditor::DropIntoTree(const TDropRequest& r) {
  if (!DropAllowed(r)) return false;
  // Neither a linked file's tree nor its nodes change here.
  if (RefuseLinkedNode(wb_, r.Target ? tree_.ItemNode(r.Target) : nullptr)) return false;
  if (r.Source == TDropSource::Tree)
    for (TTreeItem item : tree_.Items())
      if ((item == tree_.Current() || tree_.IsMarked(item)) &&
          RefuseLinkedNode(wb_, tree_.ItemNode(item)))
        return false;
  const uint8_t moveFlag = r.Source == TDropSource::Tree ? UndoNodeMoved : 0;
  const bool vineLayout = VineLayout();
  if (r.Source == TDropSource::List) {
    std::vector<void*> nodes = tree_.ListSelection();
    if (r.ListItem >= 0) {
      std::vector<void*> all = tree_.ListNodes();
      if (r.ListItem >= static_cast<int>(all.size())) return false;
      nodes = {all[static_cast<std::size_t>(r.ListItem)]};
    }
    // A linked file's node that the list shows (its tree's head refused by
    // a name the model holds) stays the file's: the model would not keep it.
    for (void* node : nodes)
      if (RefuseLinkedNode(wb_, node)) return false;
    if (nodes.size() != 1) return DropSeveral(r, nodes);
    if (!vineLayout && !Has(r.Flags, kDropFlags)) return false;
    // The node becomes a root item first; that item then moves.
    void* node = nodes.front();
    auto joined = JoinAsNewMember(node);
    tree_.RemoveAvailableNode(node);
    TTreeItem item = tree_.InsertItem(nullptr, -1, DepItemText(node, VineMode), node);
    tree_.SetCurrent(item);
    return DropItem(item, r, moveFlag, std::move(joined));
  }
  TTreeItem item = tree_.Current();
  if (item == nullptr) return false;
  return DropItem(item, r, moveFlag);
}

int TDepTreeEditor::JoinedCopula(TTreeItem item, TTreeItem target) {
  // Dropped nowhere, a tree's item heads a structure of its own; a vine's
  // joins the vine shown.
  if (target == nullptr && !VineLayout()) return -1;
  TTreeItem root = target ? target : tree_.FirstItem();
  while (root != nullptr && tree_.ParentItem(root) != nullptr) root = tree_.ParentItem(root);
  if (root == nullptr || root == item || (item != nullptr && tree_.IsInSubtree(root, item)))
    return -1;
  return GetBivariateType(tree_.ItemNode(root));
}

void TDepTreeEditor::TakeStructureCopula(TTreeItem item, int copula, CurrentUndoGroup& group) {
  if (copula < 0) return;
  std::vector<std::pair<std::string, int>> former;
  std::vector<TTreeItem> pending{item};
  while (!pending.empty()) {
    TTreeItem at = pending.back();
    pending.pop_back();
    void* node = tree_.ItemNode(at);
    const int old = GetBivariateType(node);
    if (old != copula && SetBivariateType(node, copula) == 1)
      former.emplace_back(NodeObjectName(node), old);
    for (TTreeItem child : tree_.Children(at)) pending.push_back(child);
  }
  if (!former.empty()) group.AddItem(std::make_unique<TUndoCopula>(std::move(former)));
}

std::unique_ptr<TUndoItem> TDepTreeEditor::JoinAsNewMember(void* node) {
  auto kept = std::make_unique<TUndoJoinedNode>(node);
  // In vine mode it takes the vine's type before it links, so that the
  // engine links it as a member, not as a tree's node below the vine.
  if (VineMode) SetDependenceType(node, VineType);
  const double value = Vine_GetCorrValue(node, 1);
  if (static_cast<float>(value) != static_cast<float>(CorrUnavailable) &&
      static_cast<float>(value) != static_cast<float>(CorrNotSet) && value != 0)
    Vine_SetCorrValue(node, 1, 0);
  Set_node_correlation_with_parent(node, 0);
  return kept;
}

bool TDepTreeEditor::DropItem(TTreeItem item, const TDropRequest& r, uint8_t moveFlag,
                              std::unique_ptr<TUndoItem> kept) {
  CurrentUndoGroup group(wb_.Undo);
  // Undone last: the node is in the list again by then.
  if (kept) group.AddItem(std::move(kept));
  TTreeItem target = r.Target;
  // A node from the list that joins a structure samples with the
  // structure's copula, the one the panel shows and the copula choice set
  // for every member: it kept the copula it had before (a new node Frank's),
  // and a tree draws each arc with its child's. Nodes moved in the tree keep
  // theirs: a model may give its links copulas of their own.
  const int joined = r.Source == TDropSource::List ? JoinedCopula(item, target) : -1;
  if (VineLayout()) {
    bool before = r.Source == TDropSource::List ? r.Ctrl : false;
    if (r.Source == TDropSource::Tree && target != nullptr) {
      std::vector<TTreeItem> order = tree_.Items();
      before = std::find(order.begin(), order.end(), target) <
               std::find(order.begin(), order.end(), item);
    }
    if (VineType == 2)
      DropCanonical(item, target, before, r, moveFlag, group);
    else
      DropDVine(item, target, before, moveFlag, group);
    if (target != nullptr) RefreshText(target);
    RefreshText(item);
    TakeStructureCopula(item, joined, group);
    Finish(tree_.FirstItem(), group, true);
    return true;
  }
  // A new list item that ended nowhere still counts as moved into the tree.
  if (moveFlag == 0 && Has(r.Flags, HitNowhere))
    group.AddItem(std::make_unique<TUndoDepNode>(UndoNodeAdded, tree_.ItemNode(item),
                                                 tree_.IsMarked(item), "", "",
                                                 NodeObjectName(tree_.ItemNode(item))));
  else if (!DropTreeMode(item, target, r.Flags, r, moveFlag, group))
    return false;
  if (!VineMode) {
    void* node = tree_.ItemNode(item);
    if (!IsVine(node) && !IsCompositeNode(node) && !IsLatentNode(node))
      SetDependenceType(node, DepTree);
  } else {
    SetDependenceType(tree_.ItemNode(item), VineType);
  }
  TakeStructureCopula(item, joined, group);
  tree_.Expand(item);
  tree_.SetCurrent(item);
  Finish(tree_.ParentItem(item), group, true);
  return true;
}

bool TDepTreeEditor::DropTreeMode(TTreeItem item, TTreeItem target, unsigned flags,
                                  const TDropRequest& r, uint8_t moveFlag,
                                  CurrentUndoGroup& group) {
  if (!Has(flags, kDropFlags)) return false;
  TTreeItem parent = nullptr;
  int index = -1;
  enum { AsChild, AsRoot, AsParent, AsParentOfChildren, AsSibling } how;
  if (Has(flags, HitOnItem | HitOnIcon)) {
    how = AsChild;
    parent = target;
  } else if (Has(flags, HitNowhere)) {
    how = AsRoot;
  } else if (Has(flags, HitOnIndent | HitOnButton)) {
    how = r.Ctrl ? AsSibling : AsParent;
    if (target != nullptr) {
      parent = tree_.ParentItem(target);
      index = tree_.IndexInParent(target);
    }
  } else {
    how = r.Ctrl ? AsSibling : AsParentOfChildren;
    parent = target;
    if (r.Ctrl && target != nullptr) {
      parent = tree_.ParentItem(target);
      TTreeItem next = tree_.NextSibling(target);
      index = next ? tree_.IndexInParent(next) : -1;
    }
  }
  if (how != AsRoot && target == nullptr) return false;
  // A drop onto the item itself or into its own subtree would make a loop:
  // nothing changes.
  if (how != AsRoot && tree_.IsInSubtree(target, item)) return false;
  if (moveFlag != 0 && !r.Shift) LiftChildren(item, group);
  // Counted again: the lifts may have moved the target's siblings.
  if (how == AsParent || (how == AsSibling && Has(flags, HitOnIndent | HitOnButton)))
    index = tree_.IndexInParent(target);
  else if (how == AsSibling) {
    TTreeItem next = tree_.NextSibling(target);
    index = next ? tree_.IndexInParent(next) : -1;
  }
  if (tree_.ParentItem(item) == parent && index > tree_.IndexInParent(item)) --index;
  if (!Reparent(item, parent, index, static_cast<uint8_t>(moveFlag | UndoNodeAdded), &group))
    return false;
  if (how == AsParent) {
    Reparent(target, item, -1, UndoNodeMoved | UndoNodeAdded, &group);
  } else if (how == AsParentOfChildren) {
    for (TTreeItem child : tree_.Children(target))
      if (child != item) Reparent(child, item, -1, UndoNodeMoved | UndoNodeAdded, &group);
  }
  return true;
}

bool TDepTreeEditor::DropSeveral(const TDropRequest& r, std::vector<void*> nodes) {
  if (nodes.empty()) return false;
  TTreeItem target = r.Target;
  unsigned flags = r.Flags;
  const bool vineLayout = VineLayout();
  if (vineLayout && VineType == 2) {
    if (target == nullptr) {
      flags = HitNowhere;
    } else {
      flags = HitOnItem;
      if (TTreeItem p = tree_.ParentItem(target)) target = p;
    }
  } else if (vineLayout) {
    flags = target ? unsigned(HitOnItem) : unsigned(HitNowhere);
  }
  if (!Has(flags, kDropFlags)) return false;
  const uint8_t code = UndoNodeAdded;
  const bool noTarget = target == nullptr;
  const int joined = JoinedCopula(nullptr, target);
  CurrentUndoGroup group(wb_.Undo);
  TTreeItem item = nullptr;
  for (void* node : nodes) {
    group.AddItem(JoinAsNewMember(node));
    tree_.RemoveAvailableNode(node);
    TTreeItem parent = nullptr;
    int index = -1;
    if (Has(flags, HitOnItem | HitOnIcon)) {
      parent = target;
      tree_.Expand(target);
    } else if (Has(flags, HitNowhere)) {
      parent = nullptr;
    } else if (Has(flags, HitOnIndent | HitOnButton)) {
      parent = tree_.ParentItem(target);
      index = tree_.IndexInParent(target);
    } else if (TTreeItem next = tree_.NextSibling(target)) {
      parent = tree_.ParentItem(next);
      index = tree_.IndexInParent(next);
      target = next;
    } else {
      parent = tree_.ParentItem(target);
      target = parent;
      flags = parent ? unsigned(HitOnItem) : unsigned(HitNowhere);
    }
    item = tree_.InsertItem(parent, index, "", node);
    if (!VineMode && !IsVine(node) && !IsCompositeNode(node)) SetDependenceType(node, DepTree);
    if (parent != nullptr) {
      void* p = tree_.ItemNode(parent);
      Process_dep_node(node, &p, nullptr, DepNodeAttach);
    } else {
      BecomeRoot(node);
    }
    RefreshText(item);
    tree_.Expand(item);
    group.AddItem(std::make_unique<TUndoDepNode>(
        code, node, false, NodeObjectName(NodeParent(node)), "", NodeObjectName(node)));
    if (parent != nullptr) TakeStructureCopula(item, joined, group);
    if (noTarget && vineLayout && VineType == 2) {
      target = tree_.FirstItem();
      flags = HitOnItem;
    } else if (vineLayout && VineType == 3) {
      target = item;
      flags = HitOnItem;
    }
  }
  TTreeItem parent = tree_.ParentItem(item);
  if (r.RealDrag) tree_.SetCurrent(parent ? parent : item);
  Finish(parent, group, true);
  return true;
}

TTreeItem TDepTreeEditor::ChainEnd(TTreeItem first) const {
  if (first == nullptr || tree_.ChildCount(first) != 1) return nullptr;
  TTreeItem end = tree_.Child(first, 0);
  if (tree_.ChildCount(end) != 1) return nullptr;
  while (tree_.ChildCount(end) == 1) end = tree_.Child(end, 0);
  return tree_.ChildCount(end) == 0 ? end : nullptr;
}

void TDepTreeEditor::DropCanonical(TTreeItem item, TTreeItem target, bool before,
                                   const TDropRequest& r, uint8_t moveFlag,
                                   CurrentUndoGroup& group) {
  const uint8_t code = static_cast<uint8_t>(moveFlag | UndoNodeAdded);
  TTreeItem first = tree_.FirstItem();
  // A canonical vine converted from a D-vine or a matrix is kept as the
  // chain it was (the sampler reads either form in order): a member joins
  // it where it would join a D-vine, and one dropped onto the first member
  // goes to the end, as the last child of a star does.
  if (TTreeItem end = ChainEnd(first); end != nullptr && target != nullptr && target != item) {
    TTreeItem after = !before && target == first ? end : target;
    // A member's values sit after its links: the end of the chain, taking
    // its first child, would read them two places off. They are written
    // again after the link, and again around its undo and redo.
    std::unique_ptr<TUndoVineLevels> kept;
    if (!before && tree_.ChildCount(after) == 0) {
      void* holder = tree_.ItemNode(after);
      std::vector<double> values;
      for (TTreeItem up = tree_.ParentItem(after); up; up = tree_.ParentItem(up))
        values.push_back(Vine_GetCorrValue(holder, static_cast<int>(values.size()) + 1));
      kept = std::make_unique<TUndoVineLevels>(NodeObjectName(holder), std::move(values));
      group.AddItem(std::make_unique<TUndoVineLevels>(*kept));
    }
    LinkIntoChain(item, after, before, code, group);
    if (kept) {
      kept->Write();
      group.AddItem(std::move(kept));
    }
    SetDependenceType(tree_.ItemNode(item), DepCanonicalVine);
    return;
  }
  if (before) {
    Reparent(item, nullptr, -1, code, &group);
    if (target == first && target != nullptr && target != item) {
      for (TTreeItem child : tree_.Children(target))
        if (child != item) Reparent(child, item, -1, UndoNodeMoved, &group);
      Reparent(target, item, 0, UndoNodeMoved, &group);
      tree_.MoveItem(item, nullptr, 0);
      NextOrderStamp(tree_.ItemNode(item));
    } else if (target != nullptr && target != item) {
      Reparent(item, tree_.ParentItem(target), tree_.IndexInParent(target), code, &group);
    }
  } else {
    if (item == first) {
      std::vector<TTreeItem> kids = tree_.Children(item);
      if (!kids.empty()) {
        Reparent(kids.front(), nullptr, 0, UndoNodeMoved, &group);
        for (std::size_t k = 1; k < kids.size(); ++k)
          Reparent(kids[k], kids.front(), -1, UndoNodeMoved, &group);
      }
      NextOrderStamp(tree_.ItemNode(item));
    }
    Reparent(item, nullptr, -1, code, &group);
    TTreeItem root = tree_.FirstItem();
    if (root != nullptr && root != item && (target != nullptr || item != tree_.FirstItem())) {
      if (target == root && r.RealDrag) {
        Reparent(item, root, 0, code, &group);
      } else if (target != nullptr && target != item &&
                 (tree_.ParentItem(target) != nullptr || r.RealDrag)) {
        TTreeItem next = tree_.NextSibling(target);
        TTreeItem parent = tree_.ParentItem(target) ? tree_.ParentItem(target) : root;
        Reparent(item, parent, next ? tree_.IndexInParent(next) : -1, code, &group);
      } else {
        Reparent(item, root, -1, code, &group);
        if (target != nullptr && IsNodeDesign2())
          SetDepNodeOrder(tree_.ItemNode(item),
                          static_cast<TDepNodeV2*>(tree_.ItemNode(target))->orderStamp);
      }
    }
  }
  void* node = tree_.ItemNode(item);
  SetDependenceType(node, DepCanonicalVine);
  if (NodeParent(node) == nullptr) BecomeRoot(node);
}

void TDepTreeEditor::DropDVine(TTreeItem item, TTreeItem target, bool before, uint8_t moveFlag,
                               CurrentUndoGroup& group) {
  const uint8_t code = static_cast<uint8_t>(moveFlag | UndoNodeAdded);
  LinkIntoChain(item, target, before, code, group);
  void* node = tree_.ItemNode(item);
  SetDependenceType(node, DepDVine);
  if (NodeParent(node) == nullptr) BecomeRoot(node);
}

void TDepTreeEditor::LinkIntoChain(TTreeItem item, TTreeItem target, bool before, uint8_t code,
                                   CurrentUndoGroup& group) {
  // Closing the chain where the item leaves it.
  if (tree_.ChildCount(item) > 0) {
    TTreeItem child = tree_.Child(item, 0);
    TTreeItem parent = tree_.ParentItem(item);
    Reparent(child, parent, parent ? -1 : tree_.IndexInParent(item) + 1, UndoNodeMoved, &group);
  }
  if (target != nullptr && target != item) {
    if (before) {
      Reparent(item, tree_.ParentItem(target), -1, code, &group);
      Reparent(target, item, -1, UndoNodeMoved, &group);
    } else {
      TTreeItem first = tree_.ChildCount(target) > 0 ? tree_.Child(target, 0) : nullptr;
      if (first == item) first = nullptr;
      Reparent(item, target, -1, code, &group);
      if (first != nullptr) Reparent(first, item, -1, UndoNodeMoved, &group);
      tree_.SetMarked(item, true);
    }
  } else if (target == nullptr) {
    Reparent(item, nullptr, -1, code, &group);
  }
}

// ---- returning nodes to the list -------------------------------------------------

void TDepTreeEditor::ReturnNode(TTreeItem item, CurrentUndoGroup& group) {
  void* node = tree_.ItemNode(item);
  // A composite node whose members went before it leaves with its join.
  if (DropUnjoinedComposite(node, group)) return;
  void* parent = NodeParent(node);
  const std::string name = NodeObjectName(node);
  const std::string parentName = NodeObjectName(parent);
  const bool marked = tree_.IsMarked(item);
  // The composite node the node leaves goes once it joins nothing, unless
  // the view shows it (it goes as its own item then): recorded after the
  // node's item, so that undo makes it again before the node comes back.
  auto dropLeft = [&] {
    if (tree_.FindItem(parent) == nullptr) DropUnjoinedComposite(parent, group);
  };
  if ((VineMode || !ShowsStructureName(node)) && Variable_exists(name.c_str()) == 0) {
    auto latent = std::make_unique<TUndoDepNode>(UndoNodeLatent | UndoNodeRemoved, node, marked, "",
                                                 parentName, name);
    latent->UndoPlace = PlaceAmongSiblings(node);
    group.AddItem(std::move(latent));
    void* former = nullptr;
    Process_dep_node(node, &former, nullptr, DepNodeDetach);
    Delete_TSMObject(node);
    dropLeft();
    return;
  }
  auto removed =
      std::make_unique<TUndoDepNode>(UndoNodeRemoved, node, marked, "", parentName, name);
  removed->UndoPlace = PlaceAmongSiblings(node);
  std::unique_ptr<TUndoItem> bareParent = BareParentItem(node);
  group.AddItem(LoneRootCopulaItem(node));
  void* former = nullptr;
  Process_dep_node(node, &former, nullptr, DepNodeDetach);
  tree_.AddAvailableNode(ListCaption(node), Cp437ToUtf8(name), node);
  tree_.SetListSelected(node, true);
  group.AddItem(std::move(removed));
  group.AddItem(std::move(bareParent));
  dropLeft();
}

void TDepTreeEditor::ReturnSubtree(TTreeItem item, CurrentUndoGroup& group) {
  void* node = tree_.ItemNode(item);
  const bool exposed = ShowsStructureName(node);
  if (!(StandsForStructure(item) && NodeChildCount(node) > 0))
    for (TTreeItem child : tree_.Children(item)) ReturnSubtree(child, group);
  // Every item shown in vine mode is a member of the structure: the view
  // loses none that the model keeps.
  if (VineMode || !IsVineOrMatrix(node) || GetDependenceType(node) == DepCanonicalVine || exposed)
    ReturnNode(item, group);
  tree_.DeleteItem(item);
}

bool TDepTreeEditor::ReturnToList(int mode, bool ask) {
  if (!MembersEditable()) return false;
  TTreeItem selected = tree_.Current();
  if (selected == nullptr && mode != -2) return false;
  if (tree_.FirstItem() == nullptr) return false;
  if (RefuseLinkedNode(wb_, selected ? tree_.ItemNode(selected) : nullptr)) return false;
  if (mode == -2 && RefuseLinkedNode(wb_, GetCurrentDependenceStructureRoot())) return false;
  if (mode == -1 && ask &&
      wb_.Prompt().Ask(TMessageKind::Confirmation,
                       "Are you sure you want to delete the whole subtree?",
                       BtnYesNo) != TAnswer::Yes)
    return false;
  SetModified(wb_, true);
  for (void* node : tree_.ListSelection()) tree_.SetListSelected(node, false);
  void* currentRoot = GetCurrentDependenceStructureRoot();
  CurrentUndoGroup group(wb_.Undo);
  // First in the group, so that undo makes the root current again once its
  // members hang below it.
  TUndoCurrentStructure* rootStep = nullptr;
  if (VineMode && currentRoot != nullptr && mode != -2) {
    auto step = std::make_unique<TUndoCurrentStructure>(NodeObjectName(currentRoot),
                                                        NodeObjectName(currentRoot));
    rootStep = step.get();
    group.AddItem(std::move(step));
  }
  if (mode == -2) {
    group.AddItem(std::make_unique<TUndoCurrentStructure>());
    // The trees of linked files stay: they are the files' own.
    auto ownRoot = [&] {
      TTreeItem root = tree_.FirstItem();
      while (root != nullptr && !LinkedFileOfNode(tree_.ItemNode(root)).empty())
        root = tree_.NextSibling(root);
      return root;
    };
    while (TTreeItem root = ownRoot()) ReturnSubtree(root, group);
  } else {
    std::vector<TTreeItem> marked = tree_.MarkedItems();
    const bool several = HasMultipleSelection();
    if (mode == 0) {
      if (several) {
        for (TTreeItem item : marked) LiftChildren(item, group);
        if (!tree_.IsMarked(selected)) LiftChildren(selected, group);
      } else {
        LiftChildren(selected, group);
      }
    }
    if (several) {
      tree_.SetMarked(selected, true);
      tree_.SetCurrent(nullptr);
      while (true) {
        std::vector<TTreeItem> left = tree_.MarkedItems();
        if (left.empty()) break;
        ReturnSubtree(left.front(), group);
      }
      tree_.SetCurrent(tree_.FirstItem());
    } else {
      TTreeItem next = tree_.NextSibling(selected);
      if (next == nullptr) next = tree_.ParentItem(selected);
      ReturnSubtree(selected, group);
      tree_.SetCurrent(next ? next : tree_.FirstItem());
    }
  }
  tree_.SortAvailableNodes();
  // One command, one undo step: the canonical vine's new shape with it.
  if (GetDependenceType(nullptr) == DepCanonicalVine && VineMode) FlattenUnderFirstNode();
  // A vine that lost its root goes on under its first member (the engine
  // names it: the former root keeps the old name).
  TTreeItem first = tree_.FirstItem();
  if (VineMode && currentRoot != nullptr && first != nullptr &&
      tree_.FindItem(currentRoot) == nullptr) {
    void* next = tree_.ItemNode(first);
    if (rootStep != nullptr) rootStep->SetRedoRoot(NodeObjectName(next));
    SetCurrentDependenceStructureRoot(next, nullptr);
    if (LastRootHook) LastRootHook(next);
  }
  group.Push();
  Update_TSMObjects(ObjDependenceNode);
  // A linked structure the returned nodes' names kept out comes in, as Open
  // brings it.
  ShowHiddenLinkedObjects(wb_);
  return true;
}

bool TDepTreeEditor::RemoveItemClick(int tag) {
  if (!MembersEditable()) return false;
  if (tag == 2 && wb_.Prompt().Ask(TMessageKind::Confirmation,
                                   "Are you sure you want to delete whole dependence structure?",
                                   BtnYesNo) != TAnswer::Yes)
    return false;
  const bool done = ReturnToList(-tag, true);
  if (done && tag == 2) SetCurrentDependenceStructureRoot(nullptr, nullptr);
  return done;
}

void* TDepTreeEditor::AddLatent() {
  if (!MembersEditable()) return nullptr;
  TTreeItem parent = tree_.Current() ? tree_.Current() : tree_.FirstItem();
  if (RefuseLinkedNode(wb_, parent ? tree_.ItemNode(parent) : nullptr)) return nullptr;
  const std::string name = UniqueObjectName("", ObjDependenceNode);
  void* node = CreateNamedDependenceNode(name);
  if (node == nullptr) return nullptr;
  SetDependenceType(node, DepLatentNode);
  Set_node_correlation_with_parent(node, 0);
  CurrentUndoGroup group(wb_.Undo);
  void* parentNode = parent ? tree_.ItemNode(parent) : nullptr;
  if (parentNode != nullptr) {
    void* p = parentNode;
    if (!Process_dep_node(node, &p, nullptr, DepNodeAttach)) parentNode = nullptr;
  }
  // Its arc samples with the structure's copula (the undo item keeps it).
  if (parentNode != nullptr) {
    const int copula = JoinedCopula(nullptr, parent);
    if (copula >= 0) SetBivariateType(node, copula);
  }
  group.AddItem(std::make_unique<TUndoDepNode>(UndoNodeLatent | UndoNodeAdded, node, false,
                                               NodeObjectName(parentNode), "", name));
  group.Push();
  SetModified(wb_, true);
  TTreeItem item =
      tree_.InsertItem(parentNode ? parent : nullptr, -1, DepItemText(node, VineMode), node);
  tree_.SetCurrent(item);
  return node;
}

TDepTreeEditor::TRename TDepTreeEditor::RenameLatent(TTreeItem item, const std::string& typed,
                                                     std::string& refused) {
  refused.clear();
  void* node = item ? tree_.ItemNode(item) : nullptr;
  if (node == nullptr || !IsLatentNode(node)) return TRename::Unchanged;
  const std::string oldName = NodeObjectName(node);
  const std::string newName = Utf8ToCp437(typed).substr(0, MaxNameLength);
  if (newName == oldName) return TRename::Unchanged;
  if (RefuseLinkedNode(wb_, node)) return TRename::Refused;
  refused = RefusedNameMessage(typed, TNameUse::Structure);
  // A node of a variable's name would stand for that variable.
  if (refused.empty() && Variable_exists(newName.c_str()) != 0)
    refused = "A variable of this name exists.";
  if (!refused.empty()) return TRename::Refused;
  CurrentUndoGroup group(wb_.Undo);
  group.AddItem(std::make_unique<TUndoObjectName>(ObjDependenceNode, newName, oldName));
  void* out = nullptr;
  if (Update_dep_node(node, &out, newName.c_str()) <= 0) {
    group.Discard();
    return TRename::Refused;
  }
  group.Push();
  SetModified(wb_, true);
  tree_.SetItemText(item, DepItemText(node, VineMode));
  // The old name may have hidden a linked file's node, which Open brings.
  return ShowHiddenLinkedObjects(wb_) ? TRename::Reread : TRename::Renamed;
}

// ---- marks -------------------------------------------------------------------------

bool TDepTreeEditor::HasMultipleSelection() {
  int count = 0;
  TTreeItem current = tree_.Current();
  for (TTreeItem item : tree_.Items())
    if ((tree_.IsMarked(item) || item == current) && ++count > 1) return true;
  return false;
}

void TDepTreeEditor::ClearExtraSelection() {
  TTreeItem current = tree_.Current();
  for (TTreeItem item : tree_.Items())
    if (item != current) tree_.SetMarked(item, false);
}

void TDepTreeEditor::ClickWithModifiers(TTreeItem item, bool shift, bool ctrl) {
  if (item == nullptr || (!shift && !ctrl)) return;
  TTreeItem selected = tree_.Current();
  if (item == selected && tree_.IsMarked(item) && tree_.MarkedItems().size() == 1) return;
  if (shift) {
    TTreeItem anchor = selected;
    if (anchor == nullptr) {
      std::vector<TTreeItem> marked = tree_.MarkedItems();
      anchor = marked.empty() ? item : marked.front();
    }
    std::vector<TTreeItem> order = tree_.Items();
    auto a = std::find(order.begin(), order.end(), anchor);
    auto b = std::find(order.begin(), order.end(), item);
    if (b < a) std::swap(a, b);
    for (auto it = order.begin(); it != order.end(); ++it) {
      bool inRange = it >= a && it <= b;
      tree_.SetMarked(*it, inRange || (ctrl && tree_.IsMarked(*it)));
    }
  } else {
    if (selected != nullptr && tree_.MarkedItems().empty()) tree_.SetMarked(selected, true);
    tree_.SetMarked(item, !tree_.IsMarked(item));
  }
  if (selected == nullptr || !tree_.IsMarked(selected)) {
    std::vector<TTreeItem> marked = tree_.MarkedItems();
    if (!marked.empty()) tree_.SetCurrent(marked.front());
  }
}

void TDepTreeEditor::SelectAll() {
  for (TTreeItem item : tree_.Items()) tree_.SetMarked(item, true);
}

void TDepTreeEditor::InvertSelection() {
  for (TTreeItem item : tree_.Items()) tree_.SetMarked(item, !tree_.IsMarked(item));
  std::vector<TTreeItem> marked = tree_.MarkedItems();
  if (!marked.empty()) tree_.SetCurrent(marked.front());
}

void TDepTreeEditor::SelectSubtree() {
  std::vector<TTreeItem> marked = tree_.MarkedItems();
  if (marked.empty() && tree_.Current()) marked.push_back(tree_.Current());
  for (TTreeItem item : tree_.Items())
    for (TTreeItem m : marked)
      if (tree_.IsInSubtree(item, m)) tree_.SetMarked(item, true);
}

void TDepTreeEditor::MarkItems(const std::vector<TTreeItem>& items) {
  for (TTreeItem item : tree_.Items()) tree_.SetMarked(item, false);
  for (TTreeItem item : items) tree_.SetMarked(item, true);
  std::vector<TTreeItem> marked = tree_.MarkedItems();
  tree_.SetCurrent(marked.empty() ? nullptr : marked.front());
}

// ---- restructuring ---------------------------------------------------------------

void TDepTreeEditor::MoveChildrenTo(TTreeItem item, TTreeItem target) {
  CurrentUndoGroup* group = CurrentUndoGroup::Pending();
  while (tree_.ChildCount(item) > 0) {
    TTreeItem child = tree_.Child(item, 0);
    if (child == target)
      Reparent(child, nullptr, -1, UndoNodeMoved, group);
    else
      Reparent(child, target, -1, UndoNodeMoved, group);
  }
}

void TDepTreeEditor::FlattenUnderFirstNode() {
  TTreeItem first = tree_.FirstItem();
  if (first == nullptr) return;
  tree_.SetItemText(first, Cp437ToUtf8(NodeDisplayName(tree_.ItemNode(first), VineMode)));
  CurrentUndoGroup* group = CurrentUndoGroup::Pending();
  while (true) {
    TTreeItem next = nullptr;
    for (TTreeItem item : tree_.Items())
      if (item != first && tree_.ParentItem(item) != first) {
        next = item;
        break;
      }
    if (next == nullptr) break;
    if (!Reparent(next, first, -1, UndoNodeMoved, group)) break;
  }
}

void TDepTreeEditor::ApplySortSetting(TDepTreeSort setting) {
  tree_.SortMode = TreeSortModeOfSetting(setting);
  tree_.SortTree();
}

}  // namespace tesmira::wb
