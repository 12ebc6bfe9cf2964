/*
 * Wraps the engine's dependence-node queries (parent, root, children, counts, names) in helpers
 * that accept a null node, and builds the tree view's general operations on TDepTreeAdapter.
 * Derived adapter methods such as Items, SortTree and the sibling and depth queries are written
 * over the adapter's primitives ChildCount, Child, ParentItem, ItemNode, MoveItem and InsertItem.
 * TMemoryDepTree implements those primitives in memory. It owns every item through store_, while
 * roots_ and each item's children vector hold non-owning pointers in display order. It keeps the
 * available-node list as plain entries carrying a caption, a name, a node and a selection flag.
 */
#include "dependence_tree.h"

#include <algorithm>
#include <charconv>

#include "ascii_text.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"

namespace tesmira::wb {

// NotSorted maps to directory order. TreeSortSettingOfMode maps directory order and any unknown
// mode back to NotSorted, so the two functions invert each other.
int TreeSortModeOfSetting(TDepTreeSort setting) {
  switch (setting) {
    case TDepTreeSort::Ascending: return TreeSortAscending;
    case TDepTreeSort::Descending: return TreeSortDescending;
    case TDepTreeSort::NotSorted: break;
  }
  return TreeSortDirectory;
}

TDepTreeSort TreeSortSettingOfMode(int mode) {
  switch (mode) {
    case TreeSortAscending: return TDepTreeSort::Ascending;
    case TreeSortDescending: return TDepTreeSort::Descending;
    default: return TDepTreeSort::NotSorted;
  }
}

std::string NodeObjectName(void* node) {
  // The zeroed buffer makes a null node yield an empty string.
  char name[256] = {};
  if (node) Get_TSMObjectName(ObjDependenceNode, node, name);
  return name;
}

void* NodeParent(void* node) {
  void* parent = nullptr;
  if (node == nullptr || !Process_dep_node(node, &parent, nullptr, DepNodeParent)) return nullptr;
  return parent;
}

// Fetches nodes 1 to MaxNodes and stops at the first nullptr, so a gap ends the table.
std::vector<void*> NodeTable() {
  std::vector<void*> table;
  for (int32_t i = 1; i <= MaxNodes; ++i) {
    void* q = Fetch_dep_node(i, nullptr);
    if (q == nullptr) break;
    table.push_back(q);
  }
  return table;
}

// Returns the 1-based position of the last node with that name, but only when the table holds a
// correlation-matrix node with children; otherwise 0. Example: table [a, b, a] with such a matrix
// gives 3 for "a"; without one it gives 0.
int MatrixTablePlace(const std::string& name) {
  const std::vector<void*> table = NodeTable();
  int place = 0;
  bool matrix = false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (NodeObjectName(table[i]) == name) place = static_cast<int>(i) + 1;
    matrix = matrix ||
             (GetDependenceType(table[i]) == DepCorrelationMatrix && NodeChildCount(table[i]) > 0);
  }
  return matrix ? place : 0;
}

bool LiveDependenceNode(void* node) {
  return node && Get_TSMObjectIndex(node, ObjDependenceNode) > 0;
}

void MakeFirstStructureCurrent() {
  // The current root is cleared first, so GetNextDepStructure starts from no structure.
  SetCurrentDependenceStructureRoot(nullptr, nullptr);
  GetNextDepStructure();
}

void* NodeRoot(void* node) {
  void* root = nullptr;
  if (node == nullptr || !Process_dep_node(node, &root, nullptr, DepNodeRoot)) return nullptr;
  return root;
}

// Climbs while the parent has the same dependence type and is not composite, and returns the
// topmost node reached. Example: matrix M1 under matrix M2 under a tree node returns M2.
void* TypedStructureHead(void* node) {
  for (void* parent = NodeParent(node); parent != nullptr && !IsCompositeNode(parent) &&
                                        GetDependenceType(parent) == GetDependenceType(node);
       parent = NodeParent(node))
    node = parent;
  return node;
}

int NodeChildCount(void* node) {
  int32_t count = 0;
  // A null node gives 0.
  if (node) Process_dep_node(node, nullptr, &count, DepNodeCount);
  return count;
}

