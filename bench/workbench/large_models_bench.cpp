// The workbench's commands on large models, timed here rather than in the
// tests (which count the engine's table look-ups instead): filling the
// dependence tree with 1000 nodes as a star and as a chain, a drop among 1000
// sibling roots, the list commands on 1000 variables and 500 formulas, and
// the levels of a user-defined vine over a path of 200. Each benchmark also
// reports the look-ups it made ("scans").
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_objects.h"
#include "dependence_edit.h"
#include "dependence_fill.h"
#include "dependence_tree.h"
#include "fakes.h"
#include "list_commands.h"
#include "model_helpers.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "ud_vine.h"
#include "workbench.h"
#include "zozivor_graph.h"

namespace {

using namespace tesmira::wb;

struct MemoryTreeUi : test::FakeUi {
  TMemoryDepTree mem;
  IDependenceTree& DependenceTree() override { return mem; }
};

struct Bench {
  test::FakePrompt prompt;
  test::FakeChooser chooser;
  MemoryTreeUi ui;
  TWorkbench wb{prompt, chooser, ui};
};

using bench::AddFormula;
using bench::AddVariable;

void* Node(const std::string& name) { return Fetch_dep_node(0, name.c_str()); }
void Attach(const std::string& child, const std::string& parent) {
  void* p = Node(parent);
  Process_dep_node(Node(child), &p, nullptr, DepNodeAttach);
}
std::vector<std::string> Variables(int n) {
  Init_data();
  std::vector<std::string> names;
  for (int k = 0; k < n; ++k) names.push_back("v" + std::to_string(k));
  for (const std::string& name : names) AddVariable(name);
  Update_TSMObjects(ObjDependenceNode);
  return names;
}

void ReportScans(benchmark::State& state, std::uint64_t scans) {
  state.counters["scans"] =
      benchmark::Counter(static_cast<double>(scans), benchmark::Counter::kAvgIterations);
}

// Fill of 1000 nodes: 0 a star (a quarter under the root, three under each
// of those), 1 a chain.
void BM_FillDependenceTree(benchmark::State& state) {
  const std::vector<std::string> names = Variables(1000);
  const std::size_t first = names.size() / 4;
  for (std::size_t k = 1; k < names.size(); ++k) {
    if (state.range(0) == 1)
      Attach(names[k], names[k - 1]);
    else
      Attach(names[k], names[k < first ? 0 : 1 + (k - first) / 3]);
  }
  Bench b;
  std::uint64_t scans = 0;
  for (auto _ : state) {
    const std::uint64_t before = GetTableScanSteps();
    benchmark::DoNotOptimize(FillDependenceTree(b.ui.mem, {}));
    scans += GetTableScanSteps() - before;
  }
  ReportScans(state, scans);
  End_data();
}
BENCHMARK(BM_FillDependenceTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The last of 1000 sibling roots dropped (with Ctrl) onto the first.
void BM_DropAmongSiblings(benchmark::State& state) {
  const std::vector<std::string> names = Variables(1000);
  Bench b;
  TDepTreeEditor editor(b.wb, b.ui.mem);
  std::uint64_t scans = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FillDependenceTree(b.ui.mem, {});
    for (const std::string& name : names) {
      b.ui.mem.RemoveAvailableNode(Node(name));
      b.ui.mem.InsertItem(nullptr, -1, DepItemText(Node(name), false), Node(name));
    }
    b.ui.mem.SetCurrent(b.ui.mem.FindItem(Node(names.back())));
    TDropRequest r;
    r.Source = TDropSource::Tree;
    r.Target = b.ui.mem.FindItem(Node(names.front()));
    r.Flags = HitOnIndent;
    r.Ctrl = true;
    state.ResumeTiming();
    const std::uint64_t before = GetTableScanSteps();
    benchmark::DoNotOptimize(editor.DropIntoTree(r));
    scans += GetTableScanSteps() - before;
    state.PauseTiming();
    for (std::size_t k = 1; k < names.size(); ++k) {
      void* none = nullptr;
      Process_dep_node(Node(names[k]), &none, nullptr, DepNodeDetach);
    }
    b.wb.Undo.ClearHistory();
    state.ResumeTiming();
  }
  ReportScans(state, scans);
  End_data();
}
BENCHMARK(BM_DropAmongSiblings)->Unit(benchmark::kMillisecond);

// Sort and restore 1000 variables, drag every second to the middle, paste
// 500 formulas, delete and undo every variable, copy and paste them all.
void BM_ListCommands(benchmark::State& state) {
  Bench b;
  std::uint64_t scans = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.wb.Undo.ClearHistory();
    Init_data();
    for (int i = 0; i < 1000; ++i) AddVariable("v" + std::to_string((i * 7919) % 1000));
    for (int i = 0; i < 500; ++i) AddFormula("f" + std::to_string(i), "1");
    state.ResumeTiming();
    const std::uint64_t before = GetTableScanSteps();
    TListSortState sort;
    SortList(ObjRandomVariable, sort, 1);
    SortList(ObjRandomVariable, sort, -1);
    std::vector<char> marks(1000, 0);
    for (int i = 0; i < 1000; i += 2) marks[static_cast<std::size_t>(i)] = 1;
    DropOnList(b.wb, ObjRandomVariable, marks, 500, false);
    std::vector<int> all(1000);
    for (int i = 0; i < 1000; ++i) all[static_cast<std::size_t>(i)] = i;
    PasteClipboardBlock(b.wb, ObjFormula,
                        BuildClipboardBlock(ObjFormula, {all.begin(), all.begin() + 500}), -1);
    DeleteObjects(b.wb, ObjRandomVariable, all, false, false);
    b.wb.Undo.Undo();
    const std::string block = BuildClipboardBlock(ObjRandomVariable, all);
    Init_data();
    benchmark::DoNotOptimize(PasteClipboardBlock(b.wb, ObjRandomVariable, block, -1));
    scans += GetTableScanSteps() - before;
  }
  ReportScans(state, scans);
  b.wb.Undo.ClearHistory();
  End_data();
}
BENCHMARK(BM_ListCommands)->Unit(benchmark::kMillisecond);

