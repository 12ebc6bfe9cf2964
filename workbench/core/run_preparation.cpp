#include "run_preparation.h"

#include <string>
#include <vector>

#include "cp437.h"
#include "dependence_tree.h"
#include "services.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// The chain of a D-vine from its root along the first children.
std::vector<void*> Chain(void* root) {
  std::vector<void*> chain{root};
  for (void* x = root; NodeChildCount(x) > 0 && chain.size() <= NodeTable().size();) {
    x = ChildNodes(x).front();
    chain.push_back(x);
  }
  return chain;
}

// The report of the solve running on this thread (the engine's callback
// carries no context of its own).
thread_local const TProgressReport* solveReport = nullptr;

bool SolveProgress(int16_t percent, int32_t total) {
  (void)total;
  return solveReport == nullptr || (*solveReport)(percent);
}

std::string LastVineError() {
  char message[256] = {};
  Vine_RetrieveErrorMessage(message);
  return Cp437ToUtf8(message);
}

void ShowMatrixFailure(TWorkbench& wb) {
  wb.Prompt().Show(TMessageKind::Warning,
                   "Failure with one or more of the correlation matrices in the model. " +
                       LastVineError() + " Simulation is canceled");
}

}  // namespace

std::string CopulaName(int copula) {
  char title[256] = {};
  GetCopulaTitle(copula, title);
  return Cp437ToUtf8(title);
}

std::string ShownStructureName(void* root) {
  char name[256] = {};
  Get_TSMObjectName(ObjRootDependenceNode, root, name);
  return Cp437ToUtf8(std::string(name).substr(0, 32));
}

TCopulaSolve SolveMatrixCopulas(const TProgressReport& report) {
  TCopulaSolve solve;
  solveReport = &report;
  solve.Result = CMatrix_SolveMatrixCopulas(&SolveProgress);
  solveReport = nullptr;
  if (solve.Result == CopulaSolveFailed) solve.Failure = LastVineError();
  return solve;
}

TCopulaCheck CheckMatrixCopulas() {
  TCopulaCheck check;
  check.Result = CMatrix_VerifyForCopula(false, false);
  if (!check.IsRefused()) return check;
  const int32_t count = CMatrix_CopulaRefusalCount();
  for (int32_t k = 0; k < count; ++k) {
    TRefusedMatrix m;
    int32_t cells = 0;
    if (!CMatrix_GetRefusedMatrix(k, &m.Root, &m.Copula, &cells, &m.NormalReaches)) continue;
    for (int32_t c = 0; c < cells; ++c) {
      TRefusedCell cell;
      if (CMatrix_GetRefusedCell(k, c, &cell.A, &cell.B, &cell.Why)) m.Cells.push_back(cell);
    }
    check.Refused.push_back(std::move(m));
  }
  return check;
}

std::string RefusedCellList(const TRefusedMatrix& m, int32_t why) {
  constexpr int kMost = 6;
  std::string text;
  int count = 0;
  for (const TRefusedCell& c : m.Cells) {
    if (c.Why != why || ++count > kMost) continue;
    text += (count > 1 ? ", (" : "(") + Cp437ToUtf8(NodeObjectName(c.A)) + ", " +
            Cp437ToUtf8(NodeObjectName(c.B)) + ")";
  }
  if (count > kMost) text += " and " + std::to_string(count - kMost) + " more";
  return text;
}

std::string NormalCopulaNote(const TRunStructures& run) {
  std::string matrices;
  for (const auto& [root, copula] : run.NormalInstead)
    matrices += (matrices.empty() ? "`" : ", `") + ShownStructureName(root) + "` (" +
                CopulaName(copula) + " copula)";
  if (matrices.empty()) return run.AccuracyNote;
  return run.AccuracyNote + "Sampled with the normal copula instead of their own: " + matrices +
         ".";
}

bool HasDependenceType(const TDependenceTypeSet& set, int type) {
  const int bit = type & 255;
  return (set.bits[bit / 8] >> (bit % 8)) & 1;
}

std::string DVineConversionLosses() {
  std::string text;
  for (void* node : NodeTable()) {
    if (NodeParent(node) || NodeChildCount(node) == 0 || GetDependenceType(node) != DepDVine)
      continue;
    const int copula = GetBivariateType(node);
    if (copula == CopulaNormal) continue;
    const std::vector<void*> chain = Chain(node);
    const int n = static_cast<int>(chain.size());
    auto name = [&](int p) {
      return Cp437ToUtf8(NodeObjectName(chain[static_cast<std::size_t>(p)]));
    };
    std::string pairs;
    int count = 0;
    for (int level = 1; level < n; ++level)
      for (int p = 0; p + level < n; ++p) {
        if (level == 1 && p == 0) continue;  // the first pair is kept
        if (++count > 10) continue;
        std::string pair = name(p) + "–" + name(p + level);
        for (int g = p + 1; g < p + level; ++g) pair += (g == p + 1 ? " | " : ", ") + name(g);
        pairs += (pairs.empty() ? "" : "; ") + pair;
      }
    if (count > 10) pairs += " and " + std::to_string(count - 10) + " more";
    if (count == 0) continue;
    text +=
        "The D-vine of " + name(0) + " (" + CopulaName(copula) + " copula) loses " + pairs + ". ";
  }
  return text;
}