std::vector<void*> ChildNodes(void* node) {
  std::vector<void*> v;
  const int n = NodeChildCount(node);
  // Positions are 1-based. A failed or null fetch is skipped, so the result can be shorter than
  // the count.
  for (int32_t k = 1; k <= n; ++k) {
    void* child = nullptr;
    int32_t index = k;
    if (Process_dep_node(node, &child, &index, DepNodeChild) && child) v.push_back(child);
  }
  return v;
}

// Returns a 1-based place, or 0 when the node has no parent or is not among the parent's children.
int PlaceAmongSiblings(void* node) {
  void* parent = NodeParent(node);
  if (parent == nullptr) return 0;
  const std::vector<void*> siblings = ChildNodes(parent);
  const auto it = std::find(siblings.begin(), siblings.end(), node);
  return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin()) + 1;
}

bool AttachWithinStructure(void* node, void* parent, int32_t place) {
  std::vector<void*> aside;
  // Children are set aside only when the node has children and both the node and the parent are
  // vines or matrices. They are detached, the node is attached at place, and each child is
  // re-attached under the node. Only the node's own attach decides the result.
  if (NodeChildCount(node) > 0 && IsVineOrMatrix(node) && IsVineOrMatrix(parent))
    aside = ChildNodes(node);
  for (void* child : aside) {
    void* former = nullptr;
    Process_dep_node(child, &former, nullptr, DepNodeDetach);
  }
  void* target = parent;
  int32_t at = place;
  const bool linked = Process_dep_node(node, &target, &at, DepNodeAttach);
  // Below a parent now, the node is no vine head: its members link plainly.
  for (void* child : aside) {
    void* up = node;
    Process_dep_node(child, &up, nullptr, DepNodeAttach);
  }
  return linked;
}

bool ShowsStructureName(void* node) {
  if (node == nullptr) return false;
  int32_t children = 0;
  Process_dep_node(node, nullptr, &children, DepNodeCount);
  // True for a vine or matrix with children that has no parent or a composite parent.
  if (children <= 0 || !IsVineOrMatrix(node)) return false;
  void* parent = nullptr;
  Process_dep_node(node, &parent, nullptr, DepNodeParent);
  return parent == nullptr || IsCompositeNode(parent);
}

std::string StructureNodeCaption(void* node) {
  char name[256] = {};
  Get_TSMObjectName(ObjRootDependenceNode, node, name);
  // Example: a 40-character name is cut to 36 characters, giving a 40-character caption.
  return "(V) " + std::string(name).substr(0, 36);
}

// In tree mode structure heads and composite nodes show the root-object caption; every other case
// shows the object name.
std::string NodeDisplayName(void* node, bool vineMode) {
  if (!vineMode && (ShowsStructureName(node) || IsCompositeNode(node)))
    return StructureNodeCaption(node);
  return NodeObjectName(node);
}

// ---- derived operations ---------------------------------------------------------

int TDepTreeAdapter::IndexInParent(TTreeItem item) {
  // Returns -1 when the item is not found; a nullptr parent means the top level.
  TTreeItem parent = ParentItem(item);
  const int n = ChildCount(parent);
  for (int i = 0; i < n; ++i)
    if (Child(parent, i) == item) return i;
  return -1;
}

std::vector<TTreeItem> TDepTreeAdapter::Children(TTreeItem parent) {
  std::vector<TTreeItem> v;
  const int n = ChildCount(parent);
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v.push_back(Child(parent, i));
  return v;
}

bool TDepTreeAdapter::IsInSubtree(TTreeItem item, TTreeItem root) {
  // An item counts as within its own subtree.
  for (TTreeItem p = item; p != nullptr; p = ParentItem(p))
    if (p == root) return true;
  return false;
}

TTreeItem TDepTreeAdapter::NextSibling(TTreeItem item) {
  TTreeItem parent = ParentItem(item);
  int i = IndexInParent(item);
  return i + 1 < ChildCount(parent) ? Child(parent, i + 1) : nullptr;
}

int TDepTreeAdapter::Depth(TTreeItem item) {
  int d = 0;
  // Top-level items have depth 0.
  for (TTreeItem p = ParentItem(item); p != nullptr; p = ParentItem(p)) ++d;
  return d;
}

std::vector<TTreeItem> TDepTreeAdapter::Items() {
  std::vector<TTreeItem> out;
  // Depth first, a parent before its children.
  std::vector<std::pair<TTreeItem, int>> stack;
  // Children are pushed in reverse so the first one is popped first. Example: top-level A and B,
  // with C under A, give A, C, B.
  for (int i = ChildCount(nullptr) - 1; i >= 0; --i) stack.emplace_back(Child(nullptr, i), 0);
  while (!stack.empty()) {
    TTreeItem item = stack.back().first;
    stack.pop_back();
    out.push_back(item);
    for (int i = ChildCount(item) - 1; i >= 0; --i) stack.emplace_back(Child(item, i), 0);
  }
  return out;
}

