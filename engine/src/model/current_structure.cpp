// Current structure, structure names and saved structures.
#include <cstring>

#include "model/export_guard.h"
#include "model/short_string.h"
#include "model/store_state.h"
#include "tesmira/model.h"
#include "tesmira/record_checks.h"
#include "tesmira/structures.h"

namespace tesmira {

using detail::State;

namespace {

// Longest composed structure name; Append cuts the buffer to this length, and Visit stops adding
// once it is reached.
constexpr std::size_t kNameLimit = 32;
// Deepest recursion Visit allows below the start node.
constexpr int kMaxDepth = 100;

// Compares only the first five characters, through SameName; shorter strings never match.
bool StartsWithVineAnyCase(std::string_view s) {
  return s.size() >= 5 && SameName(s.substr(0, 5), "VINE~");
}

// The structure name of a node: TDepNodeV2 its structure name field,
// TDepNodeV1 only the text behind a "VINE~" prefix of its parent name (a
// plain parent name is the name of the node above, not a structure name).
std::string StoredStructureName(int i) {
  if (Design2()) return NodeStructureName(NodeAt(i));
  std::string pn = NodeParentName(i);
  // A parent name "VINE~gdp" gives "gdp"; a parent name without the prefix gives an empty name, so
  // StructureDisplayName falls back to composing one.
  return StartsWithVineAnyCase(pn) ? pn.substr(5) : std::string();
}

// Builds a structure name from a walk down from start: parts joined by '|' and cut at kNameLimit.
// A fresh Composer is needed for each name, since visits and buffer accumulate.
struct Composer {
  std::string buffer;
  int start = 0;
  int visits = 0;  // bounds the walk on corrupt child lists

  // The separator goes before every part except the first, so "a" then "b" gives "a|b". Cutting
  // after each part keeps the buffer at 32 characters or fewer.
  void Append(std::string_view part) {
    if (!buffer.empty()) buffer += '|';
    buffer += part;
    if (buffer.size() > kNameLimit) buffer.resize(kNameLimit);
  }

