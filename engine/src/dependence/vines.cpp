// Exported operations on vines: initialisation, truncation, levels, values,
// the old design's edge values and the last-error text.
#include "dependence/vines.h"

#include <algorithm>
#include <cstring>

#include "dependence/vine_slots.h"
#include "model/export_guard.h"
#include "model/short_string.h"
#include "model/store.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira {

namespace {

// The test takes every code from DepCanonicalVine through DepUserVine, ends included, so it
// depends on the vine codes being numbered in one unbroken run.
bool IsVineCode(int type) { return type >= DepCanonicalVine && type <= DepUserVine; }

// When a current root is set, the root node's dependence type decides the code. A root index of 0
// means there is no root, and then the model's current dependence type is used instead.
int CurrentVineTypeCode() {
  const int root = CurrentRootIndex();
  return root ? NodeDepType(root) : CurrentDependenceType();
}

// With a root, only the root's own children are counted. Without one, the children of every node
// from 1 to NodeCount are added up, including nodes outside the current structure.
int TotalChildCount() {
  const int root = CurrentRootIndex();
  if (root) return ChildCount(root);
  int total = 0;
  for (int i = 1, n = NodeCount(); i <= n; ++i) total += ChildCount(i);
  return total;
}

// A name shorter than five characters never matches; the comparison of the first five characters
// is left to SameName.
bool StartsWithVineMarker(std::string_view name) {
  return name.size() >= 5 && SameName(name.substr(0, 5), "VINE~");
}

// Highest level any node of the current structure has set.
int HighestLevel() {
  // Starting at 0 means a structure with no members, or with only zero or negative levels, reports
  // 0.
  int highest = 0;
  for (int i : CurrentStructureMembers()) highest = std::max(highest, NodeVineLevel(i));
  return highest;
}

// The int16 slot of the edge value of (node, level), 0 when there is none.
int EdgeSlot(int node, int level) {
  const int s = VineSlot(node, level);
  if (s == 0) return 0;
  // Edge slots are counted down from the top, so vine slot s maps to TopSlot + 1 - s. Slot 1 pairs
  // with TopSlot and slot 3 with TopSlot - 2.
  const int e = TopSlot + 1 - s;
  if (!Design2() && e <= 2 * ChildCount(node)) return 0;  // would overwrite the child list
  return e;
}

}  // namespace

// Either the current-vine flag or a vine type code from CurrentVineTypeCode is enough.
bool CurrentStructureIsVineType() { return CurrentIsVine() || IsVineCode(CurrentVineTypeCode()); }

bool VineValidForLevels(int level) {
  if (!CurrentStructureIsVineType() || level < 0) return false;
  // Without a root this total covers every node in the model, so children outside the structure
  // can make a level pass.
  const int total = TotalChildCount();
  if (total <= 0 || total < level) return false;
  return total < TopSlot + 1 || CurrentVineTypeCode() == DepUserVine;
}

namespace {

// Per node index: the node is one of members and hangs below a node outside
// them (a vine's root under a tree node or a composite node). That link and
// its correlation belong to the structure above, not to the vine.
std::vector<bool> LinkedOutside(const std::vector<int>& members) {
  const int count = NodeCount();
  // The vector is indexed by node number 1..count and entry 0 is unused. Members outside that
  // range are skipped here and again in the loop below.
  std::vector<bool> member(static_cast<std::size_t>(count) + 1, false);
  for (int i : members)
    if (i >= 1 && i <= count) member[static_cast<std::size_t>(i)] = true;
  std::vector<bool> outside(static_cast<std::size_t>(count) + 1, false);
  for (int i : members) {
    if (i < 1 || i > count) continue;
    const int p = ParentIndex(i);
    // A parent of 0 (no parent) or one out of range gives false, so that node's correlation is
    // cleared as an internal one.
    outside[static_cast<std::size_t>(i)] =
        p >= 1 && p <= count && !member[static_cast<std::size_t>(p)];
  }
  return outside;
}

}  // namespace