std::vector<TTreeItem> TDepTreeAdapter::MarkedItems() {
  std::vector<TTreeItem> v;
  // Marked items come out in depth-first order.
  for (TTreeItem item : Items())
    if (IsMarked(item)) v.push_back(item);
  return v;
}

TTreeItem TDepTreeAdapter::AddTopLevelItem(const std::string& text, void* node) {
  // Index -1 appends at the end.
  return InsertItem(nullptr, -1, text, node);
}

TTreeItem TDepTreeAdapter::InsertFirstSibling(TTreeItem sibling, const std::string& text,
                                              void* node) {
  // Index 0 places the new item first among the sibling's siblings.
  return InsertItem(ParentItem(sibling), 0, text, node);
}

void TDepTreeAdapter::SortTree() {
  const int mode = SortMode;
  // Parents are collected from a single Items() snapshot before any move; nullptr stands for the
  // top level.
  std::vector<TTreeItem> parents{nullptr};
  for (TTreeItem item : Items())
    if (ChildCount(item) > 1) parents.push_back(item);
  for (TTreeItem parent : parents) {
    std::vector<TTreeItem> kids = Children(parent);
    if (kids.size() < 2) continue;
    std::vector<std::pair<std::string, int>> keys;
    std::vector<std::size_t> order(kids.size());
    keys.reserve(kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i) {
      void* node = ItemNode(kids[i]);
      order[i] = i;
      // In directory order the key is the node's 1-based place among its model siblings when the
      // item sits under its node's parent. Otherwise it is MaxChildren + 1 + the object index, so
      // top-level items and items hung through a composite follow any placed ones, in object
      // order.
      if (mode == TreeSortDirectory) {
        // An item below another that is not its node's parent (a vine below
        // a tree node, through a composite node) goes after the children.
        const int place = parent != nullptr && NodeParent(node) == ItemNode(parent)
                              ? PlaceAmongSiblings(node)
                              : 0;
        keys.emplace_back(
            std::string(),
            place > 0 ? place : MaxChildren + 1 + Get_TSMObjectIndex(node, ObjDependenceNode));
      } else
        keys.emplace_back(common::LowerCaseAscii(NodeDisplayName(node, VineMode)), 0);
    }
    // The stable sort keeps ties in their present order; descending only swaps the arguments.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (mode == TreeSortDescending) return keys[b] < keys[a];
      return keys[a] < keys[b];
    });
    // Slots are filled from the left. A move into slot i shifts only later items, so slots before
    // i stay as sorted.
    for (std::size_t i = 0; i < order.size(); ++i)
      if (Child(parent, static_cast<int>(i)) != kids[order[i]])
        MoveItem(kids[order[i]], parent, static_cast<int>(i));
  }
}

// ---- the tree in memory ---------------------------------------------------------

struct TMemoryDepTree::Item {
  std::string text;
  void* node = nullptr;
  // nullptr for a top-level item.
  Item* parent = nullptr;
  // Non-owning pointers, in display order.
  std::vector<Item*> children;
  bool marked = false;
};

TMemoryDepTree::TMemoryDepTree() = default;
TMemoryDepTree::~TMemoryDepTree() = default;

// A nullptr parent selects the top-level list.
std::vector<TMemoryDepTree::Item*>& TMemoryDepTree::Siblings(Item* parent) {
  return parent ? parent->children : roots_;
}

int TMemoryDepTree::ChildCount(TTreeItem parent) {
  return static_cast<int>(Siblings(static_cast<Item*>(parent)).size());
}

TTreeItem TMemoryDepTree::Child(TTreeItem parent, int index) {
  auto& s = Siblings(static_cast<Item*>(parent));
  // An out-of-range index gives nullptr.
  return index >= 0 && index < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(index)]
                                                          : nullptr;
}