  // Each guard ends this branch silently: too deep, index 0 for no node, a full buffer, or more
  // than 4 * MaxNodes visits in total, which also ends a walk round a cycle of child links.
  void Visit(int x, bool descend, int depth) {
    if (depth > kMaxDepth || x == 0 || buffer.size() >= kNameLimit || ++visits > 4 * MaxNodes)
      return;
    // TDepNodeV1 nodes always add their variable name and descend into every child in range other
    // than themselves, whatever descend says.
    if (!Design2()) {
      Append(NodeVariableName(NodeAt(x)));
      int n = ChildCount(x);
      for (int k = 1; k <= n; ++k) {
        int c = ChildAt(x, k);
        if (c >= 1 && c <= NodeCount() && c != x) Visit(c, true, depth + 1);
      }
      return;
    }
    std::string sn = NodeStructureName(NodeAt(x));
    // A node with its own structure name stands for its whole subtree, which is not walked.
    if (!sn.empty()) {
      Append(sn);
      return;
    }
    bool composite = IsCompositeType(x);
    if (!composite) {
      Append(NodeVariableName(NodeAt(x)));
    } else if (x != start || !descend) {
      Append("(V)" + NodeVariableName(NodeAt(ChildAt(x, 1))) + "...");
      return;
    }
    // Children of a node with two or more children arrive here with descend false, so they add
    // only their own name.
    if (!descend) return;
    int n = ChildCount(x);
    // Only a node with fewer than two children, or a composite one, passes descend on. A root with
    // children a, b, c gives "root|a|b|c" and no grandchildren.
    bool deeper = n < 2 || composite;
    for (int k = 1; k <= n; ++k) {
      int c = ChildAt(x, k);
      if (c < 1 || c > NodeCount() || c == x) continue;
      // Below a composite node only vine-type children count.
      if (composite && !IsVineType(c)) continue;
      Visit(c, deeper, depth + 1);
    }
  }
};

// Whether another node answers to name: any node by its own name, or a
// structure root other than root (and the composite node above it) by its
// structure name. A structure may take its own name in another case.
bool NameTakenElsewhere(std::string_view name, int root) {
  // Root's composite parent, or 0 when its parent is missing or not composite; that parent shares
  // root's structure name, so it is excused too.
  const int composite =
      ParentIndex(root) && IsCompositeType(ParentIndex(root)) ? ParentIndex(root) : 0;
  for (int j = 1; j <= NodeCount(); ++j) {
    const void* node = NodeAt(j);
    if (!node) continue;
    // Variable names block the name even on root itself.
    if (SameName(NodeVariableName(node), name)) return true;
    if (j != root && j != composite && SameName(NodeStructureName(node), name)) return true;
  }
  return false;
}

}  // namespace

std::string ComposeStructureName(const void* root) {
  // An unknown or null root gives an empty name.
  int r = NodeIndexOf(root);
  if (r == 0) return {};
  Composer c;
  c.start = r;
  c.Visit(r, true, 0);
  return c.buffer;
}

std::string StructureDisplayName(const void* root) {
  int r = NodeIndexOf(root);
  if (r == 0) return {};
  std::string name = StoredStructureName(r);
  // "ROOT" is compared exactly, so a stored "root" is kept as the display name.
  if (name.empty() || name == "ROOT") return ComposeStructureName(root);
  return name;
}

// ---- structure scan -------------------------------------------------------------

namespace {

// The next structure root after position pos (0 when none).
int NextRootAfter(int pos) {
  // Positions are 1-based; pos 0 or below scans from the first node. A childless node is never a
  // root, and a vine or matrix node counts only when its parent is neither.
  int count = NodeCount();
  for (int j = std::max(pos, 0) + 1; j <= count; ++j) {
    if (ChildCount(j) == 0) continue;
    if (IsStructureHead(j, false)) return j;
    if (IsVineOrMatrixType(j) && !IsVineOrMatrixType(ParentIndex(j))) return j;
  }
  return 0;
}

}  // namespace

// Call order is Begin, Next until it returns 0, then End. With a current root set, the scan yields
// just that root once; without one, it walks every root in table order.
void StructureScanBegin() {
  auto& st = State();
  st.scanSavedRoot = st.currentRoot;
  st.scanHasSaved = NodeIndexOf(st.currentRoot) != 0;
  st.scanYielded = false;
  st.scanPos = 0;
}

// Walking roots sets currentRoot to each root in turn, so code run between calls works on that
// structure.
int StructureScanNext() {
  auto& st = State();
  if (st.scanHasSaved) {
    if (st.scanYielded) return 0;
    st.scanYielded = true;
    return NodeIndexOf(st.scanSavedRoot);
  }
  int r = NextRootAfter(st.scanPos);
  if (r == 0) return 0;
  st.scanPos = r;
  st.currentRoot = NodeAt(r);
  return r;
}

// Puts back the root that was current at Begin, undoing the changes Next made.
void StructureScanEnd() {
  auto& st = State();
  st.currentRoot = st.scanSavedRoot;
  st.scanHasSaved = false;
  st.scanYielded = false;
}

// ---- saved alternative structure -----------------------------------------------------

namespace {

using SavedLinks = detail::StoreState::SavedLinks;

// The links of node i as records.
SavedLinks LinksOf(int i) {
  // Links are kept as record pointers rather than indexes, so they can be found again after nodes
  // move in the table. Children past childCount are stored as nullptr.
  SavedLinks links;
  const TDepNodeV2* node = NodeV2(i);
  links.node = node;
  links.name = NodeVariableName(node);
  links.parent = NodeAt(node->parent);
  links.childCount = node->childCount;
  for (int k = 0; k < MaxChildren; ++k)
    links.children[static_cast<std::size_t>(k)] =
        k < node->childCount ? NodeAt(node->children[k]) : nullptr;
  return links;
}

// The saved links of node i in today's table positions; false when none
// were saved for this node or a node they name is gone.
bool SavedLinksOf(int i, SavedLinks*& entry, int16_t& parent, int16_t& childCount,
                  std::array<int16_t, MaxChildren>& children) {
  const void* record = NodeAt(i);
  entry = nullptr;
  // No break: when several entries match, the last one wins. The name check keeps a reused record
  // address holding another node from matching.
  for (SavedLinks& links : State().savedLinksV2)
    if (links.node == record && SameName(links.name, NodeVariableName(record))) entry = &links;
  if (entry == nullptr) return false;
  const int p = NodeIndexOf(entry->parent);
  // A null saved parent means no parent and gives index 0; a saved parent that is gone rejects the
  // whole entry.
  if (entry->parent != nullptr && p == 0) return false;
  parent = static_cast<int16_t>(p);
  childCount = entry->childCount;
  if (childCount < 0 || childCount > MaxChildren) return false;
  children.fill(0);
  for (int k = 0; k < childCount; ++k) {
    const int c = NodeIndexOf(entry->children[static_cast<std::size_t>(k)]);
    // Any missing child rejects the entry, so a node is restored either whole or not at all.
    if (c == 0) return false;
    children[static_cast<std::size_t>(k)] = static_cast<int16_t>(c);
  }
  return true;
}

// Puts the saved links back into the members of the current structure whose
// links were saved (and whose linked nodes still exist); with swap, the
// members' present links take their place in the saved table.
void BringBackSavedLinks(bool swap) {
  const int n = NodeCount();
  const int root = CurrentRootIndex();
  if (root == 0) return;
  // Members and their saved links are all gathered before any node is written, so the writes below
  // cannot change which nodes are chosen or what they receive.
  std::vector<int> members;
  for (int i = 1; i <= n; ++i)
    if (InStructure(i, root)) members.push_back(i);
  struct TBack {
    int node;
    SavedLinks* entry;
    int16_t parent, childCount;
    std::array<int16_t, MaxChildren> children;
  };
  std::vector<TBack> back;
  for (int i : members) {
    TBack b{i, nullptr, 0, 0, {}};
    if (SavedLinksOf(i, b.entry, b.parent, b.childCount, b.children)) back.push_back(b);
  }
  for (const TBack& b : back) {
    // The present links go into the saved entry before being overwritten, which makes a second
    // swap undo the first.
    if (swap) *b.entry = LinksOf(b.node);
    TDepNodeV2* node = NodeV2(b.node);
    node->parent = b.parent;
    node->childCount = b.childCount;
    // The whole array is copied; SavedLinksOf zero-filled the slots past childCount.
    std::memcpy(node->children, b.children.data(), sizeof node->children);
  }
}

}  // namespace

bool SavedStructureExists() {
  auto& st = State();
  if (!st.savedExists) return false;
  // With TDepNodeV2 the saved copy lives inside each node, so any node at all is enough. With
  // TDepNodeV1, slot 1 must hold a copy.
  if (st.design2) return NodeCount() > 0;
  return st.savedV1.size() > 1 && st.savedV1[1] != nullptr;
}

bool SaveStructure() {
  auto& st = State();
  int n = NodeCount();
  if (!Model()) return false;
  // TDepNodeV2 keeps saved values and type in each node, plus one links entry per node; TDepNodeV1
  // copies whole records into a table indexed from 1, reusing earlier allocations.
  if (st.design2) {
    st.savedLinksV2.clear();
    st.savedLinksV2.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      TDepNodeV2* node = NodeV2(i);
      std::memcpy(node->savedValues, node->values, sizeof node->values);
      node->savedDepType = node->depType;
      st.savedLinksV2.push_back(LinksOf(i));
    }
  } else {
    if (st.savedV1.size() < static_cast<std::size_t>(n) + 1)
      st.savedV1.resize(static_cast<std::size_t>(n) + 1, nullptr);
    for (int i = 1; i <= n; ++i) {
      if (!st.savedV1[i])
        st.savedV1[i] = static_cast<TDepNodeV1*>(detail::AllocRecord(sizeof(TDepNodeV1)));
      // A failed allocation returns false with earlier records already overwritten and savedExists
      // left as it was.
      if (!st.savedV1[i]) return false;
      std::memcpy(st.savedV1[i], NodeV1(i), sizeof(TDepNodeV1));
    }
  }
  st.savedExists = true;
  // -1 marks the new saved copy as not yet solved by any rule.
  st.savedVinesSolvedBy = -1;
  return true;
}