namespace {

// Step 4: the dependence types the run prepares (only the matrix's when
// the run's root heads a matrix).
void CollectRunTypes(TWorkbench& wb, void* root, TRunStructures& out) {
  out.Converted = false;
  out.Copulas.clear();
  out.NormalInstead.clear();
  out.AccuracyNote.clear();
  out.StateBefore = wb.StructureSwapState;
  out.SkipMatrices = false;
  out.Types = TDependenceTypeSet{};
  GetModelDependenceTypes(&out.Types);
  if (root && GetDependenceType(root) == DepCorrelationMatrix) {
    out.Types = TDependenceTypeSet{};
    out.Types.bits[0] = 1 << DepCorrelationMatrix;
  }
}

// Step 5: in the old diagonal band mode the D-vines run as canonical vines,
// swapped in from a saved conversion or converted here (with the D-vines'
// losses said first). False when the run must not start.
bool ConvertDVinesForRun(TWorkbench& wb, IRunPreparationWindow& window, void* root,
                         TRunStructures& out) {
  // The conversion goes through the normal copula's matrix: it keeps the
  // pairs of another copula's D-vine only in part. Said before the run.
  if (const std::string losses = DVineConversionLosses(); !losses.empty()) {
    if (wb.Prompt().Ask(TMessageKind::Warning,
                        "In the old diagonal band mode the D-vines are run as canonical vines, "
                        "a conversion that is exact only for the normal copula. " +
                            losses + "Run anyway?",
                        BtnYesNo) != TAnswer::Yes) {
      window.ShowStatus("Simulation canceled: the D-vines would not keep their values");
      SetCurrentDependenceStructureRoot(root, nullptr);
      return false;
    }
  }
  if (MatchAndSwapDepStructures(DepCanonicalVine)) {
    TDependenceTypeSet now{};
    GetModelDependenceTypes(&now);
    if (HasDependenceType(now, DepCanonicalVine)) {
      wb.StructureSwapState = TStructureSwap::DVine;
      out.SkipMatrices = true;
      out.Converted = true;
      return true;
    }
    MatchAndSwapDepStructures(DepDVine);
  }
  const bool progress = Vine_MaxTranscended() >= 13;
  window.BeginVineTransform(progress);
  const int32_t ok = Vine_MorvikToCanonical(progress ? window.ProgressCallback() : nullptr, 0);
  window.EndVineTransform();
  if (!ok) {
    if (window.StopRequested()) {
      window.ShowStatus("Canceled by the user");
    } else if (Get_TSMObjectsNumber(ObjDependenceNode) > 0) {
      wb.Prompt().Show(TMessageKind::Error,
                       "Failure while converting the vine.\n\r" + LastVineError());
    }
    SetCurrentDependenceStructureRoot(root, nullptr);
    return false;
  }
  wb.StructureSwapState = TStructureSwap::DVine;
  out.Converted = true;
  return true;
}

// The Run dialog's sentences for the matrices whose copulas can not have
// their cells.
std::string RunRefusalText(const TCopulaCheck& check) {
  std::string text;
  for (const TRefusedMatrix& m : check.Refused) {
    const std::string matrix = "the correlation matrix `" + ShownStructureName(m.Root) + "`";
    const std::string copula = CopulaName(m.Copula) + " copula";
    if (!RefusedCellList(m, CellNotSolvable).empty())
      text += "The " + copula + " can not be used on " + matrix + ". ";
    if (const std::string cells = RefusedCellList(m, CellOutOfReach); !cells.empty())
      text +=
          "The cells " + cells + " of " + matrix + " can not be reached with the " + copula + ". ";
    if (!m.NormalReaches)
      text += "Nor does the normal copula reach the cells of " + matrix +
              ": their matrix is not positive definite. ";
  }
  return text;
}

// The cells whose values the solve found less accurately (they run).
std::string AccuracyNote(const TCopulaCheck& check) {
  std::string text;
  for (const TRefusedMatrix& m : check.Refused)
    if (const std::string cells = RefusedCellList(m, CellInaccurate); !cells.empty())
      text += "The values of the cells " + cells + " of the correlation matrix `" +
              ShownStructureName(m.Root) + "` could not be found to within 0.001 with the " +
              CopulaName(m.Copula) + " copula. ";
  return text;
}

// Step 6, before any conversion: the matrices' copulas solved (off the
// window's thread, with progress and Stop) and checked. A matrix whose
// copula can not have its cells is named, with the normal copula offered
// when it reaches them. False when the run must not start (the messages
// are shown); normalInstead: the user took the normal copula for them.
bool CheckRunCopulas(TWorkbench& wb, IRunPreparationWindow& window, TRunStructures& out,
                     bool& normalInstead) {
  normalInstead = false;
  // A stop leaves the model as it was (the cache keeps only whole solutions).
  TCopulaSolve solve;
  const bool solved = window.RunLongWork([&solve](const TProgressReport& report) {
    solve = SolveMatrixCopulas(report);
    return solve.Result == CopulaSolveDone;
  });
  if (!solved) {
    if (solve.Result == CopulaSolveFailed) {
      window.ShowStatus("");
      wb.Prompt().Show(TMessageKind::Error,
                       "Failure while solving the copulas of the correlation matrices. " +
                           solve.Failure + " Simulation is canceled");
    } else {
      window.ShowStatus("Copulas' solve stopped: the run was not started");
    }
    return false;
  }
  const TCopulaCheck check = CheckMatrixCopulas();
  window.ShowStatus("");
  out.AccuracyNote = AccuracyNote(check);
  if (check.Result == CopulaCheckFailed) {
    ShowMatrixFailure(wb);
    return false;
  }
  if (check.Result == CopulaCheckNeitherReaches) {
    wb.Prompt().Show(TMessageKind::Warning, RunRefusalText(check) + "Simulation is canceled");
    return false;
  }
  if (!check.NormalReaches()) return true;
  // Never a silent miss: the cells are named, and the normal copula, which
  // reaches them, is offered for this run.
  if (wb.Prompt().Ask(TMessageKind::Warning,
                      RunRefusalText(check) +
                          "Run these matrices with the normal copula, which reaches every "
                          "cell? (No cancels the simulation.)",
                      BtnYesNo) != TAnswer::Yes) {
    window.ShowStatus("Simulation canceled: a copula can not reach the matrix cells");
    return false;
  }
  normalInstead = true;
  for (void* node : NodeTable())
    if (GetDependenceType(node) == DepCorrelationMatrix)
      out.Copulas.emplace_back(node, GetBivariateType(node));
  for (const TRefusedMatrix& m : check.Refused) out.NormalInstead.emplace_back(m.Root, m.Copula);
  return true;
}

}  // namespace

