// Exported operations on correlation matrices: initialisation, cells,
// verification by partial correlations and the rewrite as a canonical vine.
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dependence/copula_vine_solver.h"
#include "dependence/partial_correlation.h"
#include "dependence/rank_correlation.h"
#include "dependence/vine_slots.h"
#include "dependence/vines.h"
#include "model/export_guard.h"
#include "model/store.h"
#include "tesmira/records.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira {

namespace {

struct TCanonicalValue {
  int level;
  int position;
  double value;
};

// The members of the structure headed by root, root first, then depth first
// in child order (bounded against corrupt child lists).
std::vector<int> DepthFirstMembers(int root) {
  std::vector<int> order;
  std::vector<bool> seen(static_cast<std::size_t>(NodeCount()) + 1, false);
  std::vector<int> stack{root};
  while (!stack.empty() && order.size() <= static_cast<std::size_t>(NodeCount())) {
    const int x = stack.back();
    stack.pop_back();
    if (!NodeAt(x) || seen[static_cast<std::size_t>(x)]) continue;
    seen[static_cast<std::size_t>(x)] = true;
    order.push_back(x);
    for (int k = ChildCount(x); k >= 1; --k) stack.push_back(ChildAt(x, k));
  }
  return order;
}

// Relinks a structure of another shape (a tree being turned into a matrix)
// into a chain in depth-first order, the form the sampler reads; the root's
// link to a node above the structure stays.
void RelinkAsChain(int root) {
  const std::vector<int> order = DepthFirstMembers(root);
  ClearVineNodes(order, true);
  for (std::size_t k = 1; k < order.size(); ++k) LinkVineChild(order[k - 1], order[k]);
}

// Reads the upper triangle into M (left-aligned rows) as correlations of the
// sampled normals when normal; false on an empty, unavailable or out-of-range cell.
bool ReadMatrix(int root, const std::vector<int>& nodes, int n, bool normal, TWorkMatrix& m) {
  const std::vector<int> pos = MatrixPositions(root);
  for (int i = 1; i <= n - 1; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      int holder = 0, slot = 0;
      const int a = nodes[i], b = nodes[j];
      if (!NodeAt(a) || !NodeAt(b)) return false;
      if (!MatrixCellAt(a, pos[a], b, pos[b], holder, slot)) return false;
      const double x = ReadSlot(holder, slot);
      if (IsCorrNotSet(x) || IsCorrUnavailable(x) || !(x > -1.0 && x < 1.0)) return false;
      m.At(i, j - i) = WorkingCorrelation(normal, x);
    }
  }
  return true;
}

// Turns the matrix headed by nodes[1] into a canonical vine in the same
// layout (a star stays a star, a chain a chain), so that positions are kept
// and the saved matrix swaps back with every cell where it was: the first
// level from the matrix's first row, the higher levels from the sweep.
void RewriteAsCanonicalVine(const std::vector<int>& nodes, int n, bool normal,
                            const std::vector<double>& firstRow,
                            const std::vector<TCanonicalValue>& higher) {
  SetDependenceType(nullptr, DepCanonicalVine);
  std::vector<int> members(nodes.begin() + 1, nodes.begin() + n + 1);
  for (int i : members) SetNodeDepType(i, DepCanonicalVine);
  ResetVineValues(members);
  const bool mode = V1MatrixMode();
  SetV1MatrixMode(true);
  for (int k = 1; k <= n - 1; ++k)
    Vine_SetCorrValue(NodeAt(nodes[k + 1]), 1, StoredCorrelation(normal, firstRow[k]));
  for (const TCanonicalValue& c : higher)
    Vine_SetCorrValue(NodeAt(nodes[c.position]), c.level, StoredCorrelation(normal, c.value));
  SetV1MatrixMode(mode);
}

// What a verification does with a matrix of another copula than the normal
// one: nothing more (CMatrix_Verify), solve its canonical vine for the copula
// and refuse cells it cannot reach, or take the normal copula for a matrix
// whose cells the copula cannot reach.
enum class TCopulaMode { Ignore, Solve, NormalInstead };