bool SwapWithSavedStructure() {
  auto& st = State();
  if (!st.savedExists) return false;
  int n = NodeCount();
  if (st.design2) {
    BringBackSavedLinks(true);
    for (int i = 1; i <= n; ++i) {
      TDepNodeV2* node = NodeV2(i);
      for (int k = 0; k < CorrValueSlots; ++k) std::swap(node->values[k], node->savedValues[k]);
      // A composite node stays one: a node made after the save holds no
      // saved type of its own, and composite nodes are never converted.
      if (node->depType == DepCompositeNode || node->savedDepType == DepCompositeNode) continue;
      int16_t type = node->depType;
      node->depType = static_cast<int16_t>(node->savedDepType);
      node->savedDepType = type;
    }
  } else {
    TDepNodeV1 tmp;
    // Only indexes that have a saved copy are swapped; nodes added after the save stay as they
    // are.
    for (int i = 1; i <= n && i < static_cast<int>(st.savedV1.size()); ++i) {
      if (!st.savedV1[i]) continue;
      std::memcpy(&tmp, NodeV1(i), sizeof tmp);
      std::memcpy(NodeV1(i), st.savedV1[i], sizeof tmp);
      std::memcpy(st.savedV1[i], &tmp, sizeof tmp);
    }
  }
  return true;
}