// The members are handled in whichever layout they have. A design-2 node links to its parent by
// index, while an old-design node links by parent name. A node with neither layout still has its
// correlation and level reset.
void ClearVineNodes(const std::vector<int>& members, bool keepParents) {
  const int count = NodeCount();
  std::vector<bool> member(static_cast<std::size_t>(count) + 1, false);
  for (int i : members)
    if (i >= 1 && i <= count) member[i] = true;
  // LinkedOutside must be computed before the loop below runs, because it reads parent links that
  // the loop zeroes. Computed afterwards, every root under an outside node would look unlinked and
  // lose its correlation.
  const std::vector<bool> linkedOutside = LinkedOutside(members);
  for (int i : members) {
    if (TDepNodeV2* n = NodeV2(i)) {
      n->childCount = 0;
      std::memset(n->children, 0, sizeof n->children);
      const int p = n->parent;
      // Only a link to another member is cut; a parent outside the set keeps its index even when
      // keepParents is false.
      if (!keepParents && p >= 1 && p <= count && member[p]) n->parent = 0;
      for (float& v : n->values) v = 0.0f;
    } else if (TDepNodeV1* v1 = NodeV1(i)) {
      v1->childCount = 0;
      std::memset(&v1->u, 0, sizeof v1->u);
      const std::string parent = NodeParentName(i);
      // Old-design nodes have no member test. Any parent name is cleared unless it starts with the
      // VINE~ marker.
      if (!keepParents && !StartsWithVineMarker(parent)) SetNodeParentName(i, "");
    }
    if (!linkedOutside[static_cast<std::size_t>(i)]) SetNodeCorrelation(i, 0.0);
    SetNodeVineLevel(i, 0);
  }
}

void ResetVineValues(const std::vector<int>& members) {
  const std::vector<bool> linkedOutside = LinkedOutside(members);
  for (int i : members) {
    // Slots are 1-based, hence v[s - 1]. The first 2 * ChildCount slots are left alone: with 2
    // children, slots 5..TopSlot are zeroed in whichever value array the node has.
    for (int s = 2 * ChildCount(i) + 1; s <= TopSlot; ++s) {
      if (float* v = NodeValuesV2(i)) v[s - 1] = 0.0f;
      if (int16_t* v = NodeValuesV1(i)) v[s - 1] = 0;
    }
    if (!linkedOutside[static_cast<std::size_t>(i)]) SetNodeCorrelation(i, 0.0);
    SetNodeVineLevel(i, 0);
  }
}

void LinkVineChild(int parent, int child) {
  // A node is never linked under itself.
  if (parent == child) return;
  if (TDepNodeV2* p = NodeV2(parent)) {
    TDepNodeV2* c = NodeV2(child);
    // The child must have the same design-2 layout. A full list, or a negative count, leaves both
    // nodes unchanged.
    if (!c || p->childCount < 0 || p->childCount >= MaxChildren) return;
    p->children[p->childCount] = static_cast<int16_t>(child);
    p->childCount = static_cast<int16_t>(p->childCount + 1);
    c->parent = static_cast<int16_t>(parent);
  } else if (TDepNodeV1* p1 = NodeV1(parent)) {
    // The limit of 255 matches the 8-bit count.
    if (!NodeV1(child) || p1->childCount >= 255) return;
    p1->u.children[p1->childCount] = child;
    p1->childCount = static_cast<uint8_t>(p1->childCount + 1);
    // Old-design children record their parent by its variable name rather than by index.
    SetNodeParentName(child, NodeVariableName(p1));
  }
}

}  // namespace tesmira

using namespace tesmira;

