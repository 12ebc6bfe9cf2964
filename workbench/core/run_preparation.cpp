#include "run_preparation.h"

#include <vector>

#include "cp437.h"
#include "dependence_tree.h"
#include "services.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

std::string CopulaName(int copula) {
  char title[256] = {};
  GetCopulaTitle(copula, title);
  return Cp437ToUtf8(title);
}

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

}  // namespace

bool SolveMatrixCopulas(const TProgressReport& report) {
  solveReport = &report;
  const int32_t solved = CMatrix_SolveCopulas(&SolveProgress);
  solveReport = nullptr;
  return solved == 1;
}

TCopulaCheck CheckMatrixCopulas() {
  TCopulaCheck check;
  check.Result = CMatrix_VerifyForCopula(false, false);
  if (check.Refused()) {
    std::string text(static_cast<std::size_t>(CMatrix_GetCopulaRefusal(nullptr, 0)), '\0');
    CMatrix_GetCopulaRefusal(text.data(), static_cast<int32_t>(text.size() + 1));
    check.Refusal = Cp437ToUtf8(text);
  }
  return check;
}

std::string NormalCopulaNote(const TRunStructures& run) {
  std::string matrices;
  for (const auto& [node, copula] : run.Copulas) {
    if (NodeParent(node) != nullptr || copula == CopulaNormal) continue;
    matrices += (matrices.empty() ? "" : ", ") + Cp437ToUtf8(NodeObjectName(node)) + " (" +
                CopulaName(copula) + " copula)";
  }
  if (matrices.empty()) return "";
  return "Sampled with the normal copula instead of their own: " + matrices + ".";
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

bool PrepareRunStructures(TWorkbench& wb, IRunPreparationWindow& window, void* root,
                          TRunStructures& out) {
  TDependenceTypeSet& types = out.Types;
  const int rootType = root ? GetDependenceType(root) : -1;
  out.Converted = false;
  out.Copulas.clear();
  out.StateBefore = wb.StructureSwapState;
  types = TDependenceTypeSet{};
  GetModelDependenceTypes(&types);
  if (root && GetDependenceType(root) == DepCorrelationMatrix) {
    types = TDependenceTypeSet{};
    types.bits[0] = 1 << DepCorrelationMatrix;
  }
  bool& skipMatrices = out.SkipMatrices;
  skipMatrices = false;
  // Only the old diagonal band mode converts D-vines: otherwise a D-vine
  // is sampled by the D-vine sampler, which keeps every pair.
  const bool transform = GetOldDiagonalBandMode() && HasDependenceType(types, DepDVine);
  if (transform) {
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
        skipMatrices = true;
        out.Converted = true;
      } else {
        MatchAndSwapDepStructures(DepDVine);
      }
    }
  }
  if (transform && !skipMatrices) {
    const bool progress = Vine_MaxTranscended() >= 13;
    window.BeginVineTransform(progress);
    const int32_t ok = Vine_MorvikToCanonical(progress ? window.ProgressCallback() : nullptr, 0);
    window.EndVineTransform();
    if (!ok) {
      if (window.StopRequested()) {
        window.ShowStatus("Canceled by the user");
      } else if (Get_TSMObjectsNumber(ObjDependenceNode) > 0) {
        char message[256] = {};
        Vine_RetrieveErrorMessage(message);
        wb.Prompt().Show(TMessageKind::Error,
                         "Failure while converting the vine.\n\r" + Cp437ToUtf8(message));
      }
      SetCurrentDependenceStructureRoot(root, nullptr);
      return false;
    }
    wb.StructureSwapState = TStructureSwap::DVine;
    out.Converted = true;
  }
  if (!skipMatrices && HasDependenceType(types, DepCorrelationMatrix)) {
    auto cancel = [&] {
      SetCurrentDependenceStructureRoot(root, nullptr);
      // Only D-vines the run converted go back; a copy an earlier
      // conversion command saved stays as it is.
      if (out.Converted) MatchAndSwapDepStructures(DepDVine);
      wb.Ui().UpdateView(ViewDependence);
      return false;
    };
    auto showFailure = [&] {
      char message[256] = {};
      Vine_RetrieveErrorMessage(message);
      wb.Prompt().Show(TMessageKind::Warning,
                       "Failure with one or more of the correlation matrices in the model. " +
                           Cp437ToUtf8(message) + " Simulation is canceled");
    };
    // The solve behind the check runs off the window's thread; a stop
    // leaves the model as it was (the cache keeps only whole solutions).
    window.ShowStatus("Checking the correlation matrices for their copulas...");
    if (!window.RunLongWork(SolveMatrixCopulas)) {
      window.ShowStatus("Copulas' solve stopped: the run was not started");
      return cancel();
    }
    const TCopulaCheck check = CheckMatrixCopulas();
    window.ShowStatus("");
    if (check.Result == CopulaCheckFailed) {
      showFailure();
      return cancel();
    }
    bool normalInstead = false;
    if (check.Result == CopulaCheckNeitherReaches) {
      wb.Prompt().Show(TMessageKind::Warning, check.Refusal + "Simulation is canceled");
      return cancel();
    }
    if (check.NormalReaches()) {
      // Never a silent miss: the cells are named, and the normal copula,
      // which reaches them, is offered for this run.
      if (wb.Prompt().Ask(TMessageKind::Warning,
                          check.Refusal +
                              "Run these matrices with the normal copula, which reaches every "
                              "cell? (No cancels the simulation.)",
                          BtnYesNo) != TAnswer::Yes) {
        window.ShowStatus("Simulation canceled: a copula can not reach the matrix cells");
        return cancel();
      }
      normalInstead = true;
      out.Copulas.clear();
      for (void* node : NodeTable())
        if (GetDependenceType(node) == DepCorrelationMatrix)
          out.Copulas.emplace_back(node, GetBivariateType(node));
    }
    // After the run's vine transformation the saved copy holds the user's
    // D-vines; the matrices' conversion keeps it, so that both come back.
    // A copy an earlier conversion command left (the D-vine a matrix was
    // made from, say) is not the run's: the matrices must be saved instead,
    // or the run would give back that older structure.
    if (!out.Converted) ReleaseSavedStructure();
    wb.StructureSwapState = TStructureSwap::Matrix;
    out.Converted = true;
    if (CMatrix_VerifyForCopula(true, normalInstead) != CopulaCheckVerified) {
      showFailure();
      RestoreRunStructures(wb, root, rootType, out);
      wb.Ui().UpdateView(ViewDependence);
      return false;
    }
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
