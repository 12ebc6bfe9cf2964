#include "simulation/sampling_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dependence/copula_family.h"
#include "dependence/copula_reach.h"
#include "dependence/copula_tables.h"
#include "dependence/copula_vine_solver.h"
#include "dependence/copulas.h"
#include "dependence/generator.h"
#include "dependence/partial_peeling.h"
#include "dependence/vine_slots.h"
#include "model/store.h"
#include "tesmira/records.h"
#include "tesmira/vines.h"

namespace tesmira {
namespace {

// A uniform for functions whose domain excludes 0: the generator can return
// exactly 0 once in 2^32 draws.
inline double OpenUniform(int32_t& idum) {
  double u = NextUniform(idum);
  return u > 0.0 ? u : 0.5 / 4294967296.0;
}

}  // namespace

namespace {

std::string StructureLabel(int root) {
  return "the structure `" + StructureDisplayName(NodeAt(root)) + "`";
}

// A stored vine value as a correlation: not set or not addressable reads as
// 0 (notSet says which).
bool VineValue(int node, int level, double& x, bool& notSet) {
  x = Vine_GetCorrValue(NodeAt(node), level);
  notSet = IsCorrNotSet(x) || IsCorrUnavailable(x);
  if (notSet) x = 0.0;
  return x > -1.0 && x < 1.0;
}

// Why the structure headed by root cannot be sampled; empty when it can.
std::string UnsampledStructure(int root, int type, int copula, bool oldBand) {
  if (type == DepUserVine)
    return "User-defined vines can not be sampled by this version; " + StructureLabel(root) +
           " is one";
  if (type != DepCorrelationMatrix && copula == CopulaMinimumInformation)
    return "The minimum information copula can not be used on a vine; " + StructureLabel(root) +
           " uses it";
  if (type == DepDVine && copula != CopulaNormal && oldBand)
    return "D-vines are not sampled in the old diagonal band mode; convert " +
           StructureLabel(root) + " to a canonical vine first";
  return {};
}

// The matrix's cells as product-moment correlations of the normal copula.
bool MatrixValues(int root, const std::vector<int>& nodes, int n, TCorrRows& values,
                  std::string& message) {
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double r = CMatrix_GetCell(NodeAt(nodes[i]), NodeAt(nodes[j]));
      if (IsCorrNotSet(r) || IsCorrUnavailable(r) || !(r > -1.0 && r < 1.0)) {
        message = "The correlation matrix of " + StructureLabel(root) +
                  " contains empty or invalid data cells";
        return false;
      }
      values[i - 1][j - 1] = values[j - 1][i - 1] = NormalRhoFromRank(r);
    }
  return true;
}

// The vine's values by position and level (product-moment for the normal copula).
// A pair without a value is sampled as independent: 0 for the normal
// copula, NaN (the samplers' mark of independence) for the others, whose
// value 0 need not be independence (the elliptical copula's is not); its
// label goes to unset.
bool VineValues(int root, const std::vector<int>& nodes, int n, bool dvine, int copula,
                TCorrRows& values, std::vector<std::string>& unset, std::string& message) {
  for (int p = 1; p <= n; ++p)
    for (int level = 1; level <= (dvine ? n - p : p - 1); ++level) {
      double x = 0.0;
      bool notSet = false;
      const bool inside = VineValue(nodes[p], level, x, notSet);
      std::vector<int> given;
      if (dvine) {
        for (int g = p + 1; g < p + level; ++g) given.push_back(g);
      } else {
        for (int g = 1; g < level; ++g) given.push_back(g);
      }
      const std::string pair =
          dvine ? PairLabel(nodes, p, p + level, given) : PairLabel(nodes, level, p, given);
      if (!inside) {
        char value[32];
        std::snprintf(value, sizeof value, "%.8g", x);
        message = "The input structure is not a valid vine: " + StructureLabel(root) +
                  ", the value of " + pair + " is " + value + ", not inside (-1, 1)";
        return false;
      }
      if (notSet) unset.push_back(pair);
      // D-vine: values[j][i] of positions j, j + i; canonical: values[p][l].
      values[p - 1][static_cast<std::size_t>(level)] =
          copula == CopulaNormal ? NormalRhoFromRank(x)
                                 : (notSet ? std::numeric_limits<double>::quiet_NaN() : x);
    }
  return true;
}

// "(a, b), (c, d)" by the members' names (nodes[1..n] by position), at
// most six, then "and k more".
std::string CellList(const std::vector<std::pair<int, int>>& cells, const std::vector<int>& nodes) {
  constexpr std::size_t kMost = 6;
  std::string text;
  for (std::size_t c = 0; c < cells.size() && c < kMost; ++c) {
    const auto [i, j] = cells[c];
    text.append(c ? ", (" : "(")
        .append(NodeVariableName(NodeAt(nodes[static_cast<std::size_t>(i) + 1])))
        .append(", ")
        .append(NodeVariableName(NodeAt(nodes[static_cast<std::size_t>(j) + 1])))
        .append(")");
  }
  if (cells.size() > kMost)
    text.append(" and ").append(std::to_string(cells.size() - kMost)).append(" more");
  return text;
}

// The run's refusal of a matrix whose copula can not have its cells.
std::string RefusedCellsText(const TCopulaVineSolution& sol, int copula,
                             const std::vector<int>& nodes, int root) {
  const std::string title(CopulaTitle(copula));
  std::string text;
  if (sol.unsolvable) {
    text = "The " + title + " copula can not be used on a correlation matrix; " +
           StructureLabel(root) + " uses it";
  } else {
    text = "The cells " + CellList(sol.unreachable, nodes) + " of " + StructureLabel(root) +
           " can not be reached with the " + title + " copula";
  }
  return text;
}

// The run's note on cells whose values the solve found less accurately.
std::string InaccurateCellsText(const TCopulaVineSolution& sol, int copula,
                                const std::vector<int>& nodes, int root) {
  return "The values of the cells " + CellList(sol.inaccurate, nodes) + " of " +
         StructureLabel(root) + " could not be found to within 0.001 with the " +
         std::string(CopulaTitle(copula)) + " copula";
}

// A vine of another copula than the normal one, sampled as a vine.
bool AddVineSampler(SamplingPlan& plan, SampleStep step, int copula, bool dvine,
                    const std::vector<int>& positions, const TCorrRows& values,
                    std::string& message) {
  if (dvine) {
    step.kind = SampleStep::DVine;
    step.parent = static_cast<int32_t>(plan.dVines.size());
    plan.dVines.emplace_back();
    try {
      plan.dVines.back().Build(copula, positions, values);
    } catch (const std::bad_alloc&) {
      message = DVineMemoMessage();
      return false;
    }
  } else {
    step.kind = SampleStep::CanonicalVine;
    step.parent = static_cast<int32_t>(plan.canonicalVines.size());
    plan.canonicalVines.emplace_back();
    plan.canonicalVines.back().Build(copula, positions, values);
  }
  plan.steps.push_back(step);
  return true;
}

// Adds the sampler of the vine or matrix headed by root to the plan and its
// step after the root's own; the root is the current structure meanwhile.
bool AddStructureSampler(SamplingPlan& plan, int root, bool oldBand, std::string& message,
                         const TSolverProgress& progress) {
  const int type = NodeDepType(root);
  const int copula = NodeCopula(root);
  const int n = LinkedNodesInStructure(root);
  const std::vector<int> nodes = NodesByPosition(root, n);
  // What cannot be sampled is said before the positions are looked at (a
  // user-defined vine has positions of its own).
  if (std::string why = UnsampledStructure(root, type, copula, oldBand); !why.empty()) {
    message = std::move(why);
    return false;
  }
  std::vector<int> positions(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    if (nodes[k] == 0) {
      message = "The input structure is not a valid vine: " + StructureLabel(root);
      return false;
    }
    positions[k - 1] = nodes[k] - 1;
  }
  SampleStep step{};
  step.node = root - 1;
  TCorrRows values(static_cast<std::size_t>(n),
                   std::vector<double>(static_cast<std::size_t>(n), 0.0));
  if (type == DepCorrelationMatrix) {
    if (!MatrixValues(root, nodes, n, values, message)) return false;
    // Another copula than the normal one: the canonical vine of that copula
    // that reaches every cell (two members: the cell's pair itself), or a
    // refusal naming the cells it cannot reach.
    if (copula != CopulaNormal) {
      TCorrRows rank;
      if (!MatrixRankCells(root, rank) || static_cast<int>(rank.size()) != n) {
        message = "The correlation matrix of " + StructureLabel(root) +
                  " contains empty or invalid data cells";
        return false;
      }
      const TCopulaVineSolution sol = SolveCopulaCanonicalVine(copula, rank, progress);
      if (sol.stopped) {
        plan.stopped = true;
        return false;
      }
      if (sol.Refused()) {
        message = RefusedCellsText(sol, copula, nodes, root);
        for (int i = 0; i < n; ++i) values[i][i] = 1.0;
        TNormalBBN normalNet;
        message += normalNet.Build(positions, values)
                       ? "; choose the normal copula, which reaches them"
                       : ", nor with the normal copula, whose matrix of these cells is not "
                         "positive definite";
        return false;
      }
      if (!sol.inaccurate.empty())
        plan.notes +=
            (plan.notes.empty() ? "" : "; ") + InaccurateCellsText(sol, copula, nodes, root);
      return AddVineSampler(plan, step, copula, false, positions, sol.values, message);
    }
  } else {
    const bool dvine = type == DepDVine;
    if (!VineValues(root, nodes, n, dvine, copula, values, plan.unsetPairs, message)) return false;
    if (std::string why = ValuePastReach(root, copula); !why.empty()) {
      message = std::move(why);
      return false;
    }
    if (copula != CopulaNormal)
      return AddVineSampler(plan, step, copula, dvine, positions, values, message);
    // A normal vine is sampled as the correlation matrix it determines.
    TCorrRows r;
    if (dvine) {
      if (!MatrixFromDVine(values, r)) r.clear();
    } else {
      MatrixFromCanonical(values, r);
    }
    values.swap(r);
  }
  for (int i = 0; i < n && static_cast<int>(values.size()) == n; ++i) values[i][i] = 1.0;
  step.kind = SampleStep::NormalNet;
  step.parent = static_cast<int32_t>(plan.nets.size());
  plan.nets.emplace_back();
  if (!plan.nets.back().Build(positions, values)) {
    message = "The correlation matrix of " + StructureLabel(root) + " is not positive definite";
    return false;
  }
  plan.steps.push_back(step);
  return true;
}

}  // namespace