bool Vine_InitVine(void) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    ClearVineError();
    if (!Model() || !CurrentStructureIsVineType()) {
      SetVineError(MsgNotVine);
      return false;
    }
    // The structure is updated before CurrentStructureMembers is read, so the nodes cleared are
    // those of the updated structure.
    Update_dep_structure();
    ClearVineNodes(CurrentStructureMembers(), false);
    return true;
  });
}

bool Vine_InitVineLevels(int32_t level) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    // Level 0 means a full reinitialisation; its error handling is Vine_InitVine's.
    if (level == 0) return Vine_InitVine();
    ClearVineError();
    if (!Model() || !VineValidForLevels(level)) {
      SetVineError(MsgNotVine);
      return false;
    }
    const bool userDefined = CurrentVineTypeCode() == DepUserVine;
    for (int i : CurrentStructureMembers()) {
      // Levels above the requested one are lowered to it, and lower levels stay as they are.
      if (NodeVineLevel(i) > level) SetNodeVineLevel(i, level);
      int top = TopSlot;
      if (userDefined)
        top = std::min(top, TopSlot + 1 - level);  // the slots above hold edge values
      // The slots of levels 1..level after the child part are kept. With 1 child and level 2,
      // zeroing starts at slot 5.
      for (int j = level + 2 * ChildCount(i) + 1; j <= top; ++j) {
        if (float* v = NodeValuesV2(i)) v[j - 1] = 0.0f;
        if (int16_t* v = NodeValuesV1(i)) v[j - 1] = 0;
      }
    }
    return true;
  });
}

int32_t Vine_IsTranscended(void) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    // Level 0 still requires a vine with at least one child. Failure gives -1, which callers can
    // tell apart from a vine with no levels, whose result is 0.
    if (!Model() || !VineValidForLevels(0)) return -1;
    return HighestLevel();
  });
}

int32_t Vine_MaxTranscended(void) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t { return Vine_IsTranscended(); });
}

double Vine_GetCorrValue(void* node, int32_t level) {
  return tesmira::Guarded<double>(0.0, [&]() -> double {
    const int i = NodeIndexOf(node);
    const int s = VineSlot(i, level);
    // A VineSlot of 0 means the node has no slot for that level, and CorrUnavailable is returned
    // in that case.
    return s ? ReadSlot(i, s) : CorrUnavailable;
  });
}

bool Vine_SetCorrValue(void* node, int32_t level, double x) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    const int i = NodeIndexOf(node);
    const int s = VineSlot(i, level);
    // The negated range test also rejects NaN. Both ends, -1 and 1, are refused.
    if (s == 0 || !(x > -1.0 && x < 1.0)) return false;
    // Only a successful level-1 write is mirrored into the node's correlation with its parent.
    if (WriteSlot(i, s, x) && level == 1) SetNodeCorrelation(i, x);
    // The level is raised even if WriteSlot failed, and the call still returns true.
    if (NodeVineLevel(i) < level) SetNodeVineLevel(i, level);
    return true;
  });
}

int32_t Vine_GetEdgeValue(void* node, int32_t level) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    const int i = NodeIndexOf(node);
    const int e = EdgeSlot(i, level);
    // Once the node's level reaches the edge slot's index, that slot counts as a correlation slot,
    // and the call reports -1.
    if (e == 0 || NodeVineLevel(i) >= e) return -1;
    // A design-2 slot is a single and may hold anything a file brought along.
    const double raw = ReadRawSlot(i, e);
    // This range test also rejects NaN.
    if (!(raw > -32769.0 && raw < 32768.0)) return -1;
    // The value comes back as an unsigned 16-bit number, so a stored -1 returns 65535 and stays
    // distinct from the -1 failure code.
    return static_cast<uint16_t>(static_cast<int16_t>(raw));
  });
}

bool Vine_SetEdgeValue(void* node, int32_t level, int16_t value) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    const int i = NodeIndexOf(node);
    const int e = EdgeSlot(i, level);
    // This is the same guard as Vine_GetEdgeValue, so a slot that reads as an edge value is also
    // the one that may be written.
    if (e == 0 || NodeVineLevel(i) >= e) return false;
    WriteRawSlot(i, e, value);
    if (NodeVineLevel(i) < level) SetNodeVineLevel(i, level);
    return true;
  });
}

