#include "model/node_references.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "model/store.h"
#include "model/structure_cells.h"
#include "tesmira/model.h"
#include "tesmira/records.h"

namespace tesmira {
namespace {

constexpr int kSlots = CorrValueSlots;
// The code of a value not set in an old-layout matrix node.
constexpr int16_t kNotSetV1 = -1;

// A node record of the current layout, the store's own or a copy.
class Record {
 public:
  explicit Record(void* p)
      : v2_(Design2() ? static_cast<TDepNodeV2*>(p) : nullptr),
        v1_(Design2() ? nullptr : static_cast<TDepNodeV1*>(p)) {}
  int Count() const {
    if (v2_) return std::clamp<int>(v2_->childCount, 0, MaxChildren);
    return v1_ ? int{v1_->childCount} : 0;
  }
  int Child(int k) const {  // 1-based
    if (k < 1 || k > Count()) return 0;
    return v2_ ? int{v2_->children[k - 1]} : v1_->u.children[k - 1];
  }
  std::vector<int> Children() const {
    std::vector<int> list;
    for (int k = 1; k <= Count(); ++k) list.push_back(Child(k));
    return list;
  }
  int Parent() const { return v2_ ? int{v2_->parent} : 0; }
  void SetParent(int p) {
    if (v2_) v2_->parent = static_cast<int16_t>(p);
  }
  // Replaces the child list by one no longer than it; the values after the
  // list move with its end, so that every value keeps its place relative to
  // the list (slots are counted after twice the number of children).
  void SetChildren(const std::vector<int>& list) {
    const int before = Count();
    const int after = std::min<int>(static_cast<int>(list.size()), before);
    const int shift = 2 * (before - after);
    if (v2_) {
      if (shift > 0) {
        std::memmove(v2_->values + 2 * after, v2_->values + 2 * before,
                     sizeof(float) * static_cast<std::size_t>(kSlots - 2 * before));
        std::fill(v2_->values + kSlots - shift, v2_->values + kSlots, float{CorrNotSet});
      }
      for (int k = 0; k < MaxChildren; ++k)
        v2_->children[k] = static_cast<int16_t>(k < after ? list[static_cast<std::size_t>(k)] : 0);
      v2_->childCount = static_cast<int16_t>(after);
    } else if (v1_) {
      if (shift > 0) {
        std::memmove(v1_->u.values + 2 * after, v1_->u.values + 2 * before,
                     sizeof(int16_t) * static_cast<std::size_t>(kSlots - 2 * before));
        std::fill(v1_->u.values + kSlots - shift, v1_->u.values + kSlots, int16_t{0});
      }
      for (int k = 0; k < after; ++k) v1_->u.children[k] = list[static_cast<std::size_t>(k)];
      v1_->childCount = static_cast<uint8_t>(after);
    }
  }
  // Raw value of slot s (1..512): the single, or the old layout's code.
  float Value(int s) const { return v2_ ? v2_->values[s - 1] : float(v1_->u.values[s - 1]); }
  void SetValue(int s, float raw) {
    if (v2_) v2_->values[s - 1] = raw;
    if (v1_) v1_->u.values[s - 1] = static_cast<int16_t>(raw);
  }
  void ClearValuesAfterChildren() {
    for (int s = 2 * Count() + 1; s <= kSlots; ++s)
      SetValue(s, v2_ ? float{CorrNotSet} : kNotSetV1);
  }