// Every level of a user-defined vine over a path of 200 variables, with the
// names in full (argument 0) and abbreviated to letters (argument 1).
void BM_UserVinePathLevels(benchmark::State& state) {
  const std::vector<std::string> names = Variables(200);
  Bench b;
  TMemoryDepTree& tree = b.ui.mem;
  FillDependenceTree(tree, {});
  tree.RemoveAvailableNode(Node(names[0]));
  TTreeItem parent =
      tree.InsertItem(nullptr, -1, DepItemText(Node(names[0]), false), Node(names[0]));
  for (std::size_t i = 1; i < names.size(); ++i) {
    Attach(names[i], names[i - 1]);
    tree.RemoveAvailableNode(Node(names[i]));
    parent = tree.InsertItem(parent, -1, DepItemText(Node(names[i]), false), Node(names[i]));
  }
  SetCurrentDependenceStructureRoot(Node(names[0]), "");
  SetDependenceType(nullptr, DepUserVine);
  const TTextWidth width =
      state.range(0)
          ? TTextWidth([](const std::string& s) { return 7 * static_cast<int>(s.size()); })
          : TTextWidth{};
  for (auto _ : state) {
    TUDVineLevels levels;
    levels.BuildFirst(UDTreeDescription(tree));
    benchmark::DoNotOptimize(
        levels.BuildLevels(static_cast<int>(tree.Items().size()), b.wb, width));
  }
  End_data();
}
BENCHMARK(BM_UserVinePathLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A ZoziVor network of 99 nodes and 300 arcs (999 constants): the graph
// synchronised with the model, then its arc lengths relaxed (100 steps).
void BM_ZoziVorSyncAndRelax(benchmark::State& state) {
  Init_data();
  SetHeaderModelType(3);
  auto constant = [](const std::string& name) { AddVariable(name, DistConstant); };
  for (int n = 1; n <= 99; ++n)
    constant(std::string(n <= 50 ? "s" : "d").append(std::to_string(n)));
  int arcs = 0;
  for (int a = 1; a <= 50 && arcs < 300; ++a)
    for (int b = 51; b <= 99 && arcs < 300; b += 8, ++arcs)
      for (const char* letter : {"c", "l", "u"})
        constant(std::to_string(a) + letter + std::to_string(b));
  Bench b;
  for (auto _ : state) {
    TGraph graph(b.wb);
    graph.SyncWithModel(false);
    if (state.range(0)) graph.Arrange(4, false);
    benchmark::DoNotOptimize(graph.Elements.size());
    graph.Clear();
  }
  End_data();
}
BENCHMARK(BM_ZoziVorSyncAndRelax)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
