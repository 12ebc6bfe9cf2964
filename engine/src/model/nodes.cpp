// Node access for both layouts and the internal tree queries.
// Every walk along parent or child links is bounded by the node count.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "model/short_string.h"
#include "model/store_state.h"
#include "tesmira/model.h"
#include "tesmira/record_checks.h"
#include "tesmira/structures.h"

namespace tesmira {

using detail::State;

namespace {

// Indexed by type + 3, so it covers types -3 to 4: type -3 gives "Composite Node", type 1 gives
// "Correlation Matrix" and type 4 gives "User-defined Vine".
constexpr std::string_view kDepTypeTitles[] = {
    "Composite Node",     "Dependence Tree", "???",    "Dependence Tree",
    "Correlation Matrix", "Canonical Vine",  "D-Vine", "User-defined Vine"};

// Indexed directly by copula type from 0; the static_assert below keeps its length equal to
// kCopulaTypeCount, so CopulaTitle cannot read past the end once ValidCopulaType has passed.
constexpr std::string_view kCopulaTitles[] = {"Frank",
                                              "Diagonal Band",
                                              "Minimum Information",
                                              "Elliptical",
                                              "Normal",
                                              "Clayton - Lower Negative Clayton",
                                              "AntiClayton - Upper Negative Clayton",
                                              "Clayton - Upper Negative Clayton",
                                              "AntiClayton - Lower Negative Clayton",
                                              "Gumbel - Lower Negative Gumbel",
                                              "AntiGumbel - Upper Negative Gumbel",
                                              "Gumbel - Upper Negative Gumbel",
                                              "AntiGumbel - Lower Negative Gumbel"};
static_assert(std::size(kCopulaTitles) == kCopulaTypeCount, "a title for every copula type");

// True when the first five characters are "VINE~", compared exactly or under SameName's rule when
// anyCase is set; strings shorter than five characters never match.
bool StartsWithVine(std::string_view s, bool anyCase) {
  if (s.size() < 5) return false;
  if (anyCase) return SameName(s.substr(0, 5), "VINE~");
  return s.substr(0, 5) == "VINE~";
}

}  // namespace

// Types outside -3..4 give an empty view instead of indexing the table.
std::string_view DependenceTypeTitle(int type) {
  if (type < -3 || type > 4) return {};
  return kDepTypeTitles[type + 3];
}

std::string_view CopulaTitle(int copula) {
  if (!ValidCopulaType(copula)) return {};
  return kCopulaTitles[copula];
}

// ---- table -----------------------------------------------------------------

int NodeCount() {
  // The stored count is clamped to 0..MaxNodes, so a damaged count cannot send the table loops
  // below past the node array; with no model the table is empty.
  const TModelRecord* m = Model();
  return m ? std::clamp(m->nodeCount, 0, static_cast<int>(MaxNodes)) : 0;
}

// The table is 1-based; index 0 and anything past the count give null.
void* NodeAt(int i) {
  if (i < 1 || i > NodeCount()) return nullptr;
  return Model()->nodes[i];
}

// Design2() picks the layout, so for a given index at most one of NodeV2 and NodeV1 is non-null;
// the accessors below try both and only the current layout's branch answers.
TDepNodeV2* NodeV2(int i) { return Design2() ? static_cast<TDepNodeV2*>(NodeAt(i)) : nullptr; }

TDepNodeV1* NodeV1(int i) { return Design2() ? nullptr : static_cast<TDepNodeV1*>(NodeAt(i)); }

// Linear scan by pointer identity, counted in TableScanSteps; null or an unlisted pointer gives 0.
int NodeIndexOf(const void* node) {
  if (!node) return 0;
  for (int i = 1; i <= NodeCount(); ++i, ++TableScanSteps)
    if (Model()->nodes[i] == node) return i;
  return 0;
}

std::string NodeVariableName(const void* node) {
  if (!node) return {};
  if (Design2()) return std::string(ShortStringView(static_cast<const TDepNodeV2*>(node)->varName));
  return std::string(ShortStringView(static_cast<const TDepNodeV1*>(node)->varName));
}

// The old layout has no structure-name field, so there the variable name stands in as the
// structure name.
std::string NodeStructureName(const void* node) {
  if (!node) return {};
  if (Design2())
    return std::string(ShortStringView(static_cast<const TDepNodeV2*>(node)->structName));
  return std::string(ShortStringView(static_cast<const TDepNodeV1*>(node)->varName));
}

void SetNodeVariableName(void* node, std::string_view name) {
  if (!node) return;
  name = NameOf(name);
  if (Design2())
    SetShortString(static_cast<TDepNodeV2*>(node)->varName, name);
  else
    SetShortString(static_cast<TDepNodeV1*>(node)->varName, name);
}

// Does nothing in the old layout, which has no field to hold the name.
void SetNodeStructureName(void* node, std::string_view name) {
  if (!node || !Design2()) return;
  SetShortString(static_cast<TDepNodeV2*>(node)->structName, NameOf(name));
}

// The lowest index wins; it matches either the variable name or, in the new layout, the structure
// name. A name that NameOf reduces to empty never matches, and empty slots are skipped.
int NodeIndexByName(std::string_view name) {
  name = NameOf(name);
  if (name.empty()) return 0;
  for (int i = 1; i <= NodeCount(); ++i, ++TableScanSteps) {
    const void* node = Model()->nodes[i];
    if (!node) continue;
    if (SameName(NodeVariableName(node), name)) return i;
    if (Design2() && SameName(NodeStructureName(node), name)) return i;
  }
  return 0;
}

TExtendedRandomVariable* VariableOfNode(const void* node) {
  if (!node) return nullptr;
  return VariableAt(VariableIndexByName(NodeVariableName(node)));
}

// Parent names exist only in the old layout; the new layout gives an empty string here and ignores
// the setter.
std::string NodeParentName(int i) {
  const TDepNodeV1* n = NodeV1(i);
  return n ? std::string(ShortStringView(n->parentName)) : std::string();
}

void SetNodeParentName(int i, std::string_view name) {
  if (TDepNodeV1* n = NodeV1(i)) SetShortString(n->parentName, NameOf(name));
}

// ---- fields ------------------------------------------------------------------

int NodeDepType(int i) {
  // The old layout packs the type into bits 3..7 of typeBits and the copula into bits 0..1;
  // typeBits 26 reads as type 3, copula 2.
  if (const TDepNodeV2* n = NodeV2(i)) return n->depType;
  if (const TDepNodeV1* n = NodeV1(i)) return n->typeBits >> 3;
  return 0;
}

void SetNodeDepType(int i, int type) {
  if (TDepNodeV2* n = NodeV2(i)) {
    n->depType = static_cast<int16_t>(type);
  } else if (TDepNodeV1* v = NodeV1(i)) {
    if (type < 0 || type > 31) return;  // the old layout has no composite or latent nodes
    // The low three bits are kept; typeBits 13 with type 4 becomes 5 | 32 = 37.
    v->typeBits = static_cast<uint8_t>((v->typeBits & 7u) | (static_cast<unsigned>(type) << 3));
  }
}

int NodeCopula(int i) {
  if (const TDepNodeV2* n = NodeV2(i)) return n->copula;
  if (const TDepNodeV1* n = NodeV1(i)) return n->typeBits & 3;
  return 0;
}

void SetNodeCopula(int i, int copula) {
  if (TDepNodeV2* n = NodeV2(i)) {
    n->copula = static_cast<int16_t>(copula);
  } else if (TDepNodeV1* v = NodeV1(i)) {
    if (copula < 0 || copula > 3) return;  // the old layout stores 0..3 only
    // Only bits 0..1 are replaced, so bit 2 and the type bits survive.
    v->typeBits = static_cast<uint8_t>((v->typeBits & ~3u) | static_cast<unsigned>(copula));
  }
}

double NodeCorrelation(int i) {
  if (const TDepNodeV2* n = NodeV2(i)) return n->rankCorr;
  if (const TDepNodeV1* n = NodeV1(i)) return n->rankCorr;
  return 0.0;
}

// Only one branch can apply, because NodeV2 and NodeV1 never both return a node for the same
// index.
void SetNodeCorrelation(int i, double value) {
  if (TDepNodeV2* n = NodeV2(i)) n->rankCorr = value;
  if (TDepNodeV1* n = NodeV1(i)) n->rankCorr = value;
}

int NodeVineLevel(int i) {
  if (const TDepNodeV2* n = NodeV2(i)) return n->vineLevel;
  if (const TDepNodeV1* n = NodeV1(i)) return n->vineLevel;
  return 0;
}

void SetNodeVineLevel(int i, int level) {
  if (TDepNodeV2* n = NodeV2(i)) n->vineLevel = static_cast<int16_t>(level);
  if (TDepNodeV1* n = NodeV1(i)) n->vineLevel = level;
}

float* NodeValuesV2(int i) {
  TDepNodeV2* n = NodeV2(i);
  return n ? n->values : nullptr;
}

int16_t* NodeValuesV1(int i) {
  TDepNodeV1* n = NodeV1(i);
  return n ? n->u.values : nullptr;
}

// ---- children -----------------------------------------------------------------

int ChildCapacity(int /*i*/) { return MaxChildren; }

// The new layout's int16 count is clamped to 0..MaxChildren so ChildAt cannot index past the
// array; the old layout's count is returned as stored.
int ChildCount(int i) {
  if (const TDepNodeV2* n = NodeV2(i)) return std::clamp<int>(n->childCount, 0, MaxChildren);
  if (const TDepNodeV1* n = NodeV1(i)) return n->childCount;
  return 0;
}

// k is 1-based; the entries are table indexes of the children.
int ChildAt(int i, int k) {
  if (k < 1 || k > ChildCount(i)) return 0;
  if (const TDepNodeV2* n = NodeV2(i)) return n->children[k - 1];
  if (const TDepNodeV1* n = NodeV1(i)) return n->u.children[k - 1];
  return 0;
}

namespace {

bool ListsChild(int parent, int child) {
  int n = ChildCount(parent);
  for (int k = 1; k <= n; ++k, ++TableScanSteps)
    if (ChildAt(parent, k) == child) return true;
  return false;
}

// New layout only. A full list or a child already listed leaves it unchanged, and the child's
// stored parent is not touched; AttachChildBounded sets that afterwards.
void AppendChild(int parent, int child) {
  TDepNodeV2* p = NodeV2(parent);
  if (!p) return;
  int n = ChildCount(parent);
  if (n >= MaxChildren || ListsChild(parent, child)) return;
  p->children[n] = static_cast<int16_t>(child);
  p->childCount = static_cast<int16_t>(n + 1);
}

}  // namespace

// Removes the first occurrence, shifts later children down and zeroes the freed slot, returning
// the child's former 1-based position or 0. For children [5,7,9], removing 7 leaves [5,9,0] and
// returns 2. The child's stored parent is left as it was.
int RemoveChild(int child, int parent) {
  int n = ChildCount(parent);
  for (int k = 1; k <= n; ++k) {
    if (ChildAt(parent, k) != child) continue;
    if (TDepNodeV2* p = NodeV2(parent)) {
      for (int j = k; j < n; ++j) p->children[j - 1] = p->children[j];
      p->children[n - 1] = 0;
      p->childCount = static_cast<int16_t>(n - 1);
    } else if (TDepNodeV1* v = NodeV1(parent)) {
      for (int j = k; j < n; ++j) v->u.children[j - 1] = v->u.children[j];
      v->u.children[n - 1] = 0;
      v->childCount = static_cast<uint8_t>(n - 1);
    }
    return k;
  }
  return 0;
}

// ---- links ----------------------------------------------------------------------

int StoredParentIndex(int i) {
  // Only the new layout stores a parent index; the old layout gives 0.
  const TDepNodeV2* n = NodeV2(i);
  return n ? n->parent : 0;
}

void SetStoredParentIndex(int i, int parent) {
  if (TDepNodeV2* n = NodeV2(i)) n->parent = static_cast<int16_t>(parent);
}

// Sources are tried in order: the stored parent when it is in range, where a self-reference means
// none; then the lowest-indexed node listing i as a child; then, in the old layout, the parent
// name, skipping "ROOT" and names starting with "VINE~" in any case. An out-of-range stored parent
// falls through to the child-list scan.
int ParentIndex(int i) {
  int count = NodeCount();
  if (i < 1 || i > count) return 0;
  if (Design2()) {
    int p = StoredParentIndex(i);
    if (p >= 1 && p <= count) return p == i ? 0 : p;
  }
  for (int j = 1; j <= count; ++j)
    if (j != i && ListsChild(j, i)) return j;
  if (!Design2()) {
    // The parent names are authoritative for models of the old design.
    std::string pn = NodeParentName(i);
    if (!pn.empty() && !SameName(pn, "ROOT") && !StartsWithVine(pn, true)) {
      for (int j = 1; j <= count; ++j)
        if (j != i && SameName(NodeVariableName(NodeAt(j)), pn)) return j;
    }
  }
  return 0;
}

// At most count steps are taken, so a parent cycle cannot loop forever; the walk also stops when
// it comes back to i.
int StructureRootOf(int i) {
  int count = NodeCount();
  if (i < 1 || i > count) return 0;
  int r = i;
  for (int steps = 0; steps < count; ++steps) {
    int p = ParentIndex(r);
    if (p == 0 || p == i) break;
    r = p;
  }
  return r;
}

// In the old layout an exact "VINE~" prefix marks a head, while a prefix that matches only when
// case is ignored counts only with withComposite.
bool IsStructureHead(int i, bool withComposite) {
  if (!NodeAt(i)) return false;
  if (Design2()) return ParentIndex(i) == 0 || (withComposite && IsCompositeType(i));
  std::string pn = NodeParentName(i);
  if (pn.empty() || SameName(pn, "ROOT") || StartsWithVine(pn, false)) return true;
  return withComposite && StartsWithVine(pn, true);
}

bool IsLinkedNode(int i) {
  if (!NodeAt(i)) return false;
  if (ChildCount(i) > 0 || ParentIndex(i) != 0) return true;
  if (!Design2()) {
    std::string pn = NodeParentName(i);
    return !pn.empty() && !SameName(pn, "ROOT");
  }
  return false;
}

// A root of 0 asks whether i is a free node, one with no parent and no children. Ancestors are
// followed for at most MaxChildren steps, and a longer chain gives false.
bool InStructure(int i, int root) {
  if (!NodeAt(i)) return false;
  if (root == 0) return ChildCount(i) == 0 && ParentIndex(i) == 0;
  if (i == root) return true;
  int x = i;
  for (int steps = 0; steps < MaxChildren; ++steps) {
    x = ParentIndex(x);
    if (x == 0) return false;
    if (x == root) return true;
  }
  return false;
}

// Falls back to the current root held in State, then, when fallback is set, to node 1.
int ResolveNode(const void* node, bool fallback) {
  if (int i = NodeIndexOf(node)) return i;
  if (int r = NodeIndexOf(State().currentRoot)) return r;
  if (fallback && NodeCount() >= 1) return 1;
  return 0;
}

bool IsTreeOrLatent(int i) {
  int t = NodeDepType(i);
  // NodeAt is checked as well because NodeDepType gives 0 for a missing node. The range tests here
  // and below depend on the order of the Dep* constants.
  return NodeAt(i) && (t == DepTree || t == DepLatentNode);
}
bool IsVineType(int i) {
  int t = NodeDepType(i);
  return NodeAt(i) && t >= DepCanonicalVine && t <= DepUserVine;
}
bool IsVineOrMatrixType(int i) {
  int t = NodeDepType(i);
  return NodeAt(i) && t >= DepCorrelationMatrix && t <= DepUserVine;
}
bool IsCompositeType(int i) { return NodeAt(i) && NodeDepType(i) == DepCompositeNode; }
bool IsLatentType(int i) { return NodeAt(i) && NodeDepType(i) == DepLatentNode; }
// A matrix or vine with children that is either top-level or sits directly under a composite node.
bool IsVineHeadWithChildren(int i) {
  if (ChildCount(i) == 0 || !IsVineOrMatrixType(i)) return false;
  int p = ParentIndex(i);
  return p == 0 || IsCompositeType(p);
}

// ---- attaching (TDepNodeV2 only) ------------------------------------------------

std::string FreeCompositeName(int from) {
  // Tries COMP_NODE<n> from max(from, 1) upward until no node, variable or formula has the name;
  // from 3 with COMP_NODE3 taken gives COMP_NODE4.
  for (int n = std::max(from, 1);; ++n) {
    std::string name = "COMP_NODE" + std::to_string(n);
    if (NodeIndexByName(name) == 0 && VariableIndexByName(name) == 0 &&
        FormulaIndexByName(name) == 0)
      return name;
  }
}

namespace {

// Creates a composite node standing for the vine headed by `vine` and
// returns its index (0 when the table is full).
int NewCompositeNode(int vine) {
  // Create_dep_node returns the new table index, which seeds the name search; the structure name
  // and copula are copied from the vine head.
  void* out = nullptr;
  int32_t size = 0;
  int k = Create_dep_node(nullptr, &out, &size);
  if (k <= 0) return 0;
  SetNodeVariableName(out, FreeCompositeName(k));
  SetNodeDepType(k, DepCompositeNode);
  SetNodeStructureName(out, NodeStructureName(NodeAt(vine)));
  SetNodeCopula(k, NodeCopula(vine));
  return k;
}

// Moves child under parent, detaching it from any former parent first.
void Relink(int parent, int child) {
  // The stored parent is cleared first because AttachChildBounded refuses a child that already has
  // another parent.
  int old = ParentIndex(child);
  if (old) RemoveChild(child, old);
  SetStoredParentIndex(child, 0);
  AttachChild(parent, child);
}

// The composite node above a vine head (created when missing); 0 on failure.
// A member of a vine or matrix gets none: moving it would tear its structure
// apart. A new composite node takes the head's place below a tree node.
int CompositeAbove(int vine) {
  int p = ParentIndex(vine);
  if (p && IsCompositeType(p)) return p;
  if (p && !IsTreeOrLatent(p)) return 0;
  int k = NewCompositeNode(vine);
  if (k == 0) return 0;
  // Order matters: the vine is detached and its stored parent cleared so the attach to k passes
  // the parent check, then k takes the vine's place under the former tree node.
  if (p) RemoveChild(vine, p);
  SetStoredParentIndex(vine, 0);
  AttachChild(k, vine);
  if (p) AttachChild(p, k);
  return k;
}

// Declared ahead so that AttachChild can forward to it before its definition.
void AttachChildBounded(int x, int c, int depth);

}  // namespace

void AttachChild(int parent, int child) { AttachChildBounded(parent, child, 0); }

namespace {

void AttachChildBounded(int x, int c, int depth) {
  // The depth cap of 8 bounds the recursion through composite nodes; in the old layout nothing is
  // attached.
  if (!Design2() || depth > 8) return;
  if (!NodeAt(x) || !NodeAt(c) || x == c) return;
  int cp = ParentIndex(c);
  // A vine that already hangs under a composite node is attached through
  // that composite node (step 1 below reuses it).
  bool viaComposite = IsTreeOrLatent(x) && IsVineType(c) && IsCompositeType(cp);
  // A child already under another parent is refused, unless it is a vine reached through its
  // composite node.
  if (cp != 0 && cp != x && !viaComposite) return;
  // A full child list is refused unless the child is already in it.
  if (ChildCount(x) >= MaxChildren && !ListsChild(x, c)) return;
  // A node never goes below its own descendants (nor does the composite
  // node above it): that would close a loop. Linking it again to the
  // composite node it hangs from is no move (a matrix below a tree node
  // keeps its link when the child lists are rebuilt).
  int count = NodeCount();
  // Walks x's ancestors for at most count + 1 steps.
  for (int a = x, steps = 0; a != 0 && steps <= count; a = ParentIndex(a), ++steps)
    if (a == c || (cp != 0 && cp != x && a == cp && IsCompositeType(cp))) return;

  if (IsTreeOrLatent(x) && IsVineType(c)) {
    // 1. a vine below a tree node hangs under a composite node.
    int k = CompositeAbove(c);
    if (k == 0 || k == x) return;
    // CompositeAbove has already put k in the vine's place under x; the recursive call then links
    // k to x, and a repeated entry is ignored by AppendChild.
    if (cp == x) {
      RemoveChild(c, x);
    }
    AttachChildBounded(x, k, depth + 1);
    return;
  }
  if (IsVineType(x) && IsTreeOrLatent(c)) {
    // 2. a tree node below a vine hangs under the vine's composite node.
    int xp = ParentIndex(x);
    if (xp && IsCompositeType(xp)) {
      if (cp == x) RemoveChild(c, x), SetStoredParentIndex(c, 0);
      AttachChildBounded(xp, c, depth + 1);
      return;
    }
    int k = CompositeAbove(x);
    if (k == 0) return;
    if (cp == x) RemoveChild(c, x), SetStoredParentIndex(c, 0);
    AttachChildBounded(k, c, depth + 1);
    return;
  }
  // Two vine or matrix heads are joined by hanging c's composite node under x's; if both already
  // share one composite node, nothing is done.
  if (IsVineHeadWithChildren(x) && IsVineHeadWithChildren(c)) {
    // 3. two vine or matrix heads are joined through their composite nodes.
    int kx = CompositeAbove(x);
    int kc = CompositeAbove(c);
    if (kx == 0 || kc == 0 || kx == kc) return;
    Relink(kx, kc);
    return;
  }
  // 4. a plain link.
  AppendChild(x, c);
  // The stored parent is set only if the append took effect, so a full list leaves the child
  // unlinked.
  if (ListsChild(x, c)) SetStoredParentIndex(c, x);
}

}  // namespace

// ---- the old design's int16 correlation codes ---------------------------------------

bool V1MatrixMode() { return State().v1MatrixMode; }
// This shared flag changes how EncodeCorrV1 and DecodeCorrV1 treat the end values and codes -1 and
// -2.
void SetV1MatrixMode(bool on) { State().v1MatrixMode = on; }

// NaN gives 0. Other values are clamped to [-1, 1], scaled by 32000 and rounded under the current
// rounding mode, so 0.5 gives 16000. In matrix mode 1.0 gives 31999, and -0.00005, which rounds to
// -2, gives 0, matching the decoder's reading of -1 and -2.
int16_t EncodeCorrV1(double value) {
  if (std::isnan(value)) return 0;
  double scaled = std::nearbyint(std::clamp(value, -1.0, 1.0) * 32000.0);
  auto code = static_cast<int16_t>(scaled);
  if (State().v1MatrixMode) {
    // +1 and -1 are kept just inside the open interval (the documented 32001
    // for -1 would read back as +1.00003).
    if (code == 32000) return 31999;
    if (code == -32000) return -31999;
    if (code == -1 || code == -2) return 0;
  }
  return code;
}

double DecodeCorrV1(int16_t code) {
  if (State().v1MatrixMode && (code == -1 || code == -2)) return 0.0;
  if (code == 32001) return -31999.0 / 32000.0;  // written by the old program for -1
  return std::clamp(code / 32000.0, -1.0, 1.0);
}

}  // namespace tesmira