// A matrix whose copula the last verification found unable to have its
// cells, with those cells (node indexes) and why.
struct TCopulaRefusal {
  int root = 0;
  int copula = 0;
  // False when the matrix is listed only for cells solved less accurately.
  bool refused = true;
  bool normalReaches = true;
  std::vector<std::pair<int, int>> cells;
  std::vector<int32_t> why;
};
std::vector<TCopulaRefusal>& CopulaRefusals() {
  static std::vector<TCopulaRefusal> refusals;
  return refusals;
}

// The refusals as one text, in the engine's words: the cells each refused
// matrix's copula cannot have (at most six named), and whether the normal
// copula reaches them. Worded when the check ends, as the model stood.
std::string& CopulaRefusalText() {
  static std::string text;
  return text;
}
void ForgetCopulaRefusals() {
  CopulaRefusals().clear();
  CopulaRefusalText().clear();
}
std::string WordCopulaRefusals() {
  constexpr std::size_t kMost = 6;
  std::string text;
  for (const TCopulaRefusal& r : CopulaRefusals()) {
    if (!r.refused) continue;
    std::string cells;
    std::size_t count = 0;
    bool unsolvable = false;
    for (std::size_t c = 0; c < r.cells.size(); ++c) {
      if (r.why[c] == CellInaccurate) continue;
      unsolvable = unsolvable || r.why[c] == CellNotSolvable;
      if (++count > kMost) continue;
      cells += (count > 1 ? ", (" : "(") + NodeVariableName(NodeAt(r.cells[c].first)) + ", " +
               NodeVariableName(NodeAt(r.cells[c].second)) + ")";
    }
    if (count > kMost) cells += " and " + std::to_string(count - kMost) + " more";
    text += "The cells " + cells + " of the correlation matrix `" +
            StructureDisplayName(NodeAt(r.root)) + "` can not be reached with the " +
            std::string(CopulaTitle(r.copula)) + " copula";
    if (unsolvable) text += " (this copula can not be solved for a matrix)";
    if (!r.normalReaches)
      text += ", nor with the normal copula, whose matrix of these cells is not positive definite";
    text += ". ";
  }
  return text;
}