TTreeItem TMemoryDepTree::InsertItem(TTreeItem parent, int index, const std::string& text,
                                     void* node) {
  auto owned = std::make_unique<Item>();
  Item* item = owned.get();
  item->text = text;
  item->node = node;
  item->parent = static_cast<Item*>(parent);
  // store_ owns the item, so the returned pointer stays valid until DeleteItem removes it.
  store_.push_back(std::move(owned));
  auto& s = Siblings(item->parent);
  // A negative index or one past the end appends.
  if (index < 0 || index > static_cast<int>(s.size())) index = static_cast<int>(s.size());
  s.insert(s.begin() + index, item);
  return item;
}

void TMemoryDepTree::MoveItem(TTreeItem t, TTreeItem parent, int index) {
  Item* item = static_cast<Item*>(t);
  auto& from = Siblings(item->parent);
  // The item is removed before insertion, so index counts positions among the remaining siblings.
  from.erase(std::find(from.begin(), from.end(), item));
  item->parent = static_cast<Item*>(parent);
  auto& to = Siblings(item->parent);
  if (index < 0 || index > static_cast<int>(to.size())) index = static_cast<int>(to.size());
  to.insert(to.begin() + index, item);
}

void TMemoryDepTree::DeleteItem(TTreeItem t) {
  Item* item = static_cast<Item*>(t);
  // The current item is cleared when it lies in the subtree, because its pointer is about to be
  // freed.
  if (current_ && IsInSubtree(current_, item)) current_ = nullptr;
  auto& from = Siblings(item->parent);
  from.erase(std::find(from.begin(), from.end(), item));
  std::vector<Item*> gone{item};
  // A breadth-first pass over the growing vector collects the whole subtree, and erase_if then
  // frees each item.
  for (std::size_t i = 0; i < gone.size(); ++i)
    for (Item* c : gone[i]->children) gone.push_back(c);
  std::erase_if(store_, [&](const std::unique_ptr<Item>& p) {
    return std::find(gone.begin(), gone.end(), p.get()) != gone.end();
  });
}

std::string TMemoryDepTree::ItemText(TTreeItem item) { return static_cast<Item*>(item)->text; }
void TMemoryDepTree::SetItemText(TTreeItem item, const std::string& text) {
  static_cast<Item*>(item)->text = text;
}
bool TMemoryDepTree::IsMarked(TTreeItem item) { return static_cast<Item*>(item)->marked; }
void TMemoryDepTree::SetMarked(TTreeItem item, bool marked) {
  static_cast<Item*>(item)->marked = marked;
}
void* TMemoryDepTree::ItemNode(TTreeItem item) { return static_cast<Item*>(item)->node; }
TTreeItem TMemoryDepTree::ParentItem(TTreeItem item) { return static_cast<Item*>(item)->parent; }

std::vector<void*> TMemoryDepTree::ListNodes() {
  std::vector<void*> v;
  for (const ListEntry& e : list_) v.push_back(e.node);
  return v;
}

std::vector<void*> TMemoryDepTree::ListSelection() {
  std::vector<void*> v;
  for (const ListEntry& e : list_)
    if (e.selected) v.push_back(e.node);
  return v;
}

void TMemoryDepTree::SetListSelected(void* node, bool selected) {
  // Updates every entry holding that node.
  for (ListEntry& e : list_)
    if (e.node == node) e.selected = selected;
}

void TMemoryDepTree::RemoveAvailableNode(void* node) {
  // Removes every entry holding that node.
  std::erase_if(list_, [&](const ListEntry& e) { return e.node == node; });
}

void TMemoryDepTree::AddAvailableNode(const std::string& caption, const std::string& name,
                                      void* node) {
  // Appended unselected, with no check for an existing entry.
  list_.push_back({caption, name, node, false});
}

namespace {
int CaptionNumber(const std::string& caption) {
  int n = 0;
  // Reads the leading decimal digits: "12" gives 12. A caption starting with a space or letter
  // gives 0, because n is left unchanged on failure.
  std::from_chars(caption.data(), caption.data() + caption.size(), n);
  return n;
}
}  // namespace

void TMemoryDepTree::SortAvailableNodes() {
  // The sort is stable, so equal numbers keep their insertion order.
  std::stable_sort(list_.begin(), list_.end(), [](const ListEntry& a, const ListEntry& b) {
    return CaptionNumber(a.caption) < CaptionNumber(b.caption);
  });
}

std::vector<std::string> TMemoryDepTree::ListCaptions() const {
  std::vector<std::string> v;
  for (const ListEntry& e : list_) v.push_back(e.caption);
  return v;
}

}  // namespace tesmira::wb