bool AlternativeRoutineCovers() {
  for (int i = 1; i <= NodeCount(); ++i)
    if (IsVineOrMatrixType(i) &&
        (NodeDepType(i) == DepCorrelationMatrix || NodeCopula(i) == CopulaNormal))
      return false;
  return true;
}

namespace {

// Adds the sampler of the vine or matrix under root, built with root as the
// current structure (the current one is restored).
bool AddWholeStructure(SamplingPlan& plan, int root, bool oldBand, std::string& message,
                       const TSolverProgress& progress) {
  void* const current = CurrentRoot();
  SetCurrentRoot(NodeAt(root));
  bool ok = false;
  try {
    ok = AddStructureSampler(plan, root, oldBand, message, progress);
  } catch (const std::bad_alloc&) {
    message = "Not enough memory to sample " + StructureLabel(root);
  }
  SetCurrentRoot(current);
  return ok;
}

// The step that draws child given parent over a tree arc with this copula.
SampleStep TreeArcStep(int child, int parent, int copula, bool alternative, bool oldBand) {
  SampleStep s{};
  s.node = child - 1;
  s.parent = parent - 1;
  s.rank = NodeCorrelation(child);
  if (copula == CopulaMinimumInformation) {
    s.kind = SampleStep::MinInfo;
  } else if (alternative && copula == CopulaDiagonalBand && oldBand) {
    s.kind = SampleStep::OldBand;
  } else if (copula == CopulaNormal) {
    s.kind = SampleStep::Normal;
    s.parameter = CopulaParameter(copula, s.rank);
    s.spread = std::sqrt(std::max(0.0, 1.0 - s.parameter * s.parameter));
  } else {
    s.kind = SampleStep::Conditional;
    s.type = CopulaTypeOf(copula);
    s.parameter = CopulaParameter(copula, s.rank);
  }
  return s;
}

}  // namespace

