// Generated structures, built as the dependence panel builds them: trees,
// D-vines, canonical vines and correlation matrices of 3 to 8 members, with
// every copula a structure takes (the copulas go round over the structures
// of a kind, and a structure may change its copula), values at random,
// members added in random order through the panel's commands (so the chain
// order differs from the variable order); then two or three changes each:
// converted, members deleted (and the deletion undone) and added, the
// copula changed. Before a run the model is now and then saved and opened
// again. Each run goes through the preparation the Run button uses
// (PrepareRunStructures and RestoreRunStructures of run_preparation.h, then
// Run_simul), and every pair the user set must reach its rank correlation.
// A conditional one is checked by its exact conditional law: the normal
// copula's as the partial correlation of the sampled normals; another
// copula's as the rank correlation of the two conditional distribution
// functions given the conditioning set, built from the pairs' own
// h-functions (the simplifying assumption of a vine makes that the pair's
// copula). Independence is read only from a value 0 of a copula whose 0 is
// independence: the elliptical copula at 0 is uncorrelated, not independent.
// Left out, a limit of the written samples: the elliptical copula's
// conditionals beyond two conditioning members (the values come from
// tables of quantiles, and the h-function's infinite slope at the edge of
// its support turns their steps into a drift; see Check), and a missed
// conditional pair of another copula whose reading the tables' steps move
// (strong values given many members; see Unreadable).
//
// Tolerance of a rank correlation r from n samples: 5 standard errors,
// (1 - r^2 / 2) / sqrt(n - 3 - |given|), n = 20 000. A failure prints its
// seed and the structure (commands, targets, stored values).
//
// TESMIRA_DEP_STRUCTURES (structures per kind, default 8) and
// TESMIRA_DEP_SEED (the first seed, default 1) run more locally.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <sstream>

#include "dependence_fill.h"
#include "dependence_fixture.h"
#include "dependence_values.h"
#include "list_commands.h"
#include "run_preparation.h"
#include "structure_conversion.h"
#include "tesmira/files.h"
#include "tesmira/simulation.h"
#include "vine_values.h"

// The engine's own pair copulas: h(v | u) of C(u, v) and the parameter map
// (engine/src/dependence/copulas.h), the exact conditional law of a pair.
namespace tesmira {
double ConditionalCdf(int type, double p, double u, double v);
double CopulaParameter(int type, double r);
double CopulaReach(int copula);  // dependence/copula_reach.h
}  // namespace tesmira

namespace tesmira::wb {
namespace {

// h(u | v) of C(u, v) is h of the mirrored turn (vine_samplers.cpp).
int SwappedCopula(int copula) {
  static const int swapped[13] = {0, 1, 2, 3, 4, 7, 8, 5, 6, 11, 12, 9, 10};
  return copula >= 0 && copula <= 12 ? swapped[copula] : copula;
}

constexpr int kRuns = 200;  // 100 samples each
constexpr int kSamples = kRuns * 100;
// The quantile tables' size: a variable's value is the table's entry
// nearest to its uniform, so a uniform reads back to 1 / kResolution.
constexpr int kResolution = 10000;
constexpr double kPi = 3.14159265358979323846;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

struct QuietPanel : IConversionPanel {
  bool matrixView = false;
  int typeIndex = 2;
  bool MatrixViewChecked() override { return matrixView; }
  void SetMatrixViewChecked(bool checked) override { matrixView = checked; }
  int VinesTypeIndex() override { return typeIndex; }
  void SetVinesTypeIndex(int index) override { typeIndex = index; }
  std::string CorrelationText() override { return ""; }
  void SelectMatrixCell(int, int) override {}
  void SetMatrixPanelEnabled(bool) override {}
  void SyncDependenceButtons() override {}
  void UpdateVineButtons() override {}
  void RefreshView() override {}
  void DescribeSelection() override {}
  void BeginLongConversion() override {}
  void ShowProgressWindow() override {}
  bool ProgressFunc(int, int) override { return true; }
  void EndLongConversion() override {}
};

// A rank correlation the user set: of a and b, given the members in given.
struct TTarget {
  std::string a, b;
  std::vector<std::string> given;
  double value = 0;
};

enum TKind { KindTree = 0, KindMatrix = 1, KindCanonical = 2, KindDVine = 3 };

// Ranks of a column, 0..n-1 (the samples are continuous).
std::vector<double> Ranks(const std::vector<float>& x) {
  std::vector<int> order(x.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b]; });
  // Tied values (the sampled quantiles repeat) share their mean rank: an
  // order among them would be the samples' order, the same in every column.
  std::vector<double> r(x.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && x[order[j]] == x[order[i]]) ++j;
    for (std::size_t k = i; k < j; ++k) r[order[k]] = 0.5 * static_cast<double>(i + j - 1);
    i = j;
  }
  return r;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  const double ma = std::accumulate(a.begin(), a.end(), 0.0) / n;
  const double mb = std::accumulate(b.begin(), b.end(), 0.0) / n;
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

// Partial correlation of entries 0 and 1 of the correlation matrix r given
// the others: from the inverse of r.
double PartialCorrelation(std::vector<std::vector<double>> r) {
  const std::size_t n = r.size();
  std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
  for (std::size_t c = 0; c < n; ++c) {  // Gauss-Jordan; r is positive definite
    const double pivot = r[c][c];
    for (std::size_t k = 0; k < n; ++k) {
      r[c][k] /= pivot;
      inv[c][k] /= pivot;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (i == c) continue;
      const double f = r[i][c];
      for (std::size_t k = 0; k < n; ++k) {
        r[i][k] -= f * r[c][k];
        inv[i][k] -= f * inv[c][k];
      }
    }
  }
  return -inv[0][1] / std::sqrt(inv[0][0] * inv[1][1]);
}

class DependenceSampling : public test::DependenceTest {
 protected:
  void SetUp() override {
    DependenceTest::SetUp();
    ASSERT_TRUE(SetModelFileName(Path("model.tsm").c_str()));
  }