bool RestoreSavedStructure() {
  auto& st = State();
  if (!st.savedExists) return false;
  int n = NodeCount();
  if (st.design2) {
    // One-way copy: unlike SwapWithSavedStructure, the saved copy is left unchanged and can be
    // restored again.
    BringBackSavedLinks(false);
    for (int i = 1; i <= n; ++i) {
      TDepNodeV2* node = NodeV2(i);
      std::memcpy(node->values, node->savedValues, sizeof node->values);
      if (node->depType == DepCompositeNode || node->savedDepType == DepCompositeNode) continue;
      node->depType = static_cast<int16_t>(node->savedDepType);
    }
  } else {
    for (int i = 1; i <= n && i < static_cast<int>(st.savedV1.size()); ++i)
      if (st.savedV1[i]) std::memcpy(NodeV1(i), st.savedV1[i], sizeof(TDepNodeV1));
  }
  return true;
}

int SavedDepType(int i) {
  auto& st = State();
  if (!st.savedExists || !NodeAt(i)) return 0;
  if (st.design2) return NodeV2(i)->savedDepType;
  // The type sits above the low three bits of typeBits; typeBits 43 gives 5. Without a saved copy
  // the result is 0.
  if (i < static_cast<int>(st.savedV1.size()) && st.savedV1[i]) return st.savedV1[i]->typeBits >> 3;
  return 0;
}

bool SavedStructureMatches() {
  auto& st = State();
  if (!st.savedExists) return false;
  // With TDepNodeV1, every node needs a copy with the same variable name; a shorter saved table
  // fails.
  if (st.design2) return true;  // every node is its own saved copy
  int n = NodeCount();
  if (static_cast<int>(st.savedV1.size()) < n + 1) return false;
  for (int i = 1; i <= n; ++i) {
    const TDepNodeV1* node = NodeV1(i);
    const TDepNodeV1* copy = st.savedV1[i];
    if (!node || !copy) return false;
    if (ShortStringView(node->varName) != ShortStringView(copy->varName)) return false;
  }
  return true;
}

void FreeSavedStructure() {
  auto& st = State();
  for (TDepNodeV1* p : st.savedV1) detail::FreeRecord(p);
  st.savedV1.clear();
  st.savedLinksV2.clear();
  // After this, every query of the saved copy reports none until SaveStructure runs again.
  st.savedExists = false;
  st.savedVinesSolvedBy = -1;
}

int SavedVinesSolvedBy() { return State().savedVinesSolvedBy; }
void SetSavedVinesSolvedBy(int rule) { State().savedVinesSolvedBy = rule; }

}  // namespace tesmira

using namespace tesmira;
using tesmira::detail::State;

// ---- exported --------------------------------------------------------------------

void* SetCurrentDependenceStructureRoot(void* node, const char* name) {
  return tesmira::Guarded<void*>(nullptr, [&]() -> void* {
    auto& st = State();
    // Every path returns the root that was current on entry; a node that is not in the table
    // changes nothing.
    void* previous = st.currentRoot;
    int i = NodeIndexOf(node);
    if (node && i == 0) return previous;
    std::string_view n = NameArg(name);
    st.currentRoot = node;
    int rootIndex = i;
    if (!n.empty()) {
      if (node && Design2()) {
        // A name already used elsewhere, or with letters that are not accepted, is dropped without
        // notice, but the node still becomes current.
        if (!NameTakenElsewhere(n, i) && AcceptedNameLetters(n)) {
          SetNodeStructureName(node, n);
          int p = ParentIndex(i);
          if (p && IsCompositeType(p)) SetNodeStructureName(NodeAt(p), n);
        }
      } else if (node) {
        std::string pn = NodeParentName(i);
        // A TDepNodeV1 vine or matrix node takes the name into its parent name with a "VINE~"
        // prefix, lower case when it has a parent. A name already there is kept; other nodes get
        // "ROOT" only when their parent name is empty.
        if (IsVineOrMatrixType(i)) {
          if (!StartsWithVineAnyCase(pn)) {
            std::string prefix = ParentIndex(i) ? "vine~" : "VINE~";
            SetNodeParentName(i, prefix + std::string(n));
          }
        } else if (pn.empty()) {
          SetNodeParentName(i, "ROOT");
        }
      } else {
        // With no node, the root is looked up by name: the first node whose stored or composed
        // name matches. When none matches, the current root becomes NodeAt(0).
        rootIndex = 0;
        for (int j = 1; j <= NodeCount() && rootIndex == 0; ++j)
          if (SameName(StoredStructureName(j), n) || SameName(ComposeStructureName(NodeAt(j)), n))
            rootIndex = j;
        st.currentRoot = NodeAt(rootIndex);
      }
    }
    // The type test uses the given node, or the previous root when the lookup was by name.
    int typed = node ? i : NodeIndexOf(previous);
    // Later calls of GetNextDepStructure continue after this root.
    if (rootIndex != 0 && IsVineOrMatrixType(typed)) st.scanPos = rootIndex;
    return previous;
  });
}