 private:
  TDepNodeV2* v2_;
  TDepNodeV1* v1_;
};

// One numbering of a matrix's nodes with the records that hold its cells.
struct CellSide {
  MatrixNumbering numbering;
  std::function<int(int)> firstChild;  // table index of a node's first child, 0 none
  std::function<Record(int)> record;   // the record of a table index
};

// A numbering of the store's nodes, whose records and links the store holds.
CellSide StoreSide(MatrixNumbering numbering) {
  return {std::move(numbering), [](int i) { return ChildAt(i, 1); },
          [](int i) { return Record(NodeAt(i)); }};
}

std::vector<int> Positions(int root, const std::vector<int>& members, const CellSide& side) {
  std::vector<int> pos;
  for (int m : members) pos.push_back(side.numbering.number(m));
  int x = root;
  for (int step = 0; x != 0 && step <= static_cast<int>(members.size()); ++step) {
    auto it = std::find(members.begin(), members.end(), x);
    if (it == members.end()) break;
    pos[static_cast<std::size_t>(it - members.begin())] = step + 1;
    x = side.firstChild(x);
  }
  return pos;
}

// Moves the cells of the matrix headed by root, members being its nodes,
// from their places under one numbering to those under another; returns
// the number of cells that have no place under the other numbering.
int MoveMatrixCells(int root, const std::vector<int>& members, const CellSide& from,
                    const CellSide& to) {
  const std::vector<int> pf = Positions(root, members, from), pt = Positions(root, members, to);
  struct Move {
    int holder, slot;
    float raw;
  };
  std::vector<Move> moves;
  bool moved = false;
  int lost = 0;
  for (std::size_t i = 0; i < members.size(); ++i)
    for (std::size_t j = i + 1; j < members.size(); ++j) {
      int hf = 0, sf = 0, ht = 0, st = 0;
      const bool fromOk =
          MatrixCellPlace(members[i], pf[i], members[j], pf[j], from.numbering, hf, sf);
      const bool toOk = MatrixCellPlace(members[i], pt[i], members[j], pt[j], to.numbering, ht, st);
      if (fromOk != toOk || hf != ht || sf != st) moved = true;
      if (fromOk && toOk) moves.push_back({ht, st, from.record(hf).Value(sf)});
      if (fromOk && !toOk) ++lost;
    }
  if (!moved) return 0;
  for (int m : members) to.record(m).ClearValuesAfterChildren();
  for (const Move& m : moves) to.record(m.holder).SetValue(m.slot, m.raw);
  return lost;
}

// Whether the references of a block's nodes, read through placeOf (a
// reference to a place, 0 when it names none), give parents and child lists
// that agree.
bool LinksAgree(const std::vector<int>& parent, const std::vector<std::vector<int>>& children,
                const std::function<int(int)>& placeOf) {
  const int n = static_cast<int>(parent.size()) - 1;
  auto lists = [&](int p, int k) {
    for (int c : children[static_cast<std::size_t>(p)])
      if (placeOf(c) == k) return true;
    return false;
  };
  for (int k = 1; k <= n; ++k) {
    for (int c : children[static_cast<std::size_t>(k)]) {
      const int o = placeOf(c);
      if (o < 1 || o > n || o == k || placeOf(parent[static_cast<std::size_t>(o)]) != k)
        return false;
    }
    if (parent[static_cast<std::size_t>(k)] == 0) continue;
    const int p = placeOf(parent[static_cast<std::size_t>(k)]);
    if (p < 1 || p > n || p == k || !lists(p, k)) return false;
  }
  return true;
}

}  // namespace

const MatrixNumbering& TableNumbering() {
  static const MatrixNumbering table{[](int i) { return i; },
                                     [](int n) { return NodeAt(n) ? n : 0; },
                                     [](int i) { return ChildCount(i); }};
  return table;
}

bool MatrixCellPlace(int a, int pa, int b, int pb, const MatrixNumbering& numbering, int& holder,
                     int& slot) {
  holder = slot = 0;
  if (a == b || pa == pb) return false;  // two nodes claiming one place: no cell
  const int low = pa < pb ? a : b;
  const int high = std::max(pa, pb);
  if (high <= kSlots) {
    holder = low;
    slot = high + 2 * numbering.childCount(low);
  } else {
    holder = numbering.nodeOf(high - kSlots);
    if (holder == 0) return false;
    slot = numbering.number(low) + 2 * numbering.childCount(holder);
  }
  if (numbering.number(holder) > MaxNodes || slot < 1 || slot > kSlots) {
    holder = slot = 0;
    return false;
  }
  return true;
}

namespace {

// The block's records for nodes in the order `written`; lost counts the
// matrix cells that this order leaves without an address.
std::vector<std::vector<unsigned char>> RecordsInOrder(const std::vector<int>& written, int& lost) {
  lost = 0;
  const int count = NodeCount();
  const auto size = static_cast<std::size_t>(DepNodeSize());
  std::vector<int> place(static_cast<std::size_t>(count) + 1, 0);
  for (std::size_t k = 0; k < written.size(); ++k)
    if (NodeAt(written[k])) place[static_cast<std::size_t>(written[k])] = static_cast<int>(k) + 1;
  auto placeOf = [&](int i) {
    return i >= 1 && i <= count ? place[static_cast<std::size_t>(i)] : 0;
  };
  std::vector<std::vector<unsigned char>> records(written.size());
  for (std::size_t k = 0; k < written.size(); ++k) {
    const int i = written[k];
    if (!NodeAt(i)) continue;
    const auto* bytes = static_cast<const unsigned char*>(NodeAt(i));
    records[k].assign(bytes, bytes + size);
    Record r(records[k].data());
    r.SetParent(placeOf(ParentIndex(i)));
    std::vector<int> children;
    for (int c : Record(NodeAt(i)).Children())
      if (placeOf(c) > 0) children.push_back(placeOf(c));
    r.SetChildren(children);
  }
  auto copyOf = [&](int i) {
    return Record(records[static_cast<std::size_t>(placeOf(i) - 1)].data());
  };
  const CellSide store = StoreSide(TableNumbering());
  const CellSide block{{placeOf,
                        [&](int n) {
                          return n >= 1 && n <= static_cast<int>(written.size())
                                     ? written[static_cast<std::size_t>(n - 1)]
                                     : 0;
                        },
                        [&](int i) { return copyOf(i).Count(); }},
                       [&](int i) {
                         const int c = copyOf(i).Child(1);
                         return c >= 1 && c <= static_cast<int>(written.size())
                                    ? written[static_cast<std::size_t>(c - 1)]
                                    : 0;
                       },
                       copyOf};
  for (int root : written) {
    if (!IsMatrixHead(root)) continue;
    std::vector<int> members;
    for (int j : written)
      if (InStructure(j, root)) members.push_back(j);
    lost += MoveMatrixCells(root, members, store, block);
  }
  return records;
}

// The matrices' members off their chains of first children whose place in
// the block order `written` is one of their chain's places.
std::vector<int> MembersOnTheirChainsPlaces(const std::vector<int>& written) {
  std::vector<int> clashing;
  for (int root : written) {
    if (!IsMatrixHead(root)) continue;
    std::vector<int> chain;
    for (int x = root; x != 0 && chain.size() <= written.size(); x = ChildAt(x, 1)) {
      if (std::find(written.begin(), written.end(), x) == written.end() ||
          std::find(chain.begin(), chain.end(), x) != chain.end())
        break;
      chain.push_back(x);
    }
    for (std::size_t k = 0; k < written.size() && k < chain.size(); ++k) {
      const int i = written[k];
      if (InStructure(i, root) && std::find(chain.begin(), chain.end(), i) == chain.end())
        clashing.push_back(i);
    }
  }
  return clashing;
}

}  // namespace

std::vector<std::vector<unsigned char>> NodeRecordsForBlock(std::vector<int>& written) {
  int lost = 0;
  std::vector<std::vector<unsigned char>> records = RecordsInOrder(written, lost);
  if (lost == 0) return records;
  // A matrix cell of a node off the chain of first children is addressed
  // by the node's number, which must lie past the chain. First the least
  // change: such a member that takes a place of its matrix's chain goes to
  // the end of the block, so that the structures keep their order when the
  // model is opened again.
  std::vector<int> moved = written;
  for (std::size_t round = 0; round < written.size(); ++round) {
    const std::vector<int> clashing = MembersOnTheirChainsPlaces(moved);
    if (clashing.empty()) break;
    for (int i : clashing) {
      std::erase(moved, i);
      moved.push_back(i);
    }
  }
  if (moved != written) {
    std::vector<std::vector<unsigned char>> again = RecordsInOrder(moved, lost);
    if (lost == 0) {
      written = std::move(moved);
      return again;
    }
  }
  // Otherwise the chains of the matrices go first.
  std::vector<int> chains, rest;
  for (int root : written) {
    if (!IsMatrixHead(root)) continue;
    for (int x = root, steps = 0; x != 0 && steps <= NodeCount(); x = ChildAt(x, 1), ++steps) {
      if (std::find(written.begin(), written.end(), x) == written.end()) break;
      if (std::find(chains.begin(), chains.end(), x) == chains.end()) chains.push_back(x);
    }
  }
  for (int i : written)
    if (std::find(chains.begin(), chains.end(), i) == chains.end()) rest.push_back(i);
  chains.insert(chains.end(), rest.begin(), rest.end());
  written = chains;
  return RecordsInOrder(written, lost);
}

namespace {

// Takes the nodes of the structure below `top` (top included) out of it: each
// becomes a free node of the tree type, and the node above `top` forgets it.
void FreeSubtree(int top) {
  std::vector<int> nodes{top};
  for (std::size_t k = 0; k < nodes.size() && nodes.size() <= static_cast<std::size_t>(NodeCount());
       ++k)
    for (int c : Record(NodeAt(nodes[k])).Children())
      if (NodeAt(c)) nodes.push_back(c);
  if (const int p = ParentIndex(top); p != 0) {
    Record above(NodeAt(p));
    std::vector<int> list = above.Children();
    std::erase(list, top);
    above.SetChildren(list);
  }
  for (int i : nodes) {
    Record r(NodeAt(i));
    r.SetParent(0);
    r.SetChildren({});
    r.ClearValuesAfterChildren();
    SetNodeDepType(i, DepTree);
  }
}

// A vine that lost a member to a node not created (a name the model holds)
// no longer means what its values say: its levels are conditioned on that
// member. Nor do the parts of a matrix or vine cut off below such a member.
// Their nodes are left free, so that none of the values reaches a variable
// the user did not give it. A matrix that keeps its head keeps its other
// cells. lostTypes[k] is the structure type of the block's k-th node when it
// was not created; placeOf turns a reference into a place.
void FreeBrokenStructures(const std::vector<int>& at, const std::vector<int>& parent,
                          const std::vector<std::vector<int>>& children,
                          const std::vector<int>& lostTypes,
                          const std::function<int(int)>& placeOf) {
  const int n = static_cast<int>(at.size()) - 1;
  // The structure type of the node a reference names when that node was not
  // created; DepTree otherwise.
  auto lost = [&](int ref) {
    const int k = placeOf(ref);
    if (k < 1 || k > n || at[static_cast<std::size_t>(k)] != 0 ||
        k >= static_cast<int>(lostTypes.size()))
      return static_cast<int>(DepTree);
    return lostTypes[static_cast<std::size_t>(k)];
  };
  auto broken = [](int type) { return type >= DepCorrelationMatrix && type <= DepUserVine; };
  std::vector<int> tops;
  for (int k = 1; k <= n; ++k) {
    const int i = at[static_cast<std::size_t>(k)];
    if (i < 1 || i > NodeCount()) continue;
    if (broken(lost(parent[static_cast<std::size_t>(k)]))) tops.push_back(i);
    if (!IsVineType(i)) continue;
    for (int c : children[static_cast<std::size_t>(k)])
      if (broken(lost(c))) {
        int top = i;
        for (int steps = 0; steps <= NodeCount(); ++steps) {
          const int p = ParentIndex(top);
          if (p == 0 || !IsVineOrMatrixType(p)) break;
          top = p;
        }
        tops.push_back(top);
      }
  }
  for (int top : tops)
    if (ParentIndex(top) != 0 || ChildCount(top) != 0) FreeSubtree(top);
}

}  // namespace

namespace {

// A matrix of the block that lost a member of its chain of first children
// (a node not created) has a new chain, whose places a member after it may
// take by its table index, which its cell then loses: such a matrix's chain
// goes to the front of the table. The matrices the store held before keep
// their cells by pair; the block's are placed after this. at and place
// (block place <-> table index) follow the nodes.
void SeparateBlockMatrices(std::vector<int>& at, std::vector<int>& place) {
  if (!Design2()) return;
  const int n = static_cast<int>(at.size()) - 1;
  const int count = NodeCount();
  std::vector<const void*> nodes(at.size(), nullptr), clashing;
  for (int k = 1; k <= n; ++k) {
    const int i = at[static_cast<std::size_t>(k)];
    if (i < 1 || i > count) continue;
    nodes[static_cast<std::size_t>(k)] = NodeAt(i);
    if (IsMatrixHead(i) && MatrixPlacesClash(i)) clashing.push_back(NodeAt(i));
  }
  if (clashing.empty()) return;
  std::vector<std::pair<const void*, TStructureValues>> earlier;
  for (int r = 1; r <= count; ++r)
    if (IsMatrixHead(r) && std::find(nodes.begin(), nodes.end(), NodeAt(r)) == nodes.end())
      earlier.emplace_back(NodeAt(r), TakeStructureValues(r));
  for (const void* root : clashing) MoveMatrixChainToFront(NodeIndexOf(root));
  std::fill(place.begin(), place.end(), 0);
  for (int k = 1; k <= n; ++k) {
    const int i =
        nodes[static_cast<std::size_t>(k)] ? NodeIndexOf(nodes[static_cast<std::size_t>(k)]) : 0;
    at[static_cast<std::size_t>(k)] = i;
    if (i >= 1 && i <= count) place[static_cast<std::size_t>(i)] = k;
  }
  for (const auto& [root, values] : earlier) PutStructureValues(values, NodeIndexOf(root));
}

}  // namespace

void ResolveBlockNodeReferences(const std::vector<int>& blockAt,
                                const std::vector<int>& lostTypes) {
  std::vector<int> at = blockAt;  // follows the nodes when a matrix's chain moves
  const int n = static_cast<int>(at.size()) - 1;
  if (n < 1) return;
  const int count = NodeCount();
  std::vector<int> parent(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::vector<int>> children(static_cast<std::size_t>(n) + 1);
  bool all = true;
  for (int k = 1; k <= n; ++k) {
    const int i = at[static_cast<std::size_t>(k)];
    if (i < 1 || i > count) {
      all = false;
      continue;
    }
    Record r(NodeAt(i));
    parent[static_cast<std::size_t>(k)] = r.Parent();
    children[static_cast<std::size_t>(k)] = r.Children();
  }
  std::function<int(int)> placeOf = [n](int ref) { return ref >= 1 && ref <= n ? ref : 0; };
  if (Design2() && all && !LinksAgree(parent, children, placeOf)) {
    // References by the writer's table indexes: the nodes that take part in
    // a structure, in block order, are those indexes in rising order.
    std::vector<int> linked, refs;
    for (int k = 1; k <= n; ++k) {
      const auto& list = children[static_cast<std::size_t>(k)];
      if (parent[static_cast<std::size_t>(k)] != 0 || !list.empty()) linked.push_back(k);
      if (parent[static_cast<std::size_t>(k)] != 0)
        refs.push_back(parent[static_cast<std::size_t>(k)]);
      refs.insert(refs.end(), list.begin(), list.end());
    }
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    if (refs.size() == linked.size() && !refs.empty() && refs.front() > 0) {
      std::function<int(int)> byOrder = [refs, linked](int ref) {
        auto it = std::lower_bound(refs.begin(), refs.end(), ref);
        return it != refs.end() && *it == ref ? linked[static_cast<std::size_t>(it - refs.begin())]
                                              : 0;
      };
      if (LinksAgree(parent, children, byOrder)) placeOf = std::move(byOrder);
    }
  }
  auto indexOf = [&](int ref) {
    const int k = placeOf(ref);
    return k > 0 ? at[static_cast<std::size_t>(k)] : 0;
  };
  // The records as the block has them: matrix cells are read by the block's
  // chains and child counts, which a node not created shortens.
  const auto size = static_cast<std::size_t>(DepNodeSize());
  std::vector<std::vector<unsigned char>> original(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) {
    const int i = at[static_cast<std::size_t>(k)];
    if (i < 1 || i > count) continue;
    const auto* bytes = static_cast<const unsigned char*>(NodeAt(i));
    original[static_cast<std::size_t>(k)].assign(bytes, bytes + size);
  }
  std::vector<int> place(static_cast<std::size_t>(count) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    const int i = at[static_cast<std::size_t>(k)];
    if (i < 1 || i > count) continue;
    place[static_cast<std::size_t>(i)] = k;
    Record r(NodeAt(i));
    r.SetParent(indexOf(parent[static_cast<std::size_t>(k)]));
    std::vector<int> list;
    for (int c : children[static_cast<std::size_t>(k)])
      if (indexOf(c) > 0) list.push_back(indexOf(c));
    r.SetChildren(list);
  }
  FreeBrokenStructures(at, parent, children, lostTypes, placeOf);
  SeparateBlockMatrices(at, place);
  // Matrix cells were placed by the block's numbers, chains and child counts.
  auto placeIn = [&](int i) {
    return i >= 1 && i <= count ? place[static_cast<std::size_t>(i)] : 0;
  };
  auto blockChildren = [&](int i) -> const std::vector<int>& {
    return children[static_cast<std::size_t>(placeIn(i))];
  };
  const CellSide block{
      {placeIn, [&](int k) { return k >= 1 && k <= n ? at[static_cast<std::size_t>(k)] : 0; },
       [&](int i) { return static_cast<int>(blockChildren(i).size()); }},
      [&](int i) { return blockChildren(i).empty() ? 0 : indexOf(blockChildren(i).front()); },
      [&](int i) { return Record(original[static_cast<std::size_t>(placeIn(i))].data()); }};
  const CellSide store = StoreSide(TableNumbering());
  for (int k = 1; k <= n; ++k) {
    const int root = at[static_cast<std::size_t>(k)];
    if (root < 1 || root > count || !IsMatrixHead(root)) continue;
    std::vector<int> members;
    for (int j = 1; j <= n; ++j) {
      const int i = at[static_cast<std::size_t>(j)];
      if (i >= 1 && i <= count && InStructure(i, root)) members.push_back(i);
    }
    MoveMatrixCells(root, members, block, store);
  }
}

std::vector<void*> MatricesWithout(int i) {
  std::vector<void*> roots;
  for (int r = 1; r <= NodeCount(); ++r)
    if (IsMatrixHead(r) && !InStructure(i, r)) roots.push_back(NodeAt(r));
  return roots;
}

void RenumberMatrixCells(const std::vector<void*>& roots, int removed) {
  const CellSide before = StoreSide({[removed](int i) { return i >= removed ? i + 1 : i; },
                                     [removed](int n) {
                                       const int i = n > removed ? n - 1 : n == removed ? 0 : n;
                                       return NodeAt(i) ? i : 0;
                                     },
                                     [](int i) { return ChildCount(i); }});
  const CellSide after = StoreSide(TableNumbering());
  for (void* node : roots) {
    const int root = NodeIndexOf(node);
    if (root == 0 || !IsMatrixHead(root)) continue;
    std::vector<int> members;
    for (int j = 1; j <= NodeCount(); ++j)
      if (InStructure(j, root)) members.push_back(j);
    MoveMatrixCells(root, members, before, after);
  }
}

}  // namespace tesmira
