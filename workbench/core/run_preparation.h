// The dependence structures prepared for a run and put back after it, as the
// Run button of the Run Simulation dialog does. The dialog calls these with its window as
// IRunPreparationWindow; the tests call the very same code with a window of their own.
//
// A D-vine is run as a D-vine by its own sampler; only in the old diagonal band
// mode is it turned into a canonical vine first, and then a D-vine
// of another copula than the normal one, which that conversion does not
// keep, is named with its pairs in a warning before the run. A correlation
// matrix of another copula than the normal one becomes the canonical vine of
// that copula that reaches every cell (CMatrix_VerifyForCopula); a matrix
// whose cells the copula cannot reach is named before the run, with the
// normal copula offered in its place.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "services.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira::wb {

class TWorkbench;
enum class TStructureSwap : int;

// The dialog's part in the vine transformation of step 5.
class IRunPreparationWindow {
 public:
  virtual ~IRunPreparationWindow() = default;
  // Caption "Transforming vine...", Stop in place of Run; with progress the
  // bar is shown, the status cleared and the start time set.
  virtual void BeginVineTransform(bool progress) { (void)progress; }
  // Caption, Run and the bar back.
  virtual void EndVineTransform() {}
  virtual bool StopRequested() { return false; }
  virtual void ShowStatus(const std::string& text) { (void)text; }
  // The callback handed to the transformation when it reports progress.
  virtual TVineProgressCallback ProgressCallback() { return nullptr; }
  // The matrices' copula solve: the window runs work off its own thread
  // with the progress bar and Stop, answering meanwhile, and returns its
  // result. Without a window it runs here and stops when StopRequested.
  virtual bool RunLongWork(const TLongWork& work) {
    return work([this](int) { return !StopRequested(); });
  }
};

struct TRunStructures {
  TDependenceTypeSet Types{};  // the model's dependence types (step 4)
  bool SkipMatrices = false;   // saved canonical vines were swapped in (step 5)
  // Whether the preparation converted or swapped structures, and the swap
  // state it found: a state a conversion command left (a matrix the user
  // turned into a vine, say) is not the run's to swap back.
  bool Converted = false;
  TStructureSwap StateBefore{};  // None
  // The copulas of the matrices' nodes when a matrix runs with the normal
  // copula instead of its own: given back after the run.
  std::vector<std::pair<void*, int>> Copulas;
};

bool HasDependenceType(const TDependenceTypeSet& set, int type);

// Solves the canonical vines of the model's correlation matrices whose
// copula needs one (CMatrix_SolveCopulas) into the engine's cache, reporting
// through report; false when report stopped it. Reads the model only, so it
// may run on a worker thread while nothing changes the model.
bool SolveMatrixCopulas(const TProgressReport& report);

// The matrices' copula check (CMatrix_VerifyForCopula, nothing converted)
// with the engine's refusal when it refused cells: its sentences naming the
// cells each matrix's copula cannot reach, the matrix and the copula (UTF-8,
// each sentence ending ". "). A caller words its own sentence around them.
struct TCopulaCheck {
  int32_t Result = CopulaCheckFailed;
  std::string Refusal;  // empty unless Refused()
  bool Refused() const {
    return Result == CopulaCheckUnreachable || Result == CopulaCheckNeitherReaches;
  }
  // Refused cells that the normal copula reaches (it may run instead).
  bool NormalReaches() const { return Result == CopulaCheckUnreachable; }
};
TCopulaCheck CheckMatrixCopulas();

// What the end of a run says when its matrices were sampled with the normal
// copula instead of their own ("" otherwise): each matrix and its copula.
std::string NormalCopulaNote(const TRunStructures& run);

// Steps 4 to 6 for the structure root remembered at step 2 (none is current
// meanwhile). False when the run must not start; the messages are shown and
// the root is restored.
bool PrepareRunStructures(TWorkbench& wb, IRunPreparationWindow& window, void* root,
                          TRunStructures& out);

// Step 11: the structures converted for the run go back to what the user made.
void RestoreRunStructures(TWorkbench& wb, void* root, int rootType, const TRunStructures& run);

// The D-vines of another copula than the normal one and the pairs of each
// that their conversion to a canonical vine does not keep (every pair but
// the first of the chain); empty when there are none.
std::string DVineConversionLosses();

}  // namespace tesmira::wb