// Verifies (and with convert rewrites) the matrix headed by root, which is
// the current structure. Sets the message on failure.
bool VerifyOneMatrix(int root, bool convert, bool& saved, TCopulaMode mode = TCopulaMode::Ignore) {
  const int n = LinkedNodesInStructure(root);
  const std::vector<int> nodes = NodesByPosition(root, n);
  if (n < 2) return true;
  // A member that no position reaches has no cells to check.
  if (!InMatrixForm(root)) {
    SetVineError(MsgEmptyCells);
    return false;
  }
  TWorkMatrix& m = ConversionMatrix();
  TWorkMatrix& q = MemoMatrix();
  m.Reset(0.0, n);
  q.Reset(MissingValue, n);
  // A matrix of the normal copula is tested (and converted) as the matrix of
  // the normals the run samples.
  const int copula = NodeCopula(root);
  const bool normal = copula == CopulaNormal;
  if (!ReadMatrix(root, nodes, n, normal, m)) {
    SetVineError(MsgEmptyCells);
    return false;
  }
  std::vector<double> firstRow(static_cast<std::size_t>(n), 0.0);
  for (int k = 1; k <= n - 1; ++k) firstRow[k] = m.At(1, k);
  const bool solve = mode != TCopulaMode::Ignore && !normal;
  TCorrRows rank;
  if (solve && !MatrixRankCells(root, rank)) {
    SetVineError(MsgEmptyCells);
    return false;
  }
  std::vector<TCanonicalValue> higher;
  TCanonicalWriter record;
  if (convert && !solve) {
    higher.reserve(static_cast<std::size_t>(n) * (n - 1) / 2);
    record = [&higher](int level, int position, double value) {
      higher.push_back({level, position, value});
    };
  }
  if (!PartialCorrelationSweep(m, q, n, record)) {
    SetVineError(MsgNotPositiveDefinite);
    return false;
  }
  if (solve) {
    const TCopulaVineSolution sol = SolveCopulaCanonicalVine(copula, rank);
    if (mode == TCopulaMode::Solve && (sol.Refused() || !sol.inaccurate.empty())) {
      TCopulaRefusal refusal;
      refusal.root = root;
      refusal.copula = copula;
      refusal.refused = sol.Refused();
      auto add = [&](const std::vector<std::pair<int, int>>& cells, int32_t why) {
        for (const auto& [i, j] : cells) {
          refusal.cells.emplace_back(nodes[i + 1], nodes[j + 1]);
          refusal.why.push_back(why);
        }
      };
      add(sol.unreachable, sol.unsolvable ? CellNotSolvable : CellOutOfReach);
      add(sol.inaccurate, CellInaccurate);
      // The normal copula is offered only when it reaches them: its
      // matrix of these cells must be positive definite.
      if (refusal.refused) {
        m.Reset(0.0, n);
        q.Reset(MissingValue, n);
        refusal.normalReaches = ReadMatrix(root, nodes, n, true, m) &&
                                PartialCorrelationSweep(m, q, n, TCanonicalWriter{});
      }
      CopulaRefusals().push_back(std::move(refusal));
      // The others are checked too; the caller reports them all.
      if (sol.Refused()) return true;
    }
    if (sol.Refused()) {
      // The normal copula instead, for this run: the saved copy keeps the user's.
      if (!convert) return true;
      if (!saved) {
        SaveStructure();
        saved = true;
      }
      for (int k = 1; k <= n; ++k) SetNodeCopula(nodes[k], CopulaNormal);
      if (!VerifyOneMatrix(root, convert, saved, TCopulaMode::Ignore)) return false;
      SetSavedVinesSolvedBy(static_cast<int>(mode));
      return true;
    }
    // The vine the solve found, all of it: Frank's first tree is solved too.
    if (convert) {
      for (int p = 1; p < n; ++p) {
        firstRow[p] = sol.values[p][1];
        for (int level = 2; level <= p; ++level)
          higher.push_back({level, p + 1, sol.values[p][level]});
      }
    }
  }
  if (convert) {
    if (!saved) {
      SaveStructure();
      saved = true;
    }
    RewriteAsCanonicalVine(nodes, n, normal, firstRow, higher);
    // Another copula's vine depends on the rule it was computed by.
    if (!normal) SetSavedVinesSolvedBy(static_cast<int>(mode));
  }
  return true;
}

}  // namespace

// The structure headed by root holds every linked member at a position of
// its own (a star or a chain, as the sampler reads it) and at a cell
// position of its own.
bool InMatrixForm(int root) {
  const int n = LinkedNodesInStructure(root);
  const std::vector<int> nodes = NodesByPosition(root, n);
  const std::vector<int> pos = MatrixPositions(root);
  std::vector<bool> seenNode(pos.size(), false), seenPos(pos.size() + 1, false);
  for (int k = 1; k <= n; ++k) {
    const int x = nodes[static_cast<std::size_t>(k)];
    if (x < 1 || x >= static_cast<int>(pos.size()) || !InStructure(x, root)) return false;
    const int p = pos[static_cast<std::size_t>(x)];
    if (seenNode[static_cast<std::size_t>(x)] || p < 1 || p > static_cast<int>(pos.size()) ||
        seenPos[static_cast<std::size_t>(p)])
      return false;
    seenNode[static_cast<std::size_t>(x)] = true;
    seenPos[static_cast<std::size_t>(p)] = true;
  }
  return true;
}

