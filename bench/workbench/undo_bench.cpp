// Deletes every second of 1000 variables as one undo group, then times the
// delete, the undo (which re-creates the 500 and moves each back to its
// place) and the redo.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/short_string.h"
#include "undo_items.h"
#include "workbench.h"

namespace {

using namespace tesmira::wb;

// Answers every question with Ok, so no message can stop a run.
struct QuietPrompt : IPrompt {
  TAnswer Ask(TMessageKind, const std::string&, unsigned) override { return TAnswer::Ok; }
};
// Cancels every open and save dialog.
struct NoChooser : IFileChooser {
  bool ChooseOpen(const TFileDialogOptions&, std::vector<std::string>&) override { return false; }
  bool ChooseSave(const TFileDialogOptions&, std::string&) override { return false; }
};
// A dependence tree that holds no items and ignores every change.
struct NoTree : IDependenceTree {
  std::vector<TTreeItem> Items() override { return {}; }
  void* ItemNode(TTreeItem) override { return nullptr; }
  TTreeItem ParentItem(TTreeItem) override { return nullptr; }
  TTreeItem AddTopLevelItem(const std::string&, void*) override { return nullptr; }
  TTreeItem InsertFirstSibling(TTreeItem, const std::string&, void*) override { return nullptr; }
  void MoveToTopLevel(TTreeItem) override {}
  void MoveUnder(TTreeItem, TTreeItem) override {}
  void RemoveItem(TTreeItem) override {}
  void SelectItem(TTreeItem) override {}
  void SetItemText(TTreeItem, const std::string&) override {}
  void SortAlphabetically() override {}
  void RemoveAvailableNode(void*) override {}
  void AddAvailableNode(const std::string&, const std::string&, void*) override {}
  void SortAvailableNodes() override {}
};
// A window that ignores every update; its list count is the model's count for kind 1, the same
// count checked after each run.
struct NoWindow : IWorkbenchUi {
  NoTree tree;
  void UpdateView(unsigned) override {}
  void UpdateSaveButton() override {}
  TPanel VisiblePanel() const override { return TPanel::None; }
  void ChangePanel(TPanel) override {}
  int ListItemCount(TObjectList) override { return Get_TSMObjectsNumber(1); }
  void SelectListItem(TObjectList, int) override {}
  void ListClick(TObjectList) override {}
  void ReloadVariableFrame(TFrameReload) override {}
  void ReloadFormulaFrame(TFrameReload) override {}
  void ClearUserDefinedQuantiles() override {}
  bool DependenceTreeButtonDown() override { return false; }
  void RepaintDependenceGrid() override {}
  void RepaintVineView() override {}
  void RebuildUserVineLevels() override {}
  IDependenceTree& DependenceTree() override { return tree; }
  std::vector<void*> MatrixNodes() override { return {}; }
};

// Resets the model and creates v0 to v999 as standard normals (mean parameter zero, second
// parameter 1).
void BuildModel() {
  Init_data();
  for (int i = 0; i < 1000; ++i) {
    TExtendedRandomVariable rv;
    std::memset(&rv, 0, sizeof rv);
    tesmira::SetShortString(rv.distribution.name, "v" + std::to_string(i));
    rv.distribution.distType = DistNormal;
    rv.distribution.u.params[1] = 1.0;
    Create_TSMObject(ObjRandomVariable, &rv);
  }
}

// Deletes v0, v2, ..., v998, 500 variables; each is recorded with its position and a copy of its
// record before Delete_TSMObject, since rv points into the model and would be gone afterwards.
void DeleteHalf(TWorkbench& wb) {
  // The group collects all 500 items, and Push puts them on the history as one step, so one Undo
  // restores them all.
  CurrentUndoGroup group(wb.Undo);
  for (int i = 0; i < 1000; i += 2) {
    std::string name = "v" + std::to_string(i);
    TExtendedRandomVariable* rv = Fetch_extended_random_variable(0, name.c_str());
    group.AddItem(std::make_unique<TUndoRanVar>(UndoDelete, ObjectPosition(rv, 1), *rv));
    Delete_TSMObject(rv);
  }
  group.Push();
}

// arg 0: delete, 1: undo, 2: redo.
void BM_DeleteHalfOf1000(benchmark::State& state) {
  QuietPrompt prompt;
  NoChooser chooser;
  NoWindow ui;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh workbench each iteration starts with an empty undo history.
    TWorkbench wb(prompt, chooser, ui);
    BuildModel();
    // The steps before the timed one run untimed: argument 1 deletes first so only the undo is
    // timed, argument 2 deletes and undoes so only the redo is timed.
    if (state.range(0) > 0) DeleteHalf(wb);
    if (state.range(0) > 1) wb.Undo.Undo();
    state.ResumeTiming();
    switch (state.range(0)) {
      case 0: DeleteHalf(wb); break;
      case 1: wb.Undo.Undo(); break;
      default: wb.Undo.Redo(); break;
    }
    state.PauseTiming();
    // An undo must leave all 1000 variables; a delete or a redo must leave 500, else the run is
    // marked as failed.
    if (Get_TSMObjectsNumber(1) != (state.range(0) == 1 ? 1000 : 500))
      state.SkipWithError("wrong variable count");
    // The model is released outside the timing, before the next iteration rebuilds it.
    End_data();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteHalfOf1000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