bool BuildSamplingPlan(SamplingPlan& plan, bool alternative, bool oldBand, std::string& message,
                       const TSolverProgress& progress) {
  plan.steps.clear();
  plan.nets.clear();
  plan.canonicalVines.clear();
  plan.dVines.clear();
  plan.unsetPairs.clear();
  plan.stopped = false;
  plan.notes.clear();
  int n = NodeCount();
  plan.nodeCount = n;
  // Vines and matrices with members, each sampled as a whole after its
  // root's value; in the alternative routine the D-vines come last.
  std::vector<int> deferred;
  auto addStructure = [&](int root) {
    return AddWholeStructure(plan, root, oldBand, message, progress);
  };
  auto markMembers = [&](int root, std::vector<char>& visited) {
    for (int i = 1; i <= n; ++i)
      if (InStructure(i, root)) visited[static_cast<std::size_t>(i)] = 1;
  };
  auto isWholeStructure = [](int i) { return IsVineOrMatrixType(i) && ChildCount(i) > 0; };
  std::vector<char> visited(static_cast<std::size_t>(n) + 1, 0);
  std::vector<std::size_t> stepIndex(static_cast<std::size_t>(n) + 1, 0);
  struct Frame {
    int node;
    int next;  // next child position, 1-based
  };
  std::vector<Frame> stack;
  stack.reserve(static_cast<std::size_t>(n));
  for (int head = 1; head <= n; ++head) {
    if (!IsStructureHead(head, false) || visited[head]) continue;
    visited[head] = 1;
    int headCopula = NodeCopula(head);
    if (isWholeStructure(head)) {
      markMembers(head, visited);
      if (alternative && NodeDepType(head) == DepDVine) {
        deferred.push_back(head);
        continue;
      }
      plan.steps.push_back({SampleStep::Head, false, head - 1, -1, 0.0, 0.0, 0.0});
      if (!addStructure(head)) return false;
      continue;
    }
    // Every arc within its copula's reach, or the run is refused naming it.
    if (std::string why = ValuePastReach(head, alternative ? headCopula : -1); !why.empty()) {
      message = std::move(why);
      return false;
    }
    plan.steps.push_back({SampleStep::Head, false, head - 1, -1, 0.0, 0.0, 0.0});
    stepIndex[static_cast<std::size_t>(head)] = plan.steps.size() - 1;
    stack.assign(1, {head, 1});
    // Depth first: a child's value is drawn, then its own children, then the next sibling.
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next > ChildCount(f.node)) {
        stack.pop_back();
        continue;
      }
      int parent = f.node;
      int child = ChildAt(parent, f.next++);
      if (child < 1 || child > n || visited[child]) continue;  // corrupt links end here
      visited[child] = 1;
      int copula = alternative ? headCopula : NodeCopula(child);
      if (CopulaTypeOf(copula) == nullptr) copula = CopulaNormal;
      SampleStep s = TreeArcStep(child, parent, copula, alternative, oldBand);
      if (IsCompositeType(parent) && IsVineOrMatrixType(child)) {
        s.kind = SampleStep::Copy;  // drawn by the structure: no arc parameters
        s.parameter = 0.0;
        s.spread = 0.0;
        plan.steps.push_back(s);
        if (!isWholeStructure(child)) continue;
        markMembers(child, visited);
        if (alternative && NodeDepType(child) == DepDVine) {
          deferred.push_back(-child);  // its value is the composite node's, copied above
        } else if (!addStructure(child)) {
          return false;
        }
        continue;
      }
      if (s.kind == SampleStep::Normal)
        plan.steps[stepIndex[static_cast<std::size_t>(parent)]].needZ = true;
      plan.steps.push_back(s);
      stepIndex[static_cast<std::size_t>(child)] = plan.steps.size() - 1;
      stack.push_back({child, 1});
    }
  }
  for (int d : deferred) {
    const int root = d < 0 ? -d : d;
    if (d > 0) plan.steps.push_back({SampleStep::Head, false, root - 1, -1, 0.0, 0.0, 0.0});
    if (!addStructure(root)) return false;
  }
  return true;
}