bool MatrixRankCells(int root, TCorrRows& rank) {
  const int n = LinkedNodesInStructure(root);
  if (n < 2 || !InMatrixForm(root)) return false;
  const std::vector<int> nodes = NodesByPosition(root, n);
  const std::vector<int> pos = MatrixPositions(root);
  rank.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 1.0));
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      int holder = 0, slot = 0;
      const int a = nodes[i], b = nodes[j];
      if (!NodeAt(a) || !NodeAt(b) || !MatrixCellAt(a, pos[a], b, pos[b], holder, slot))
        return false;
      const double x = ReadSlot(holder, slot);
      if (IsCorrNotSet(x) || IsCorrUnavailable(x) || !(x > -1.0 && x < 1.0)) return false;
      rank[i - 1][j - 1] = rank[j - 1][i - 1] = x;
    }
  return true;
}

std::vector<int> StructureRootsOfType(int given, int type) {
  std::vector<int> roots;
  if (given) {
    roots.push_back(given);
    return roots;
  }
  StructureScanBegin();
  for (int guard = 0, n = NodeCount(); guard <= n; ++guard) {
    const int root = StructureScanNext();
    if (root == 0) break;
    if (NodeDepType(root) == type && std::find(roots.begin(), roots.end(), root) == roots.end())
      roots.push_back(root);
  }
  StructureScanEnd();
  return roots;
}

void MarkMatrixCellsNotSet(const std::vector<int>& members) {
  for (int i : members) {
    const int top = std::min(TopSlot, 2 * ChildCapacity(i));
    for (int s = 2 * ChildCount(i) + 1; s <= top; ++s) {
      if (float* v = NodeValuesV2(i)) v[s - 1] = static_cast<float>(CorrNotSet);
      if (int16_t* v = NodeValuesV1(i)) v[s - 1] = -1;
    }
  }
}

}  // namespace tesmira

using namespace tesmira;

bool CMatrix_Initialize(void) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    if (!Model() || CurrentStructureType() != DepCorrelationMatrix) return false;
    Update_dep_structure();
    const int root = CurrentRootIndex();
    if (root != 0 && ChildCount(root) > 0 && !InMatrixForm(root)) RelinkAsChain(root);
    MarkMatrixCellsNotSet(CurrentStructureMembers());
    return true;
  });
}

double CMatrix_GetCell(void* nodeA, void* nodeB) {
  return tesmira::Guarded<double>(0.0, [&]() -> double {
    const int a = NodeIndexOf(nodeA);
    const int b = NodeIndexOf(nodeB);
    if (a != 0 && a == b) return 1.0;
    int holder = 0, slot = 0;
    if (!MatrixCell(a, b, holder, slot)) return CorrUnavailable;
    return ReadSlot(holder, slot);
  });
}

bool CMatrix_SetCell(void* nodeA, void* nodeB, double x) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    const int a = NodeIndexOf(nodeA);
    const int b = NodeIndexOf(nodeB);
    int holder = 0, slot = 0;
    if (a == b || !(x > -1.0 && x < 1.0) || !MatrixCell(a, b, holder, slot)) return false;
    WriteSlot(holder, slot, x);
    return true;
  });
}

void AddAllNodesToStructure(void) {
  tesmira::GuardedVoid([&] {
    const int count = NodeCount();
    if (!Model() || count < 1) return;
    int root = CurrentRootIndex();
    if (root == 0) root = 1;
    // The root's child list is rebuilt in index order (child k is node k + 1
    // under root 1), so that matrix positions and node indexes coincide.
    for (int guard = 0; guard <= MaxChildren && ChildCount(root) > 0; ++guard)
      RemoveChild(ChildAt(root, 1), root);
    for (int i = 1; i <= count; ++i) {
      if (i == root) continue;
      if (const int p = ParentIndex(i)) RemoveChild(i, p);
      if (Design2())
        SetStoredParentIndex(i, 0);
      else
        SetNodeParentName(i, "");
      LinkVineChild(root, i);
    }
  });
}