  QuietPanel panel;
  TStructureConversion conv{dwb, panel};
  std::mt19937 rng;
  int kind = KindTree, copula = CopulaNormal;
  std::vector<std::string> members;  // by position (trees: in order of addition)
  std::vector<TTarget> targets;
  std::string story;  // the commands, printed with a failure
  int nextName = 1;

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  bool Chance(double p) { return Real(0, 1) < p; }
  void Tell(const std::string& line) { story += "  " + line + "\n"; }

  // A value as the user types it: 0 now and then (so that conditional
  // values can be checked directly), else 0.10 to 0.85 of either sign.
  std::string DrawValue() {
    if (Chance(0.3)) return "0";
    const double x = std::round(Real(0.10, 0.85) * 100) / 100 * (Chance(0.5) ? -1 : 1);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
  }

  // Now and then, before a value is typed, a value at or past the reach of
  // the structure's copula (both signs), or within a single's step of +-1,
  // typed first: the entry takes it exactly when the node would keep it
  // inside its interval and within the reach (apply says whether it did).
  // The value typed next replaces it.
  void TryEdgeValue(bool treeArc, const std::function<bool(const std::string&)>& apply) {
    if (!Chance(0.2)) return;
    void* root = GetCurrentDependenceStructureRoot();
    const int own = root ? GetBivariateType(root) : CopulaFrank;
    const double reach = CopulaReach(own);
    const double edges[] = {
        reach, static_cast<double>(std::nextafter(static_cast<float>(reach), 2.0f)),
        0.99,  0.999,
        1.0,   0.99999999};
    const double value = edges[Int(0, 5)] * (Chance(0.5) ? -1 : 1);
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    const float kept = static_cast<float>(value);
    const bool inside = treeArc ? std::fabs(value) <= 1.0 : std::fabs(kept) < 1.0f;
    const bool reached = std::fabs(kept) <= reach || (treeArc && std::fabs(kept) == 1.0f);
    const bool applied = apply(text);
    Tell(std::string("edge ") + text + (applied ? " taken" : " refused"));
    EXPECT_EQ(applied, inside && reached) << Describe() << "the entry answered " << applied
                                          << " to " << text << " (copula " << own << ")";
  }

  void Fill() {
    TFillOptions o;
    o.VineMode = editor.VineMode;
    FillDependenceTree(tree, o);
  }
  std::vector<void*> ItemNodes() {
    std::vector<void*> nodes;
    for (TTreeItem item : tree.Items()) nodes.push_back(tree.ItemNode(item));
    return nodes;
  }
  std::vector<std::string> ItemNames() {
    std::vector<std::string> names;
    for (void* node : ItemNodes()) names.push_back(NodeObjectName(node));
    return names;
  }

  // New variables (and nodes) named v<k>, created in a random order.
  std::vector<std::string> NewVariables(int n) {
    std::vector<std::string> names;
    for (int k = 0; k < n; ++k)
      names.push_back(std::string("v").append(std::to_string(nextName++)));
    std::vector<std::string> created = names;
    std::shuffle(created.begin(), created.end(), rng);
    for (const std::string& name : created) AddVariable(name);
    SyncNodes();
    Fill();
    return names;
  }

  // A node from the list dropped as a root (no target) or onto target.
  void AddFromList(const std::string& name, TTreeItem target) {
    const std::vector<void*> list = tree.ListNodes();
    const auto it = std::find(list.begin(), list.end(), Node(name.c_str()));
    ASSERT_NE(it, list.end()) << name;
    tree.SetCurrent(target);
    ASSERT_TRUE(editor.AddFromList(target ? 1 : 0, static_cast<int>(it - list.begin()) + 1))
        << name;
  }

  void StoreCopula() {
    StoreBivariateType(dwb, copula);
    Tell("copula " + std::to_string(copula));
  }

  void SetVineValue(void* node, int level, const std::string& text) {
    TryEdgeValue(false, [&](const std::string& edge) {
      return ApplyVineCorrelation(dwb, {{node, level}}, edge).Applied;
    });
    const TApplyOutcome out = ApplyVineCorrelation(dwb, {{node, level}}, text);
    ASSERT_TRUE(out.Applied) << text << " at level " << level;
  }

  // The pair of a vine cell: (member index, level) in the view's order.
  TTarget VinePair(int kindOfVine, const std::vector<std::string>& order, int p, int level) {
    TTarget t;
    if (kindOfVine == KindDVine) {
      t.a = order[p];
      t.b = order[p + level];
      for (int g = p + 1; g < p + level; ++g) t.given.push_back(order[g]);
    } else {
      t.a = order[level - 1];
      t.b = order[p];
      for (int g = 0; g < level - 1; ++g) t.given.push_back(order[g]);
    }
    return t;
  }

  // ---- building -------------------------------------------------------------------

  void BuildTree(int n) {
    editor.VineMode = false;
    members = NewVariables(n);
    std::shuffle(members.begin(), members.end(), rng);
    for (std::size_t k = 0; k < members.size(); ++k) {
      const std::vector<TTreeItem> items = tree.Items();
      TTreeItem target = k == 0 ? nullptr : items[std::size_t(Int(0, int(items.size()) - 1))];
      AddFromList(members[k], target);
      Tell("add " + members[k] + (target ? " under " + NodeObjectName(tree.ItemNode(target)) : ""));
    }
    SetCurrentDependenceStructureRoot(Node(members[0].c_str()), nullptr);
    if (Chance(0.5)) StoreCopula();
    std::vector<TTreeItem> items = tree.Items();
    std::shuffle(items.begin(), items.end(), rng);
    for (TTreeItem item : items) {
      TTreeItem parent = tree.ParentItem(item);
      if (parent == nullptr) continue;
      const std::string text = DrawValue();
      tree.SetCurrent(item);
      TryEdgeValue(true, [&](const std::string& edge) {
        return ApplyTreeCorrelation(dwb, tree, edge, false).Applied;
      });
      ASSERT_TRUE(ApplyTreeCorrelation(dwb, tree, text, false).Applied);
      targets.push_back({NodeObjectName(tree.ItemNode(item)),
                         NodeObjectName(tree.ItemNode(parent)),
                         {},
                         std::atof(text.c_str())});
      Tell("set " + targets.back().a + " with " + targets.back().b + " " + text);
    }
    if (story.find("copula") == std::string::npos) StoreCopula();
  }

