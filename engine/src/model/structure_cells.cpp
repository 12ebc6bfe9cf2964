#include "model/structure_cells.h"

#include <algorithm>

#include "model/node_references.h"
#include "model/store.h"
#include "tesmira/records.h"

namespace tesmira {

int LinkedNodesInStructure(int root) {
  if (!NodeAt(root)) return 0;
  int n = 0;
  const int count = NodeCount();
  for (int i = 1; i <= count; ++i)
    if (InStructure(i, root) && IsLinkedNode(i)) ++n;
  return n;
}

std::vector<int> NodesByPosition(int root, int n) {
  std::vector<int> nodes(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
  if (!NodeAt(root) || n < 1) return nodes;
  const int k = ChildCount(root);
  int chain = root;  // the node c-1 steps down the chain of first children
  for (int c = 1; c <= n; ++c) {
    if (c > 1 && chain != 0) {
      chain = ChildAt(chain, 1);
      if (!NodeAt(chain)) chain = 0;
    }
    nodes[c] = c == 1 ? root : (k >= c - 1 ? ChildAt(root, c - 1) : chain);
    if (!NodeAt(nodes[c])) nodes[c] = 0;  // a corrupt child index is no node
  }
  return nodes;
}

std::vector<int> MatrixPositions(int root) {
  const int count = NodeCount();
  std::vector<int> pos(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) pos[i] = i;
  std::vector<bool> seen(static_cast<std::size_t>(count) + 1, false);
  int x = root;
  for (int step = 0; step < count && NodeAt(x) && !seen[x]; ++step) {
    seen[x] = true;  // a chain that loops back ends here
    pos[x] = step + 1;
    x = ChildAt(x, 1);
  }
  return pos;
}

bool MatrixCellAt(int a, int pa, int b, int pb, int& holder, int& slot) {
  holder = slot = 0;
  if (!NodeAt(a) || !NodeAt(b)) return false;
  return MatrixCellPlace(a, pa, b, pb, TableNumbering(), holder, slot);
}

double ReadSlot(int i, int s) {
  if (s < 1 || s > TopSlot) return CorrUnavailable;
  if (const float* v = NodeValuesV2(i)) return v[s - 1];
  if (const int16_t* v = NodeValuesV1(i)) return DecodeCorrV1(v[s - 1]);
  return CorrUnavailable;
}

bool WriteSlot(int i, int s, double x) {
  if (s < 1 || s > TopSlot) return false;
  if (float* v = NodeValuesV2(i)) {
    // The stored single is compared with x itself: a value that a single
    // cannot hold exactly always counts as a change.
    if (static_cast<double>(v[s - 1]) == x) return false;
    v[s - 1] = static_cast<float>(x);
    return true;
  }
  if (int16_t* v = NodeValuesV1(i)) {
    const int16_t code = EncodeCorrV1(x);
    if (v[s - 1] == code) return false;
    v[s - 1] = code;
    return true;
  }
  return false;
}

double ReadRawSlot(int i, int s) {
  if (s < 1 || s > TopSlot) return 0.0;
  if (const float* v = NodeValuesV2(i)) return v[s - 1];
  if (const int16_t* v = NodeValuesV1(i)) return v[s - 1];
  return 0.0;
}

void WriteRawSlot(int i, int s, double raw) {
  if (s < 1 || s > TopSlot) return;
  if (float* v = NodeValuesV2(i)) v[s - 1] = static_cast<float>(raw);
  if (int16_t* v = NodeValuesV1(i)) v[s - 1] = static_cast<int16_t>(raw);
}

// ---- values kept by pair --------------------------------------------------------------

namespace {

// A structure's members by position, or empty when a position is empty.
std::vector<int> Members(int root) {
  std::vector<int> nodes = NodesByPosition(root, LinkedNodesInStructure(root));
  for (std::size_t c = 1; c < nodes.size(); ++c)
    if (nodes[c] == 0) return {};
  return nodes;
}

// The pair of positions a and b given the positions in `given`.
std::vector<const void*> PairKey(const std::vector<int>& nodes, int a, int b,
                                 const std::vector<int>& given) {
  std::vector<const void*> key{NodeAt(nodes[a]), NodeAt(nodes[b])};
  std::sort(key.begin(), key.end());
  std::vector<const void*> rest;
  for (int g : given) rest.push_back(NodeAt(nodes[g]));
  std::sort(rest.begin(), rest.end());
  key.insert(key.end(), rest.begin(), rest.end());
  return key;
}

// Every pair of a vine: (position, level) and the pair of positions it holds.
template <typename F>
void ForEachVinePair(int type, int n, F f) {
  for (int p = 1; p <= n; ++p) {
    const int levels = type == DepDVine ? n - p : p - 1;
    for (int level = 1; level <= levels; ++level) {
      std::vector<int> given;
      if (type == DepDVine) {
        for (int g = p + 1; g < p + level; ++g) given.push_back(g);
        f(p, level, p, p + level, given);
      } else {
        for (int g = 1; g < level; ++g) given.push_back(g);
        f(p, level, level, p, given);
      }
    }
  }
}

// Every cell of a matrix: the two positions and the cell's address.
template <typename F>
void ForEachMatrixCell(int root, const std::vector<int>& nodes, F f) {
  const std::vector<int> pos = MatrixPositions(root);
  const int n = static_cast<int>(nodes.size()) - 1;
  for (int a = 1; a <= n; ++a)
    for (int b = a + 1; b <= n; ++b) {
      int holder = 0, slot = 0;
      if (MatrixCellAt(nodes[a], pos[nodes[a]], nodes[b], pos[nodes[b]], holder, slot))
        f(a, b, holder, slot);
    }
}

int VineSlotOf(int node, int level) { return level + 2 * ChildCount(node); }

}  // namespace

int StructureHeadOf(int i) {
  int head = i;
  const int count = NodeCount();
  for (int step = 0; step <= count; ++step) {
    const int p = ParentIndex(head);
    if (p == 0 || IsCompositeType(p)) break;
    // A matrix hangs below a tree node without a composite node between
    // them: its head is the node below the tree's.
    if (IsVineOrMatrixType(head) && IsTreeOrLatent(p)) break;
    head = p;
  }
  return head;
}

bool IsMatrixHead(int i) {
  return NodeDepType(i) == DepCorrelationMatrix && ChildCount(i) > 0 && StructureHeadOf(i) == i;
}

TStructureValues TakeStructureValues(int i) {
  TStructureValues kept;
  const int root = StructureHeadOf(i);
  const int type = NodeDepType(root);
  if (type < DepCorrelationMatrix || type > DepDVine || ChildCount(root) == 0) return kept;
  const std::vector<int> nodes = Members(root);
  if (nodes.size() < 3) return kept;
  kept.type = type;
  if (type == DepCorrelationMatrix) {
    ForEachMatrixCell(root, nodes, [&](int a, int b, int holder, int slot) {
      kept.values.push_back({PairKey(nodes, a, b, {}), ReadSlot(holder, slot)});
    });
  } else {
    ForEachVinePair(type, static_cast<int>(nodes.size()) - 1,
                    [&](int p, int level, int a, int b, const std::vector<int>& given) {
                      kept.values.push_back({PairKey(nodes, a, b, given),
                                             ReadSlot(nodes[p], VineSlotOf(nodes[p], level))});
                    });
  }
  return kept;
}

void PutStructureValues(const TStructureValues& kept, int root) {
  if (kept.type == 0 || !NodeAt(root) || NodeDepType(root) != kept.type) return;
  const std::vector<int> nodes = Members(root);
  if (nodes.size() < 2) return;
  auto valueOf = [&](const std::vector<const void*>& key) {
    for (const TStructureValues::TPairValue& v : kept.values)
      if (v.pair == key) return v.value;
    return static_cast<double>(CorrNotSet);
  };
  const int n = static_cast<int>(nodes.size()) - 1;
  // Every slot after the child lists starts empty, so that no value stays
  // behind at an address another pair takes later: not set in a matrix, 0
  // beyond a vine's levels (as a new vine has them).
  const double empty = kept.type == DepCorrelationMatrix ? CorrNotSet : 0.0;
  for (int c = 1; c <= n; ++c)
    for (int s = 2 * ChildCount(nodes[c]) + 1; s <= TopSlot; ++s) WriteSlot(nodes[c], s, empty);
  if (kept.type == DepCorrelationMatrix) {
    ForEachMatrixCell(root, nodes, [&](int a, int b, int holder, int slot) {
      WriteSlot(holder, slot, valueOf(PairKey(nodes, a, b, {})));
    });
    return;
  }
  ForEachVinePair(kept.type, n, [&](int p, int level, int a, int b, const std::vector<int>& given) {
    const double x = valueOf(PairKey(nodes, a, b, given));
    WriteSlot(nodes[p], VineSlotOf(nodes[p], level), x);
    // The first tree's value is also the node's correlation with its parent.
    if (level == 1) SetNodeCorrelation(nodes[p], x);
  });
}

}  // namespace tesmira