namespace tesmira {
namespace {

bool VerifyMatrices(bool convert, TCopulaMode mode) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    ClearVineError();
    if (!Model()) return false;
    void* const current = CurrentRoot();
    const int given = CurrentRootIndex();
    if (given) {
      if (NodeDepType(given) != DepCorrelationMatrix) {
        SetVineError(MsgNotMatrix);
        return false;
      }
      // A canonical vine saved from an earlier conversion of this matrix is
      // swapped back in (and only a canonical vine: another saved structure
      // must not be taken for one), if that conversion computed it by the
      // rule this one does: a run's vine solved for the matrix's copula is
      // not the conversion of its cells, nor the other way round. A vine
      // of another rule is dropped, and the matrix saved and converted.
      const int rule = NodeCopula(given) == CopulaNormal ? -1 : static_cast<int>(mode);
      if (convert && SavedStructureExists() && SavedDepType(given) == DepCanonicalVine) {
        if (SavedVinesSolvedBy() != rule) {
          FreeSavedStructure();
        } else if (MatchAndSwapDepStructures(DepCanonicalVine)) {
          if (CurrentStructureType() == DepCanonicalVine) return true;
          MatchAndSwapDepStructures(DepCorrelationMatrix);
        }
      }
    }
    if (!AllocateWorkMatrices(NodeCount(), true)) {
      SetVineError(MsgNoMemory);
      return false;
    }
    // The structures are saved once, before the first rewrite, unless a saved
    // copy exists already (it may hold a D-vine that must survive).
    bool saved = SavedStructureExists();
    bool ok = true;
    try {
      for (int root : StructureRootsOfType(given, DepCorrelationMatrix)) {
        SetCurrentRoot(NodeAt(root));
        if (!VerifyOneMatrix(root, convert, saved, mode)) {
          ok = false;
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      SetVineError(MsgNoMemory);
      ok = false;
    }
    SetCurrentRoot(current);
    FreeWorkMatrices();
    return ok;
  });
}

}  // namespace
}  // namespace tesmira

bool CMatrix_Verify(bool convert) { return VerifyMatrices(convert, TCopulaMode::Ignore); }

int32_t CMatrix_VerifyForCopula(bool convert, bool normalInstead) {
  return tesmira::Guarded<int32_t>(CopulaCheckFailed, [&]() -> int32_t {
    ForgetCopulaRefusals();
    // The refusals name nodes by their place: they go with the model.
    tesmira::RegisterModelInitHook(&ForgetCopulaRefusals);
    tesmira::RegisterModelReleaseHook(&ForgetCopulaRefusals);
    const bool ok =
        VerifyMatrices(convert, normalInstead ? TCopulaMode::NormalInstead : TCopulaMode::Solve);
    if (!ok) {
      CopulaRefusals().clear();
      return CopulaCheckFailed;
    }
    CopulaRefusalText() = WordCopulaRefusals();
    int32_t result = CopulaCheckVerified;
    for (const TCopulaRefusal& r : CopulaRefusals()) {
      if (r.refused && !r.normalReaches) return CopulaCheckNeitherReaches;
      if (r.refused) result = CopulaCheckUnreachable;
    }
    return result;
  });
}