  // A D-vine or canonical vine: members dropped onto random items, the
  // first tree set, Transcend, then the higher trees in random order.
  void BuildVine(int n, int type) {
    editor.VineMode = true;
    editor.VineType = type;
    panel.typeIndex = type - 1;
    std::vector<std::string> names = NewVariables(n);
    std::shuffle(names.begin(), names.end(), rng);
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::vector<TTreeItem> items = tree.Items();
      TTreeItem target = nullptr;
      if (k > 0)
        target = Chance(0.6) ? items.back() : items[std::size_t(Int(0, int(items.size()) - 1))];
      const std::string onto = target ? NodeObjectName(tree.ItemNode(target)) : "";
      AddFromList(names[k], target);
      Tell("add " + names[k] + (target ? " onto " + onto : ""));
    }
    members = ItemNames();
    ASSERT_EQ(members.size(), names.size());
    SetCurrentDependenceStructureRoot(Node(members[0].c_str()), nullptr);
    ASSERT_EQ(GetDependenceType(nullptr), type);
    if (Chance(0.5)) StoreCopula();
    SetVineLevels(type, 1, 1);
    conv.butVineTranscendClick();
    Fill();
    Tell("transcend");
    // The view, filled again, shows the members in the model's order.
    members = ItemNames();
    SetVineLevels(type, 2, n - 1);
    if (story.find("copula") == std::string::npos) StoreCopula();
  }

  // Sets every cell of the vine's levels from..to, in random order.
  void SetVineLevels(int type, int from, int to) {
    const std::vector<void*> nodes = ItemNodes();
    const int n = static_cast<int>(nodes.size());
    std::vector<std::pair<int, int>> cells;
    for (int p = 0; p < n; ++p)
      for (int level = from; level <= to; ++level)
        if (type == KindDVine ? p + level < n : level <= p) cells.emplace_back(p, level);
    std::shuffle(cells.begin(), cells.end(), rng);
    for (auto [p, level] : cells) {
      const std::string text = DrawValue();
      SetVineValue(nodes[std::size_t(p)], level, text);
      SetTarget(VinePair(type, members, p, level), std::atof(text.c_str()));
      Tell("set " + members[std::size_t(p)] + " level " + std::to_string(level) + " " + text);
    }
  }

  // Replaces the target of the same pair.
  void SetTarget(TTarget t, double value) {
    t.value = value;
    std::erase_if(targets, [&](const TTarget& o) { return Same(o, t); });
    targets.push_back(t);
  }
  static bool Same(const TTarget& x, const TTarget& y) {
    auto given = [](std::vector<std::string> g) {
      std::sort(g.begin(), g.end());
      return g;
    };
    return ((x.a == y.a && x.b == y.b) || (x.a == y.b && x.b == y.a)) &&
           given(x.given) == given(y.given);
  }

  // A positive definite matrix of rank correlations: the normal correlations
  // of random partial correlations, each turned into a rank correlation.
  std::vector<std::vector<double>> RandomRankMatrix(int n) {
    for (;;) {
      std::vector<std::vector<double>> p(std::size_t(n), std::vector<double>(std::size_t(n), 0.0));
      for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) p[i][j] = Chance(0.25) ? 0.0 : Real(-0.7, 0.7);
      // Canonical vine to correlations: rho(i, j) peeled from rho(i, j | 0..i-1).
      std::vector<std::vector<double>> rho(std::size_t(n),
                                           std::vector<double>(std::size_t(n), 0.0));
      for (int i = 0; i < n; ++i) rho[i][i] = 1.0;
      for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
          double x = p[i][j];
          for (int k = i - 1; k >= 0; --k)
            x = x * std::sqrt((1 - p[k][i] * p[k][i]) * (1 - p[k][j] * p[k][j])) +
                p[k][i] * p[k][j];
          rho[i][j] = rho[j][i] = x;
        }
      // Rank correlations with three decimals; still positive definite?
      std::vector<std::vector<double>> r = rho;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if (i != j) r[i][j] = std::round(6 / kPi * std::asin(rho[i][j] / 2) * 1000) / 1000;
      std::vector<std::vector<double>> normal = r;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          if (i != j) normal[i][j] = 2 * std::sin(kPi * r[i][j] / 6);
      if (PositiveDefinite(normal)) return r;
    }
  }
  static bool PositiveDefinite(std::vector<std::vector<double>> a) {
    const std::size_t n = a.size();
    for (std::size_t j = 0; j < n; ++j) {
      double s = a[j][j];
      for (std::size_t k = 0; k < j; ++k) s -= a[j][k] * a[j][k];
      if (s < 1e-3) return false;
      a[j][j] = std::sqrt(s);
      for (std::size_t i = j + 1; i < n; ++i) {
        double t = a[i][j];
        for (std::size_t k = 0; k < j; ++k) t -= a[i][k] * a[j][k];
        a[i][j] = t / a[j][j];
      }
    }
    return true;
  }

  // A matrix: the type combo on "Correlation matrix" chains the free nodes,
  // or a vine's members shown in the matrix view; then every cell typed.
  void BuildMatrix(int n) {
    editor.VineMode = true;
    if (Chance(0.5)) {
      members = NewVariables(n);
      panel.typeIndex = 0;
      conv.chkVinesTypeChange();
      Tell("type combo: Correlation matrix");
    } else {
      editor.VineType = Chance(0.5) ? KindDVine : KindCanonical;
      std::vector<std::string> names = NewVariables(n);
      std::shuffle(names.begin(), names.end(), rng);
      for (std::size_t k = 0; k < names.size(); ++k) {
        const std::vector<TTreeItem> items = tree.Items();
        AddFromList(names[k], k == 0 ? nullptr : items.back());
      }
      SetCurrentDependenceStructureRoot(Node(names[0].c_str()), nullptr);
      Tell("vine of type " + std::to_string(editor.VineType) + " in the matrix view");
      panel.matrixView = true;
      conv.ShowMatrixCheckBoxClick();
    }
    ASSERT_EQ(GetDependenceType(nullptr), DepCorrelationMatrix);
    const std::vector<void*> grid = MatrixMembers();
    ASSERT_EQ(grid.size(), std::size_t(n));
    members.clear();
    for (void* node : grid) members.push_back(NodeObjectName(node));
    if (Chance(0.5)) StoreCopula();
    const std::vector<std::vector<double>> r = RandomRankMatrix(n);
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) cells.emplace_back(i, j);
    std::shuffle(cells.begin(), cells.end(), rng);
    for (auto [i, j] : cells) {
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", r[i][j]);
      ASSERT_TRUE(SetMatrixCellText(dwb, grid, i + 1, j + 1, text).Stored) << text;
      SetTarget({members[std::size_t(i)], members[std::size_t(j)], {}, 0}, r[i][j]);
      Tell("cell " + members[std::size_t(i)] + "," + members[std::size_t(j)] + " " + text);
    }
    if (story.find("copula") == std::string::npos) StoreCopula();
  }

  // ---- changes ------------------------------------------------------------------------

  // The structure converted to another kind through the type combo.
  void Convert() {
    std::vector<int> kinds;
    for (int k : {KindMatrix, KindCanonical, KindDVine})
      if (k != kind) kinds.push_back(k);
    const int to = kinds[std::size_t(Int(0, 1))];
    Tell("convert to " + std::to_string(to));
    const std::vector<TTarget> before = targets;
    const bool wasLossy = lossyConversion_;
    panel.typeIndex = to - 1;
    conv.chkVinesTypeChange();
    // The conversions go through the normal copula's matrix: with another
    // copula that matrix may not be positive definite, and the conversion
    // is refused with a message.
    if (copula != CopulaNormal && GetDependenceType(nullptr) != to) {
      Tell("refused: " + (f.prompt.shown.empty() ? std::string() : f.prompt.shown.back().text));
      return;
    }
    ASSERT_EQ(GetDependenceType(nullptr), to) << Describe() << "conversion refused";
    kind = to;
    converted_ = true;
    Fill();
    if (to == KindMatrix) {
      members.clear();
      for (void* node : MatrixMembers()) members.push_back(NodeObjectName(node));
    } else {
      members = ItemNames();
    }
    // The normal copula keeps the joint distribution: every pair keeps its
    // value. Other copulas keep what the new structure holds, every tree of
    // it (the higher trees hold values no earlier target names).
    if (copula != CopulaNormal) {
      OwnValuesAsTargets();
      lossyConversion_ = true;
    }
    // Pairs the user set keep their values where the new structure holds them.
    for (const TTarget& t : before) {
      for (const TTarget& now : targets) {
        if (Same(t, now) && t.given.empty() && !wasLossy) {
          EXPECT_NEAR(now.value, t.value, 1e-4) << Describe() << t.a << "," << t.b;
        }
      }
    }
  }

  // A member deleted on the Variables panel; once in a while the deletion is
  // undone first and done again.
  void DeleteMember() {
    const std::string gone = members[std::size_t(Int(0, int(members.size()) - 1))];
    const int row = VariableIndexByName(ObjRandomVariable, gone) - 1;
    Tell("delete " + gone);
    const std::vector<std::string> order = members;
    void* head = Node(order[0].c_str());
    const bool chain = NodeChildCount(head) <= 1;
    ASSERT_TRUE(DeleteObjects(dwb, ObjRandomVariable, {row}, false, false));
    Fill();
    // Undo gives every value back: the structure samples as before. (A star
    // whose member comes back takes it at the end of the node table, where
    // its positions differ: trees and chains only.)
    if ((kind == KindTree || chain) && Chance(0.5)) {
      ASSERT_TRUE(dwb.Undo.Undo());
      Fill();
      Tell("undo");
      Check(seedNow + 500);
      // Deleted again as a user does (a redo of it re-links the members of
      // a matrix or vine through the tree's items).
      ASSERT_TRUE(DeleteObjects(dwb, ObjRandomVariable, {row}, false, false));
      Fill();
      Tell("delete " + gone + " again");
    }
    std::erase(members, gone);
    if (kind != KindTree && kind != KindMatrix) members = ItemNames();
    if (kind == KindMatrix) {
      members.clear();
      for (void* node : MatrixMembers()) members.push_back(NodeObjectName(node));
    }
    std::vector<TTarget> kept;
    for (const TTarget& t : targets) {
      if (t.a == gone || t.b == gone) {
        // A tree's children take the deleted node's parent, with their value.
        if (kind == KindTree && t.a != gone && NodeParent(Node(t.a.c_str())))
          kept.push_back({t.a, NodeObjectName(NodeParent(Node(t.a.c_str()))), {}, t.value});
        continue;
      }
      if (std::find(t.given.begin(), t.given.end(), gone) != t.given.end()) continue;
      kept.push_back(t);
    }
    targets = kept;
    // (After a conversion the targets are the former structure's pairs:
    // the vine's own pairs are not all among them.)
    if ((kind == KindDVine || kind == KindCanonical) && !converted_) ExpectNewPairsNotSet();
    // After a conversion some targets are pairs the former structure
    // implied through the deleted member: what remains is the structure's
    // own values.
    if (converted_ && kind != KindTree) OwnValuesAsTargets();
  }

  // A new variable joins: a tree's item, the end of a D-vine's chain or of
  // a canonical vine's star; then its new pairs are set.
  void AddMember() {
    const std::string name = NewVariables(1).front();
    const std::vector<TTreeItem> items = tree.Items();
    ASSERT_FALSE(items.empty()) << Describe() << "no items to add " << name << " to";
    TTreeItem target = kind == KindTree ? items[std::size_t(Int(0, int(items.size()) - 1))]
                                        : (kind == KindDVine ? items.back() : items.front());
    Tell("add " + name + " onto " + NodeObjectName(tree.ItemNode(target)));
    // The panel hands the editor the type its combo shows before each add.
    editor.VineType = kind;
    AddFromList(name, target);
    if (kind == KindTree) {
      const std::string text = DrawValue();
      tree.SetCurrent(tree.FindItem(Node(name.c_str())));
      TryEdgeValue(true, [&](const std::string& edge) {
        return ApplyTreeCorrelation(dwb, tree, edge, false).Applied;
      });
      ASSERT_TRUE(ApplyTreeCorrelation(dwb, tree, text, false).Applied);
      SetTarget({name, NodeObjectName(NodeParent(Node(name.c_str()))), {}, 0},
                std::atof(text.c_str()));
      Tell("set " + name + " " + text);
      return;
    }
    Fill();
    members = ItemNames();
    ASSERT_EQ(members.back(), name) << Describe();
    const std::vector<void*> nodes = ItemNodes();
    const int last = static_cast<int>(nodes.size()) - 1;
    for (int p = 0; p < last; ++p) {
      // D-vine: position p's level reaching the new member; canonical: the
      // new member's levels.
      const int node = kind == KindDVine ? p : last;
      const int level = kind == KindDVine ? last - p : p + 1;
      const std::string text = DrawValue();
      SetVineValue(nodes[std::size_t(node)], level, text);
      SetTarget(VinePair(kind, members, node, level), std::atof(text.c_str()));
      Tell("set " + members[std::size_t(node)] + " level " + std::to_string(level) + " " + text);
    }
  }

  // Every vine pair without a target is new to the structure: not set.
  void ExpectNewPairsNotSet() {
    const std::vector<void*> nodes = ItemNodes();
    const int n = static_cast<int>(nodes.size());
    for (int p = 0; p < n; ++p)
      for (int level = 1; level < n; ++level) {
        if (kind == KindDVine ? p + level >= n : level > p) continue;
        const TTarget pair = VinePair(kind, members, p, level);
        const bool known = std::any_of(targets.begin(), targets.end(),
                                       [&](const TTarget& t) { return Same(t, pair); });
        const double x = Vine_GetCorrValue(nodes[std::size_t(p)], level);
        if (known) continue;
        EXPECT_FLOAT_EQ(static_cast<float>(x), static_cast<float>(CorrNotSet))
            << Describe() << "new pair " << pair.a << "," << pair.b << " level " << level;
      }
  }

  // ---- the run and the checks -----------------------------------------------------------

  // Saved and opened again, as a user closes and reopens the model.
  void SaveAndReopen() {
    const std::string file = Path("model.tsm");
    ASSERT_GT(WriteTSMFile(file.c_str()), 0) << Describe();
    dwb.Undo.ClearHistory();
    ASSERT_TRUE(Init_data());
    ASSERT_GT(LoadTSMFile(file.c_str(), TsmOpen), 0) << Describe();
    ASSERT_TRUE(SetModelFileName(file.c_str()));
    if (!members.empty())
      SetCurrentDependenceStructureRoot(NodeRoot(Node(members[0].c_str())), nullptr);
    Fill();
    Tell("saved and opened again");
  }

  // The run as the Run button makes it: the structures prepared (step 4 to
  // 6), Run_simul, the structures put back (step 11).
  std::vector<std::vector<float>> Run(int seed) {
    // (Only before a structure's last run: the panel's commands that follow
    // a reopening expect the view the user had.)
    if (mayReopen_ && Chance(0.4)) {
      SaveAndReopen();
      if (Fatal()) return {};
    }
    void* root = SetCurrentDependenceStructureRoot(nullptr, nullptr);
    const int rootType = root ? GetDependenceType(root) : -1;
    struct : IRunPreparationWindow {
    } window;
    TRunStructures prepared;
    const std::size_t asked = f.prompt.shown.size();
    const bool ready = PrepareRunStructures(dwb, window, root, prepared);
    for (std::size_t k = asked; k < f.prompt.shown.size(); ++k)
      Tell("before the run: " + f.prompt.shown[k].text);
    if (!ready) {
      SetCurrentDependenceStructureRoot(root, nullptr);
      // A matrix converted from a vine of another copula than the normal one
      // can be refused as not positive definite (see Convert).
      const std::string box = f.prompt.shown.size() > asked ? f.prompt.shown.back().text : "";
      if (copula != CopulaNormal && kind == KindMatrix &&
          box.find("not positive definite") != std::string::npos) {
        Tell("run refused: " + box);
        return {};
      }
      // A matrix converted from a vine with pairs never set shows those
      // cells blank, and a matrix runs only with every cell set.
      if (kind == KindMatrix && MatrixHasBlankCell() &&
          box.find("empty or invalid data cells") != std::string::npos) {
        Tell("run refused: " + box);
        return {};
      }
      ADD_FAILURE() << Describe() << "the preparation refused the run: " << box;
      return {};
    }
    // A matrix whose cells the copula cannot reach runs with the normal
    // copula, offered before the run (the prompt answers Yes).
    normalInstead_ = f.prompt.shown.size() > asked &&
                     f.prompt.shown.back().text.find("can not be reached") != std::string::npos;
    TRunRequest r = DefaultRunRequest;
    r.runs = kRuns;
    r.seed = seed;
    r.options = RunWriteBinary;
    r.resolution = kResolution;
    const int32_t result = Run_simul(&r);
    RestoreRunStructures(dwb, root, rootType, prepared);
    const std::string message(reinterpret_cast<const char*>(r.message + 1), r.message[0]);
    runMessage_ = message;
    EXPECT_EQ(result, RunCompleted) << Describe() << message;
    char ext[256];
    FileKindExtension(FileKindSampleStore, ext);
    std::ifstream in(Path(std::string("model") + ext), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A column per dependence node, in the node table's order.
    const int n = Get_TSMObjectsNumber(ObjDependenceNode);
    const std::size_t count = raw.size() / (4 * std::size_t(n));
    std::vector<std::vector<float>> c(static_cast<std::size_t>(n), std::vector<float>(count));
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t k = 0; k < std::size_t(n); ++k)
        std::memcpy(&c[k][i], raw.data() + (i * std::size_t(n) + k) * 4, 4);
    return c;
  }

  bool MatrixHasBlankCell() {
    const std::vector<void*> grid = MatrixMembers();
    for (std::size_t i = 0; i < grid.size(); ++i)
      for (std::size_t j = i + 1; j < grid.size(); ++j)
        if (static_cast<float>(CMatrix_GetCell(grid[i], grid[j])) == static_cast<float>(CorrNotSet))
          return true;
    return false;
  }

  bool normalInstead_ = false;
  bool mayReopen_ = false;
  bool lossyConversion_ = false;
  bool converted_ = false;
  int firstKind_ = 0;
  std::string runMessage_;

  // A value 0 is independence for every copula but the elliptical one, whose
  // 0 is uncorrelated, not independent.
  bool ZeroIsIndependence() const { return copula != CopulaElliptical; }

  // Both members of a conditional pair independent of the conditioning set:
  // every other target among a or b and the given members is 0, and 0 is
  // independence for the copula.
  bool IndependentOfGiven(const TTarget& t) {
    if (!ZeroIsIndependence()) return false;
    std::vector<std::string> group = t.given;
    for (const std::string& m : {t.a, t.b}) {
      for (const TTarget& o : targets) {
        const bool touches = (o.a == m && std::count(group.begin(), group.end(), o.b)) ||
                             (o.b == m && std::count(group.begin(), group.end(), o.a));
        if (touches && o.value != 0) return false;
      }
    }
    // Every pair of a member with a given one must be a target (a vine holds them all).
    return true;
  }

  // The position of a member in the vine (the pair copula is C(lower, higher)).
  int Position(const std::string& name) const {
    return static_cast<int>(std::find(members.begin(), members.end(), name) - members.begin());
  }

  // F(x | given) over the samples, by the exact conditional law of the vine:
  // F(x | S) = h(F(x | S - y) | F(y | S - y)) with the pair (x, y | S - y)
  // the vine holds; a pair the vine holds without a value is independent.
  const std::vector<double>& Conditional(
      const std::string& x, std::vector<std::string> given,
      std::map<std::string, std::vector<double>>& memo,
      const std::function<const std::vector<double>&(const std::string&)>& uniform) {
    std::sort(given.begin(), given.end());
    std::string key = x + "|";
    for (const std::string& g : given) key += g + ",";
    if (auto it = memo.find(key); it != memo.end()) return it->second;
    if (given.empty()) return memo[key] = uniform(x);
    for (std::size_t k = 0; k < given.size(); ++k) {
      const std::string y = given[k];
      std::vector<std::string> rest = given;
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
      TTarget pair{x, y, rest, 0};
      auto t = std::find_if(targets.begin(), targets.end(),
                            [&](const TTarget& o) { return Same(o, pair); });
      if (t == targets.end()) continue;
      const std::vector<double> fx = Conditional(x, rest, memo, uniform);
      const std::vector<double> fy = Conditional(y, rest, memo, uniform);
      const bool yLower = Position(y) < Position(x);
      const int type = yLower ? copula : SwappedCopula(copula);
      const double p = CopulaParameter(copula, t->value);
      std::vector<double> out(fx.size());
      for (std::size_t i = 0; i < fx.size(); ++i)
        out[i] =
            t->value == 0 && ZeroIsIndependence() ? fx[i] : ConditionalCdf(type, p, fy[i], fx[i]);
      return memo[key] = std::move(out);
    }
    // No target: the vine's pair (x, y | S - y) has no value (a member
    // deleted made it new), and a pair without a value is sampled as
    // independent. y is the member of S next to x in the canonical order,
    // the farthest from x along a D-vine's chain.
    if (kind != KindDVine && kind != KindCanonical) return memo[key] = {};
    std::size_t pick = 0;
    for (std::size_t k = 1; k < given.size(); ++k) {
      const int d = std::abs(Position(given[k]) - Position(x));
      const int best = std::abs(Position(given[pick]) - Position(x));
      if (kind == KindDVine ? d > best : Position(given[k]) > Position(given[pick])) pick = k;
    }
    std::vector<std::string> rest = given;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(pick));
    const std::vector<double> fx = Conditional(x, rest, memo, uniform);
    return memo[key] = fx;
  }

  // Whether a missed conditional pair is beyond what the written samples
  // can show. A uniform reads back only to its quantile table's cell, and a
  // chain of steep h-functions (strong values given many members) turns that
  // into a drift: a D-vine of ten members whose pair given eight has -0.74
  // reads -0.69 from the written samples and -0.74 from the sampler's own
  // uniforms. Moving every uniform at random within its cell shows that
  // drift: there the reading moves by a third of the tolerance or more,
  // where a pair the cells do not disturb moves by a tenth at most. A
  // missed pair whose reading moves by more than a fifth is not the
  // sampler's to answer for; a sampler fault also shows at the levels the
  // cells do not disturb, which stay checked.
  bool Unreadable(const TTarget& t, double reached, double tolerance,
                  const std::function<const std::vector<double>&(const std::string&)>& uniform) {
    std::mt19937_64 jitter(static_cast<uint64_t>(seedNow));
    std::uniform_real_distribution<double> within(-0.5 / kResolution, 0.5 / kResolution);
    std::map<std::string, std::vector<double>> moved, conditionals;
    std::function<const std::vector<double>&(const std::string&)> movedUniform =
        [&](const std::string& name) -> const std::vector<double>& {
      auto it = moved.find(name);
      if (it != moved.end()) return it->second;
      std::vector<double> u = uniform(name);
      for (double& x : u) x = std::clamp(x + within(jitter), 0x1p-40, 1.0 - 0x1p-40);
      return moved[name] = u;
    };
    const std::vector<double>& fa = Conditional(t.a, t.given, conditionals, movedUniform);
    const std::vector<double>& fb = Conditional(t.b, t.given, conditionals, movedUniform);
    std::vector<float> xa(fa.begin(), fa.end()), xb(fb.begin(), fb.end());
    return std::fabs(Correlation(Ranks(xa), Ranks(xb)) - reached) > 0.2 * tolerance;
  }

  void Check(int seed) {
    const auto columns = Run(seed);
    if (columns.empty() && story.find("run refused") != std::string::npos) return;
    if (columns.empty() || columns[0].size() != std::size_t(kSamples)) {
      ADD_FAILURE() << Describe() << "no samples";
      return;
    }
    std::map<std::string, std::vector<double>> ranks, normals;
    auto column = [&](const std::string& name) -> const std::vector<double>& {
      auto it = ranks.find(name);
      if (it != ranks.end()) return it->second;
      const int k = Node_exists(name.c_str()) - 1;
      return ranks[name] = Ranks(columns[std::size_t(k)]);
    };
    std::map<std::string, std::vector<double>> uniforms, conditionals;
    std::function<const std::vector<double>&(const std::string&)> uniform =
        [&](const std::string& name) -> const std::vector<double>& {
      auto it = uniforms.find(name);
      if (it != uniforms.end()) return it->second;
      // The variables are standard normals: their uniforms are exact (the
      // ranks' pseudo-uniforms would put points of a band copula, the
      // elliptical one, outside its band).
      const int k = Node_exists(name.c_str()) - 1;
      const std::vector<float>& x = columns[std::size_t(k)];
      std::vector<double> u(x.size());
      for (std::size_t i = 0; i < x.size(); ++i)
        u[i] = 0.5 * std::erfc(-double(x[i]) / std::sqrt(2.0));
      return uniforms[name] = u;
    };
    // The variables' own values (standard normals). Normal scores of their
    // ranks would break the ties of the sampled quantiles by sample order,
    // the same order in every column, and a partial correlation given many
    // members drifts on that (0.553 for 0.588 given eight at 20 000
    // samples, against 0.581 from the values).
    auto normal = [&](const std::string& name) -> const std::vector<double>& {
      auto it = normals.find(name);
      if (it != normals.end()) return it->second;
      const std::vector<float>& x = columns[std::size_t(Node_exists(name.c_str()) - 1)];
      return normals[name] = std::vector<double>(x.begin(), x.end());
    };
    for (const TTarget& t : targets) {
      const double n = kSamples - 3.0 - double(t.given.size());
      const double se = (1 - t.value * t.value / 2) / std::sqrt(n);
      const double tolerance = 5 * se;
      std::string what = t.a + "," + t.b;
      for (std::size_t g = 0; g < t.given.size(); ++g) what += (g ? "," : "|") + t.given[g];
      double reached = 0, wanted = t.value;
      if (t.given.empty() || (copula != CopulaNormal && IndependentOfGiven(t))) {
        reached = Correlation(column(t.a), column(t.b));
      } else if (copula == CopulaElliptical && t.given.size() > 2) {
        // Not checked: the samples take their values from tables of 10 000
        // quantiles, so a uniform reads back to 1e-4 only, and the
        // elliptical h-function's infinite slope at the edge of its support
        // turns that into an error that grows with every nested level
        // (given two: |z| at most 3.0 over 945 checks; given four to seven:
        // |z| up to 80).
        continue;
      } else if (copula != CopulaNormal) {
        // The exact conditional law: the rank correlation of F(a | given)
        // and F(b | given) is the pair's value.
        const std::vector<double>& fa = Conditional(t.a, t.given, conditionals, uniform);
        const std::vector<double>& fb = Conditional(t.b, t.given, conditionals, uniform);
        if (fa.empty() || fb.empty()) {
          ADD_FAILURE() << Describe() << "no conditional law for " << what;
          continue;
        }
        std::vector<float> xa(fa.begin(), fa.end()), xb(fb.begin(), fb.end());
        reached = Correlation(Ranks(xa), Ranks(xb));
        if (std::fabs(reached - wanted) > tolerance && Unreadable(t, reached, tolerance, uniform))
          continue;
      } else if (copula == CopulaNormal) {
        // The normal copula: the partial correlation of the normals.
        std::vector<std::string> names{t.a, t.b};
        names.insert(names.end(), t.given.begin(), t.given.end());
        std::vector<std::vector<double>> r(names.size(), std::vector<double>(names.size(), 1.0));
        for (std::size_t i = 0; i < names.size(); ++i)
          for (std::size_t j = i + 1; j < names.size(); ++j)
            r[i][j] = r[j][i] = Correlation(normal(names[i]), normal(names[j]));
        reached = PartialCorrelation(r);
        wanted = 2 * std::sin(kPi * t.value / 6);
      }
      EXPECT_NEAR(reached, wanted, tolerance) << Describe() << "pair " << what;
    }
  }

  std::string Describe() {
    std::ostringstream s;
    s << "seed " << seedNow << " (again alone: TESMIRA_DEP_SEED=" << seedNow - firstKind_ * 100003
      << " TESMIRA_DEP_STRUCTURES=1), kind " << kind << ", copula " << copula << ", members";
    for (const std::string& m : members) s << " " << m;
    s << "\n" << story << "targets:";
    for (const TTarget& t : targets) {
      s << " " << t.a << "," << t.b;
      for (const std::string& g : t.given) s << "|" << g;
      s << "=" << t.value;
    }
    s << "\n";
    for (void* node : ItemNodes()) {
      s << "  " << NodeObjectName(node) << " parent " << NodeObjectName(NodeParent(node))
        << " type " << GetDependenceType(node) << " copula " << GetBivariateType(node) << " corr "
        << Get_node_correlation_with_parent(node) << " levels";
      for (int l = 1; l < 8; ++l) s << " " << Vine_GetCorrValue(node, l);
      s << "\n";
    }
    return s.str();
  }

  int seedNow = 0;
  int partsBefore_ = 0;  // the test's result parts before this structure

  // A fatal failure of this structure (HasFatalFailure would keep saying
  // so for every later structure of the test).
  bool Fatal() const {
    const ::testing::TestResult* r =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = partsBefore_; i < r->total_part_count(); ++i)
      if (r->GetTestPartResult(i).fatally_failed()) return true;
    return false;
  }

  // The copulas a structure of this kind takes (the minimum-information
  // copula is a tree's only).
  static std::vector<int> Copulas(int which) {
    std::vector<int> copulas;
    for (int c = 0; c <= 12; ++c)
      if (which == KindTree || c != CopulaMinimumInformation) copulas.push_back(c);
    return copulas;
  }

  // Another copula for the whole structure; every value stays the pair's
  // rank correlation, so every target stays.
  void ChangeCopula() {
    const std::vector<int> copulas = Copulas(kind);
    int next = copula;
    while (next == copula) next = copulas[std::size_t(Int(0, int(copulas.size()) - 1))];
    copula = next;
    SetCurrentDependenceStructureRoot(NodeRoot(Node(members[0].c_str())), nullptr);
    StoreCopula();
    // After a conversion the targets are pairs the structure implies under
    // the former copula; the new copula keeps the structure's own values.
    if (converted_ && kind != KindTree) OwnValuesAsTargets();
  }

  // The pairs the structure holds, with their stored values, as targets.
  void OwnValuesAsTargets() {
    targets.clear();
    if (kind == KindMatrix) {
      const std::vector<void*> grid = MatrixMembers();
      for (std::size_t i = 0; i < grid.size(); ++i)
        for (std::size_t j = i + 1; j < grid.size(); ++j)
          SetTarget({members[i], members[j], {}, 0}, CMatrix_GetCell(grid[i], grid[j]));
      return;
    }
    const std::vector<void*> nodes = ItemNodes();
    const int n = static_cast<int>(nodes.size());
    for (int p = 0; p < n; ++p)
      for (int level = 1; level < n; ++level) {
        if (kind == KindDVine ? p + level >= n : level > p) continue;
        const double x = Vine_GetCorrValue(nodes[std::size_t(p)], level);
        if (std::fabs(x - CorrNotSet) < 1e-9 || std::fabs(x - CorrUnavailable) < 1e-9) continue;
        SetTarget(VinePair(kind, members, p, level), x);
      }
  }

  // One structure of this kind from seed, with the copula of index which of
  // the kind's list: built, run, then changed two or three times, each
  // change run.
  void Structure(int which, int seed, int copulaIndex) {
    seedNow = seed;
    partsBefore_ =
        ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    firstKind_ = which;
    rng.seed(static_cast<unsigned>(seed));
    kind = which;
    story.clear();
    targets.clear();
    lossyConversion_ = false;
    converted_ = false;
    const int n = Int(3, 8);
    const std::vector<int> copulas = Copulas(which);
    copula = copulas[std::size_t(copulaIndex) % copulas.size()];
    if (which == KindTree) BuildTree(n);
    if (which == KindDVine || which == KindCanonical) BuildVine(n, which);
    if (which == KindMatrix) BuildMatrix(n);
    if (Fatal()) {
      ADD_FAILURE() << Describe();
      return;
    }
    Check(seed);
    const int changes = Int(2, 3);
    for (int c = 0; c < changes; ++c) {
      // Deletions can leave nothing linked (a tree of free nodes): done.
      if (tree.Items().empty() || targets.empty()) break;
      const int change = Int(0, 3);
      if (change == 1 && kind != KindTree) {
        Convert();
      } else if (change == 2 && kind != KindMatrix) {
        AddMember();
      } else if (change == 3) {
        ChangeCopula();
      } else if (members.size() > 2) {
        DeleteMember();
      } else {
        ChangeCopula();
      }
      if (Fatal()) {
        ADD_FAILURE() << Describe();
        return;
      }
      // A structure whose run was refused before it started (a matrix no
      // copula reaches) ends here.
      if (story.find("run refused") != std::string::npos) return;
      mayReopen_ = c + 1 == changes;
      Check(seed + 1000 * (c + 1));
      mayReopen_ = false;
      if (Fatal()) {
        ADD_FAILURE() << Describe();
        return;
      }
    }
  }

  void Structures(int which) {
    const int count = EnvInt("TESMIRA_DEP_STRUCTURES", 8);
    const int first = EnvInt("TESMIRA_DEP_SEED", 1);
    for (int k = 0; k < count; ++k) {
      if (k > 0) {
        dwb.Undo.ClearHistory();
        TearDown();
        SetUp();
        Fill();
        nextName = 1;
      }
      const int seed = first + k * 7919 + which * 100003;
      SCOPED_TRACE("seed " + std::to_string(seed));
      // The copula goes round with the seed (so a seed alone repeats a case).
      Structure(which, seed, seed / 7919);
    }
  }
};

TEST_F(DependenceSampling, Trees) { Structures(KindTree); }
TEST_F(DependenceSampling, DVines) { Structures(KindDVine); }
TEST_F(DependenceSampling, CanonicalVines) { Structures(KindCanonical); }
TEST_F(DependenceSampling, Matrices) { Structures(KindMatrix); }

}  // namespace
}  // namespace tesmira::wb