void Vine_RetrieveErrorMessage(char* out) {
  tesmira::GuardedVoid([&] {
    if (!out) return;
    const std::string& text = VineError();
    // At most 255 characters are copied plus the terminator, so out must hold 256 bytes.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  });
}

int32_t Vine_CheckNotTranscended(void) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    if (!Model()) return 0;
    // The current root is cleared before the scan starts.
    SetCurrentRoot(nullptr);
    int32_t count = 0;
    StructureScanBegin();
    // The guard stops the loop after NodeCount + 1 steps even if the scan never returns 0.
    // StructureScanEnd must follow StructureScanBegin on every path that reaches it.
    for (int guard = 0, n = NodeCount(); guard <= n; ++guard) {
      const int root = StructureScanNext();
      if (root == 0) break;
      // A result of at most 1 includes -1, so a vine-type structure that fails
      // VineValidForLevels(0) is counted too.
      if (IsVineType(root) && Vine_IsTranscended() <= 1) ++count;
    }
    StructureScanEnd();
    return count;
  });
}

bool Vine_VerifyVine(void) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    ClearVineError();
    if (!Model() || Vine_IsTranscended() < 0) {
      SetVineError(MsgNotVine);
      return false;
    }
    const int type = CurrentVineTypeCode();
    const std::vector<int> members = CurrentStructureMembers();
    bool ok = true;
    for (int i : members) {
      // Child lists and parent links must agree.
      for (int k = 1, kids = ChildCount(i); k <= kids && ok; ++k) {
        const int c = ChildAt(i, k);
        if (!NodeAt(c) || c == i || ParentIndex(c) != i) ok = false;
      }
      if (!ok) break;
      const int level = NodeVineLevel(i);
      const int offset = 2 * ChildCount(i);
      // The node's levels must fit after its child part within TopSlot, and a negative level
      // fails.
      if (level < 0 || level + offset > TopSlot) {
        ok = false;
        break;
      }
      // In a user-defined vine the top slots hold edge values, not correlations.
      const int last =
          type == DepUserVine ? std::min(level + offset, TopSlot - level) : level + offset;
      for (int s = offset + 1; s <= last && ok; ++s) {
        const double v = ReadSlot(i, s);
        // A slot marked as not set passes; any other value must lie strictly inside (-1, 1).
        if (!IsCorrNotSet(v) && !(v > -1.0 && v < 1.0)) ok = false;
      }
      if (!ok) break;
    }
    const int root = CurrentRootIndex();
    if (ok && root && IsVineType(root)) {
      // Node p of a canonical vine holds levels 1..p-1, node p of a D-vine
      // levels 1..n-p, any node of a user-defined vine at most n-1 levels.
      const int n = LinkedNodesInStructure(root);
      // NodesByPosition is indexed from 1 to n, and position 0 is not read.
      const std::vector<int> nodes = NodesByPosition(root, n);
      std::vector<bool> seen(static_cast<std::size_t>(NodeCount()) + 1, false);
      for (int p = 1; p <= n && ok; ++p) {
        const int i = nodes[p];
        // A 0 entry or a node seen twice means the positions do not form a chain of distinct
        // nodes.
        if (i == 0 || seen[i]) {
          ok = false;
          break;
        }
        seen[i] = true;
        const int level = NodeVineLevel(i);
        // With n = 4 at position 3, a canonical vine allows 2 levels, a D-vine 1 and a
        // user-defined vine 3.
        const int allowed = type == DepCanonicalVine ? p - 1 : type == DepDVine ? n - p : n - 1;
        if (level > allowed) ok = false;
      }
    }
    if (!ok) SetVineError(MsgNotVine);
    return ok;
  });
}
