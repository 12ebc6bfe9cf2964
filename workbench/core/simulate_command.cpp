/*
 * Runs the workbench's two simulation commands, an ordinary run and a hand-over to a Bayesian
 * Belief Net, through the ISimulateHost callbacks and the engine's object tables. Both check the
 * model first, offer to save a model that has no file name, and ask before a report is discarded.
 * They then snapshot each random variable's description bytes in a TSavedDescriptions, whose
 * destructor writes them back once the dialog or hand-over returns. Simulate skips the snapshot
 * for sample files and points wb.ShownDescriptions at it while its dialog is open.
 * RunBayesianBeliefNet raises the display resolution for its run and restores it when the scope
 * ends.
 */
#include "simulate_command.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "cp437.h"
#include "formula_set.h"
#include "model_helpers.h"
#include "services.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/simulation.h"
#include "tesmira/structures.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

// Copies each variable's raw description field byte for byte, keyed by the object's address; an
// index that yields no object leaves no entry.
TSavedDescriptions::TSavedDescriptions() {
  for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n) {
    auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(n, ObjRandomVariable));
    if (!rv) continue;
    std::vector<unsigned char> bytes(sizeof rv->description);
    std::memcpy(bytes.data(), rv->description, bytes.size());
    saved_.emplace_back(rv, std::move(bytes));
  }
}

TSavedDescriptions::~TSavedDescriptions() {
  // Only variables that still exist get their text back.
  for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n) {
    // The outer loop walks the live table and the inner loop the snapshot, so a variable deleted
    // meanwhile is never written to.
    void* object = Get_TSMObject(n, ObjRandomVariable);
    for (const auto& [rv, bytes] : saved_)
      if (rv == object)
        std::memcpy(static_cast<TExtendedRandomVariable*>(rv)->description, bytes.data(),
                    bytes.size());
  }
}

std::string TSavedDescriptions::Description(const void* variable) const {
  for (const auto& [rv, bytes] : saved_)
    if (rv == variable) {
      // The first byte is the stored length; min keeps it inside the copied field. For example,
      // with a 33-byte field and a length byte of 200, n is 32.
      const std::size_t n = std::min<std::size_t>(bytes[0], bytes.size() - 1);
      return Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 1, n));
    }
  // A variable missing from the snapshot, such as one created after it was taken, reads as "n/a".
  return "n/a";
}

namespace {

// The save question before a run; false ends the command.
bool OfferSave(TWorkbench& wb, ISimulateHost& host, const char* lineBreak) {
  // A model that already has a file name is not asked about.
  if (!wb.CurrentFileName.empty()) return true;
  const TAnswer a = wb.Prompt().Ask(TMessageKind::Confirmation,
                                    std::string("It is advisable for model to be saved before "
                                                "simulation is run.") +
                                        lineBreak + "Do you wish to save it now?",
                                    BtnYesNoCancel);
  // None is treated like Cancel.
  if (a == TAnswer::Cancel || a == TAnswer::None) return false;
  if (a == TAnswer::Yes) {
    host.SaveModelAs();
    // Save As may be abandoned; the run goes on only when the model has a file name afterwards.
    return !wb.CurrentFileName.empty();
  }
  // No goes on without saving.
  return true;
}

}  // namespace

int Simulate(TWorkbench& wb, ISimulateHost& host) {
  // A sample file skips the formula check, the variable-count check and the description snapshot,
  // and its variable list is not repainted afterwards.
  const bool sampleFile = wb.CurrentFileKind == FileKindSampleFile;
  host.CommitActiveEdit();
  if (!host.CheckDistributionFiles()) return 0;
  if (!sampleFile && !CheckFormulaSet(wb, false, host.FormulasPanelVisible())) return 0;
  // Each refusal returns 0 with nothing run.
  if (!Init_simul()) return 0;
  if (!sampleFile && Get_TSMObjectsNumber(ObjRandomVariable) == 0) {
    wb.Prompt().Show(TMessageKind::Error,
                     "Before running Simulation, you have to create at least one random variable");
    host.ShowVariablesPanel();
    return 0;
  }
  void* root = GetCurrentDependenceStructureRoot();
  // A vine shown as a matrix is run as the vine: its cells that are not set
  // are the vine's pairs that are not set.
  if (root && GetDependenceType(root) == 1 && !KeepsVine(wb.StructureSwapState) &&
      host.CurrentMatrixIncomplete()) {
    wb.Prompt().Show(TMessageKind::Warning,
                     "Some correlation matrix cells are still not filled or invalid. Simulation "
                     "is canceled");
    return 0;
  }
  if (!OfferSave(wb, host, "\r")) return 0;
  if (!host.ConfirmDiscardReport()) return 0;
  int result = 0;
  {
    // Held in an optional so that a sample file takes no snapshot; the block's end destroys it,
    // restoring descriptions before the list is repainted below.
    std::optional<TSavedDescriptions> saved;
    if (!sampleFile) saved.emplace();
    RemoveEmptyFormulas();
    host.UncheckMatrixView();
    ReleaseSavedStructure();
    // The variable list shows the saved texts while the dialog is open.
    struct TShown {
      // Declared after saved, so it is destroyed first: the pointer is cleared on every exit from
      // the block, including an exception from the dialog, before the snapshot it points to goes
      // away.
      TWorkbench& wb;
      ~TShown() { wb.ShownDescriptions = nullptr; }
    } shown{wb};
    wb.ShownDescriptions = saved ? &*saved : nullptr;
    result = host.ShowSimulationDialog();
  }
  if (!sampleFile) host.RepaintVariableList();
  // Only a result of 6 generates the report; every result is returned to the caller.
  if (result == 6) host.GenerateReport();
  host.AddEmptyFormulaIfNeeded();
  host.UpdateReportCommands();
  return result;
}