void DrawSample(const SamplingPlan& plan, double* u, double* z, int32_t& idum) {
  // The normal arcs' uniforms wait until a step reads uniforms (or the
  // sample ends): taken together, their distribution functions overlap.
  int pending[32];
  int waiting = 0;
  auto settle = [&] {
    for (int k = 0; k < waiting; ++k) u[pending[k]] = NormalCdf(z[pending[k]], 0.0, 1.0);
    waiting = 0;
  };
  for (const SampleStep& s : plan.steps) {
    if (s.kind != SampleStep::Normal && s.kind != SampleStep::Head && waiting > 0) settle();
    switch (s.kind) {
      case SampleStep::Head: u[s.node] = OpenUniform(idum); break;
      case SampleStep::Conditional:
        u[s.node] = s.type->Inverse(s.parameter, u[s.parent], OpenUniform(idum));
        break;
      case SampleStep::Normal: {
        double y =
            s.parameter * z[s.parent] + s.spread * NormalQuantile(OpenUniform(idum), 0.0, 1.0);
        z[s.node] = y;
        if (waiting == 32) settle();
        pending[waiting++] = s.node;
        continue;
      }
      case SampleStep::MinInfo:
        NextUniform(idum);
        u[s.node] = SampleMinInfo(CopulaGrid, s.rank, u[s.parent]);
        break;
      case SampleStep::OldBand: u[s.node] = SampleOldBand(s.rank, u[s.parent]); break;
      case SampleStep::Copy: u[s.node] = u[s.parent]; break;
      case SampleStep::NormalNet:
        plan.nets[static_cast<std::size_t>(s.parent)].Sample(u, idum);
        continue;
      case SampleStep::CanonicalVine:
        plan.canonicalVines[static_cast<std::size_t>(s.parent)].Sample(u, idum);
        continue;
      case SampleStep::DVine:
        plan.dVines[static_cast<std::size_t>(s.parent)].Sample(u, idum);
        continue;
    }
    if (s.needZ) z[s.node] = NormalQuantile(u[s.node], 0.0, 1.0);
  }
  settle();
}

}  // namespace tesmira