namespace tesmira {
namespace {

// CMatrix_SolveCopulas's work; throws what the solve throws.
int32_t SolveModelCopulas(TVineProgressCallback callback) {
  if (!Model()) return CopulaSolveDone;
  // What the verification would solve: every matrix of another copula than
  // the normal one whose cells are set and positive definite. The cache
  // holds the solutions of all of them (the check and the run that follow
  // read them there, however many there are) and solves those it has not.
  // Only the model's records are read here.
  struct TJob {
    int copula;
    TCorrRows rank;
    double weight;
  };
  std::vector<TJob> jobs;
  std::vector<std::pair<int, TCorrRows>> held;
  double total = 0.0;
  const int count = NodeCount();
  for (int root = 1; root <= count; ++root) {
    if (ChildCount(root) == 0 || NodeDepType(root) != DepCorrelationMatrix) continue;
    if (!IsStructureHead(root, false) && IsVineOrMatrixType(ParentIndex(root))) continue;
    const int copula = NodeCopula(root);
    TCorrRows rank, vine;
    if (copula == CopulaNormal || !MatrixRankCells(root, rank) ||
        !CanonicalVineFromMatrix(rank, vine))
      continue;
    held.emplace_back(copula, rank);
    if (CopulaVineCached(copula, rank)) continue;
    const double n = static_cast<double>(rank.size());
    jobs.push_back({copula, std::move(rank), n * n * n});
    total += n * n * n;
  }
  HoldCopulaVines(held);
  double done = 0.0;
  for (const TJob& job : jobs) {
    auto progress = [&](int percent) {
      const double whole = 100.0 * (done + job.weight * percent / 100.0) / total;
      return !callback || callback(static_cast<int16_t>(std::lround(whole)), 100);
    };
    if (SolveCopulaCanonicalVine(job.copula, job.rank, progress).stopped) return CopulaSolveStopped;
    done += job.weight;
  }
  if (callback) callback(100, 100);
  return CopulaSolveDone;
}

}  // namespace
}  // namespace tesmira

int32_t CMatrix_SolveMatrixCopulas(TVineProgressCallback callback) {
  return tesmira::Guarded<int32_t>(CopulaSolveFailed, [&]() -> int32_t {
    ClearVineError();
    try {
      return SolveModelCopulas(callback);
    } catch (const std::bad_alloc&) {
      SetVineError("Not enough memory to solve the copulas of the correlation matrices.");
    } catch (const std::exception& e) {
      SetVineError(std::string("Failure while solving the copulas of the correlation matrices: ") +
                   e.what());
    }
    return CopulaSolveFailed;
  });
}

int32_t CMatrix_SolveCopulas(TVineProgressCallback callback) {
  // Its first callers read any result but 0 as done: a failure is 0 here.
  return CMatrix_SolveMatrixCopulas(callback) == CopulaSolveDone ? CopulaSolveDone
                                                                 : CopulaSolveStopped;
}

int32_t CMatrix_CopulaRefusalCount(void) {
  return tesmira::Guarded<int32_t>(0, [] { return static_cast<int32_t>(CopulaRefusals().size()); });
}

bool CMatrix_GetRefusedMatrix(int32_t k, void** root, int32_t* copula, int32_t* cells,
                              bool* normalReaches) {
  return tesmira::Guarded<bool>(false, [&] {
    const std::vector<TCopulaRefusal>& all = CopulaRefusals();
    if (k < 0 || static_cast<std::size_t>(k) >= all.size()) return false;
    const TCopulaRefusal& r = all[static_cast<std::size_t>(k)];
    if (root) *root = NodeAt(r.root);
    if (copula) *copula = r.copula;
    if (cells) *cells = static_cast<int32_t>(r.cells.size());
    if (normalReaches) *normalReaches = r.normalReaches;
    return true;
  });
}

int32_t CMatrix_GetCopulaRefusal(char* text, int32_t size) {
  return tesmira::Guarded<int32_t>(
      0, [&] { return tesmira::CopyOut(text, size, CopulaRefusalText()); });
}

bool CMatrix_GetRefusedCell(int32_t k, int32_t c, void** a, void** b, int32_t* why) {
  return tesmira::Guarded<bool>(false, [&] {
    const std::vector<TCopulaRefusal>& all = CopulaRefusals();
    if (k < 0 || static_cast<std::size_t>(k) >= all.size()) return false;
    const TCopulaRefusal& r = all[static_cast<std::size_t>(k)];
    if (c < 0 || static_cast<std::size_t>(c) >= r.cells.size()) return false;
    if (a) *a = NodeAt(r.cells[static_cast<std::size_t>(c)].first);
    if (b) *b = NodeAt(r.cells[static_cast<std::size_t>(c)].second);
    if (why) *why = r.why[static_cast<std::size_t>(c)];
    return true;
  });
}