void* GetCurrentDependenceStructureRoot(void) {
  return tesmira::Guarded<void*>(nullptr, [&]() -> void* { return State().currentRoot; });
}

void* GetNextDepStructure(void) {
  return tesmira::Guarded<void*>(nullptr, [&]() -> void* {
    auto& st = State();
    // Clears the current root and any scan state first, so it stays null when no root is found.
    st.currentRoot = nullptr;
    st.scanSavedRoot = nullptr;
    st.scanHasSaved = false;
    int r = NextRootAfter(st.scanPos);
    // Past the last root the search wraps round to the first one.
    if (r == 0) r = NextRootAfter(0);
    if (r == 0) return nullptr;
    st.scanPos = r;
    st.currentRoot = NodeAt(r);
    return st.currentRoot;
  });
}

int32_t GetNumberOfNodesInStructure(void) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    int r = CurrentRootIndex();
    if (r == 0) return 0;
    int count = 0;
    for (int j = 1; j <= NodeCount(); ++j)
      if (InStructure(j, r) && IsLinkedNode(j)) ++count;
    return count;
  });
}

bool ThisNodeInStructure(void* node) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    int r = CurrentRootIndex();
    int i = NodeIndexOf(node);
    return r != 0 && i != 0 && InStructure(i, r) && IsLinkedNode(i);
  });
}

int32_t GetDependenceStrings(void* node, char* typeText, char* copulaText) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    int r = ResolveNode(node, true);
    // A composite node that is not itself a vine stands for its first vine or matrix child.
    if (r && IsCompositeType(r) && !IsVineOrMatrixType(r)) {
      for (int k = 1; k <= ChildCount(r); ++k) {
        int c = ChildAt(r, k);
        if (IsVineOrMatrixType(c)) {
          r = c;
          break;
        }
      }
    }
    int type = (node && r) ? NodeDepType(r) : CurrentDependenceType();
    int copula = r ? NodeCopula(r) : 0;
    // Defaults are written first, so a type outside -3..4 leaves "Unknown distribution type", an
    // empty copula text and a result of 0.
    CopyOut(typeText, "Unknown distribution type");
    CopyOut(copulaText, "");
    if (type < -3 || type > 4) return 0;
    std::string t = "Dependence structure type: " + std::string(DependenceTypeTitle(type));
    if (t.size() > 100) t.resize(100);
    std::string c = std::string(type == 0 ? "Bivariate type: " : "Copula type: ") +
                    std::string(CopulaTitle(copula));
    // The vine name is added only when a node was given; the copula text is cut to 100 characters
    // only in that case.
    if (node && r && IsVineOrMatrixType(r)) {
      c += " ... Vine name: " + StructureDisplayName(NodeAt(r));
      if (c.size() > 100) c.resize(100);
    }
    CopyOut(typeText, t);
    CopyOut(copulaText, c);
    return 1;
  });
}

bool MatchAndSwapDepStructures(int32_t type) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    if (!SavedStructureExists()) return false;
    if (!SavedStructureMatches() || !SwapWithSavedStructure()) return false;
    auto& st = State();
    void* remembered = st.currentRoot;
    // The current root is cleared while the type is set and put back afterwards, so
    // SetDependenceType acts on the given node alone without a current structure.
    st.currentRoot = nullptr;
    SetDependenceType(remembered, type);
    st.currentRoot = remembered;
    return true;
  });
}

void ReleaseSavedStructure(void) {
  tesmira::GuardedVoid([&] { FreeSavedStructure(); });
}