bool PrepareRunStructures(TWorkbench& wb, IRunPreparationWindow& window, void* root,
                          TRunStructures& out) {
  const int rootType = root ? GetDependenceType(root) : -1;
  CollectRunTypes(wb, root, out);
  // Only the old diagonal band mode converts D-vines: otherwise a D-vine
  // is sampled by the D-vine sampler, which keeps every pair.
  if (GetOldDiagonalBandMode() && HasDependenceType(out.Types, DepDVine) &&
      !ConvertDVinesForRun(wb, window, root, out))
    return false;
  if (out.SkipMatrices || !HasDependenceType(out.Types, DepCorrelationMatrix)) return true;
  bool normalInstead = false;
  if (!CheckRunCopulas(wb, window, out, normalInstead)) {
    SetCurrentDependenceStructureRoot(root, nullptr);
    // Only D-vines the run converted go back; a copy an earlier conversion
    // command saved stays as it is.
    if (out.Converted) MatchAndSwapDepStructures(DepDVine);
    out.Copulas.clear();
    out.NormalInstead.clear();
    wb.Ui().UpdateView(ViewDependence);
    return false;
  }
  // After the run's vine transformation the saved copy holds the user's
  // D-vines; the matrices' conversion keeps it, so that both come back. A
  // copy an earlier conversion command left (the D-vine a matrix was made
  // from, say) is not the run's: the matrices must be saved instead, or the
  // run would give back that older structure.
  if (!out.Converted) ReleaseSavedStructure();
  wb.StructureSwapState = TStructureSwap::Matrix;
  out.Converted = true;
  if (CMatrix_VerifyForCopula(true, normalInstead) != CopulaCheckVerified) {
    ShowMatrixFailure(wb);
    RestoreRunStructures(wb, root, rootType, out);
    wb.Ui().UpdateView(ViewDependence);
    return false;
  }
  return true;
}

void RestoreRunStructures(TWorkbench& wb, void* root, int rootType, const TRunStructures& run) {
  SetCurrentDependenceStructureRoot(root, nullptr);
  if (!run.Converted) {
    wb.StructureSwapState = run.StateBefore;
    return;
  }
  const TDependenceTypeSet& types = run.Types;
  // Structures converted for the run go back to what the user made, with
  // the types they had before: a matrix converted for the run is a
  // canonical vine by now.
  if (wb.StructureSwapState == TStructureSwap::Matrix ||
      HasDependenceType(types, DepCorrelationMatrix))
    MatchAndSwapDepStructures(rootType >= 0 ? rootType : DepCorrelationMatrix);
  if (wb.StructureSwapState == TStructureSwap::DVine) MatchAndSwapDepStructures(DepDVine);
  wb.StructureSwapState = TStructureSwap::None;
  for (const auto& [node, copula] : run.Copulas) SetBivariateType(node, copula);
}

}  // namespace tesmira::wb