// Opens the file read-write and tries a non-blocking exclusive flock, which close releases. A file
// that cannot be opened (missing, or no permission) counts as in use. Only advisory flock locks
// held elsewhere are seen.
bool FileInUse(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDWR);
  if (fd < 0) return true;
  const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return busy;
}

bool RunBayesianBeliefNet(TWorkbench& wb, ISimulateHost& host, bool exportTo) {
  const int variables = Get_TSMObjectsNumber(ObjRandomVariable);
  // Export needs one variable; a new net needs two.
  if (variables < (exportTo ? 1 : 2)) {
    wb.Prompt().AskTitled(TMessageKind::Error, "Not Enough Variables",
                          exportTo ? "You must create at least one random variable\r\nbefore "
                                     "exporting to a Bayesian Belief Net."
                                   : "You must create at least two random variables\r\nfor a new "
                                     "Bayesian Belief Net.",
                          BtnOk);
    host.ShowVariablesPanel();
    return false;
  }
  std::string bbn;
  if (exportTo) {
    TFileDialogOptions options;
    options.Title = "Open Bayesian Belief Net File";
    options.Filter = "Bayesian Belief Net file|*.bbn";
    options.InitialFolder = ExtractFileFolder(wb.CurrentFileName);
    std::vector<std::string> names;
    // Cancelling the chooser, choosing nothing, or choosing a file that no longer exists ends the
    // command without a message.
    if (!wb.Chooser().ChooseOpen(options, names) || names.empty()) return false;
    if (!FileExists(names[0])) return false;
    if (FileInUse(names[0])) {
      wb.Prompt().Show(TMessageKind::Error, "The file \"" + ExtractFileName(names[0]) +
                                                "\" is currently in use.\r\nPlease make sure it is "
                                                "not open in Pellian.");
      return false;
    }
    // bbn stays empty for a new net; LaunchBeliefNet receives it together with exportTo.
    bbn = names[0];
  }
  if (!OfferSave(wb, host, "\n\r")) return false;
  if (!host.ConfirmDiscardReport()) return false;
  bool done = false;
  {
    // Unlike Simulate, the snapshot is always taken and ShownDescriptions is not set.
    TSavedDescriptions saved;
    host.UncheckMatrixView();
    ReleaseSavedStructure();
    // The hand-over samples at the finest resolution; the option comes back
    // on every path.
    struct TResolution {
      // old is initialised before the constructor body runs, so the destructor restores the
      // setting from before the change.
      TDisplaySettings old = CurrentDisplaySettings();
      TResolution() {
        TDisplaySettings s = old;
        s.quantperdistrib = 2;
        SetCurrentDisplaySettings(s);
      }
      ~TResolution() { SetCurrentDisplaySettings(old); }
    } resolution;
    done = host.RunForBeliefNet();
  }
  // Repainted whether or not the run succeeded, after the descriptions have been restored.
  host.RepaintVariableList();
  if (!done) return false;
  // The launcher starts only after a successful run.
  if (!host.LaunchBeliefNet(bbn, exportTo)) {
    wb.Prompt().AskTitled(TMessageKind::Error, "Error",
                          "Unable to initialise Bayesian Belief Net module.", BtnOk);
    return false;
  }
  return true;
}

}  // namespace tesmira::wb
