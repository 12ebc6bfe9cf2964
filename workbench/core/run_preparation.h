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
  // with the progress bar, Stop and a caption saying it solves, answering
  // meanwhile, and returns its result. Without a window it runs here and
  // stops when StopRequested.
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
  // The matrices that run with the normal copula instead of their own (the
  // others keep theirs): their roots and their own copulas.
  std::vector<std::pair<void*, int>> NormalInstead;
  // The cells whose values the copula solve found less accurately: said
  // at the end of the run.
  std::string AccuracyNote;
};

bool HasDependenceType(const TDependenceTypeSet& set, int type);

// The solve of the canonical vines of the model's correlation matrices
// whose copula needs one (CMatrix_SolveMatrixCopulas) into the engine's cache,
// which keeps them for the check and the run, reporting through report.
// Reads the model only, so it may run on a worker thread while nothing
// changes the model. Result: CopulaSolveDone, CopulaSolveStopped, or
// CopulaSolveFailed with the engine's reason (UTF-8) in Failure.
struct TCopulaSolve {
  int32_t Result = CopulaSolveDone;
  std::string Failure;
};
TCopulaSolve SolveMatrixCopulas(const TProgressReport& report);

// The matrices' copula check (CMatrix_VerifyForCopula, nothing converted)
// with what the engine refused: each matrix whose copula can not have
// cells, and those cells. A caller words its own sentences from them.
struct TRefusedCell {
  void* A = nullptr;
  void* B = nullptr;
  int32_t Why = CellOutOfReach;
};
struct TRefusedMatrix {
  void* Root = nullptr;
  int32_t Copula = 0;
  bool NormalReaches = true;
  std::vector<TRefusedCell> Cells;
};
struct TCopulaCheck {
  int32_t Result = CopulaCheckFailed;
  std::vector<TRefusedMatrix> Refused;  // empty unless IsRefused()
  bool IsRefused() const {
    return Result == CopulaCheckUnreachable || Result == CopulaCheckNeitherReaches;
  }
  // Refused cells that the normal copula reaches (it may run instead).
  bool NormalReaches() const { return Result == CopulaCheckUnreachable; }
};
TCopulaCheck CheckMatrixCopulas();

// The name the dependence panel shows for the structure headed by root (UTF-8).
std::string ShownStructureName(void* root);
// A copula's title (UTF-8).
std::string CopulaName(int copula);
// "(a, b), (c, d)" by the members' names (UTF-8), the cells of matrix m
// whose Why is why, at most six, then "and k more"; empty when none is.
std::string RefusedCellList(const TRefusedMatrix& m, int32_t why);

// What the end of a run says of its matrices' copulas ("" when nothing):
// the cells solved less accurately, and the matrices sampled with the
// normal copula instead of their own, exactly those, by the names the
// dependence panel shows, each with its own copula.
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
