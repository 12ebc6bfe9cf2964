// The copulas' reach and the checks of a structure's values against it,
// with the correlation entry's check (CheckDepValue), which the reach joins.
#include "dependence/copula_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dependence/copula_family.h"
#include "dependence/vine_slots.h"
#include "model/export_guard.h"
#include "model/store.h"
#include "model/structure_cells.h"
#include "tesmira/records.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira {

double CopulaReach(int copula) {
  const TCopulaType* type = CopulaTypeOf(copula);
  return type != nullptr ? type->family->reach() : 1.0;
}

bool WithinCopulaReach(int copula, double r) {
  const double a = std::fabs(r);
  return a <= CopulaReach(copula) || a == 1.0;
}

std::string PairLabel(const std::vector<int>& nodes, int a, int b, const std::vector<int>& given) {
  auto name = [&](int p) { return NodeVariableName(NodeAt(nodes[static_cast<std::size_t>(p)])); };
  std::string text = name(a) + "–" + name(b);
  for (std::size_t g = 0; g < given.size(); ++g) text += (g ? ", " : " | ") + name(given[g]);
  return text;
}

namespace {

std::string Number(double x, const char* format) {
  char text[40];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

// "[-0.98696, 0.98696]": the reach cut to five decimals, so that the values
// shown lie within it.
std::string ReachInterval(int copula) {
  const std::string bound = Number(std::floor(CopulaReach(copula) * 1e5) / 1e5, "%.5f");
  return "[-" + bound + ", " + bound + "]";
}

std::string PastReachText(const std::string& pair, int root, double value, int copula, bool tree) {
  return "The value " + Number(value, "%.7g") + " of " + pair + " in the structure `" +
         StructureDisplayName(NodeAt(root)) + "` is past the reach of the " +
         std::string(CopulaTitle(copula)) + " copula, whose values lie within " +
         ReachInterval(copula) + (tree ? " (or are -1 or 1)" : "");
}

// The arcs of the tree headed by root, depth first as the run draws them:
// a vine or matrix below a composite node is its own structure.
std::string TreeValuePastReach(int root, int copula) {
  const int n = NodeCount();
  std::vector<char> visited(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> stack{root};
  visited[static_cast<std::size_t>(root)] = 1;
  while (!stack.empty()) {
    const int parent = stack.back();
    stack.pop_back();
    // Its arcs in the children's order, then each child's own below.
    const std::size_t below = stack.size();
    for (int k = 1; k <= ChildCount(parent); ++k) {
      const int child = ChildAt(parent, k);
      if (child < 1 || child > n || visited[static_cast<std::size_t>(child)]) continue;
      visited[static_cast<std::size_t>(child)] = 1;
      if (IsCompositeType(parent) && IsVineOrMatrixType(child)) continue;
      int arc = copula >= 0 ? copula : NodeCopula(child);
      if (arc < 0 || arc > 12) arc = CopulaNormal;
      const double r = NodeCorrelation(child);
      if (!WithinCopulaReach(arc, r))
        return PastReachText(
            NodeVariableName(NodeAt(parent)) + "–" + NodeVariableName(NodeAt(child)), root, r, arc,
            true);
      stack.push_back(child);
    }
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(below), stack.end());
  }
  return {};
}

// The set values of the D-vine or canonical vine headed by root.
std::string VineValuePastReach(int root, int copula) {
  const int n = LinkedNodesInStructure(root);
  const std::vector<int> nodes = NodesByPosition(root, n);
  const bool dvine = NodeDepType(root) == DepDVine;
  for (int p = 1; p <= n; ++p) {
    if (nodes[static_cast<std::size_t>(p)] == 0) continue;
    for (int level = 1; level <= (dvine ? n - p : p - 1); ++level) {
      const double x = Vine_GetCorrValue(NodeAt(nodes[static_cast<std::size_t>(p)]), level);
      if (IsCorrNotSet(x) || IsCorrUnavailable(x) || WithinCopulaReach(copula, x)) continue;
      std::vector<int> given;
      if (dvine) {
        for (int g = p + 1; g < p + level; ++g) given.push_back(g);
        return PastReachText(PairLabel(nodes, p, p + level, given), root, x, copula, false);
      }
      for (int g = 1; g < level; ++g) given.push_back(g);
      return PastReachText(PairLabel(nodes, level, p, given), root, x, copula, false);
    }
  }
  return {};
}

}  // namespace

std::string ValuePastReach(int root, int copula) {
  if (root < 1 || root > NodeCount()) return {};
  const int type = NodeDepType(root);
  if (type == DepCanonicalVine || type == DepDVine) {
    const int own = copula >= 0 ? copula : NodeCopula(root);
    return VineValuePastReach(root, own);
  }
  if (type == DepTree || type == DepLatentNode || type == DepCompositeNode)
    return TreeValuePastReach(root, copula);
  return {};
}

}  // namespace tesmira

bool CheckDepValue(char* message, double value) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    using namespace tesmira;
    const int type = GetDependenceType(nullptr);
    const int root = CurrentRootIndex();
    const int copula = root ? NodeCopula(root) : CopulaNormal;
    std::string text;
    // Kept as a single: the reach and the ends are those of the value kept.
    const float kept = static_cast<float>(value);
    if (type == DepTree || type == DepLatentNode) {
      if (!(value >= -1.0 && value <= 1.0))
        text = "Must be within [-1.0, 1.0] interval";
      else if (!WithinCopulaReach(copula, static_cast<double>(kept)))
        text = "Must be within " + ReachInterval(copula) + ", or -1.0 or 1.0, with the " +
               std::string(CopulaTitle(copula)) + " copula";
    } else if (type >= DepCorrelationMatrix && type <= DepUserVine) {
      // A value that rounds to -1 or 1 as kept is refused.
      if (!(value > -1.0 && value < 1.0))
        text = "Must be bigger than -1.0 and smaller than 1.0";
      else if (!(kept > -1.0f && kept < 1.0f))
        text = "Must be bigger than -1.0 and smaller than 1.0 as kept: " + Number(value, "%.10g") +
               " is kept as " + Number(static_cast<double>(kept), "%.1f");
      else if (type != DepCorrelationMatrix &&
               !WithinCopulaReach(copula, static_cast<double>(kept)))
        text = "Must be within " + ReachInterval(copula) + " with the " +
               std::string(CopulaTitle(copula)) + " copula";
    } else if (!(value >= -1.0 && value <= 1.0)) {
      // A composite current root (or a type out of range) still takes
      // correlations only.
      text = "Must be within [-1.0, 1.0] interval";
    }
    CopyOut(message, text);
    return text.empty();
  });
}

bool CheckCopulaReach(void* root, int32_t copula, char* message) {
  return tesmira::Guarded<bool>(false, [&]() -> bool {
    using namespace tesmira;
    const int r = root ? NodeIndexOf(root) : CurrentRootIndex();
    const std::string text = ValuePastReach(r, copula);
    if (message) CopyOut(message, 256, text);
    return text.empty();
  });
}
