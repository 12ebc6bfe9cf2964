// The run entry: applies a request, validates the model, tabulates the input
// distributions and hands over to the Monte Carlo driver.
#include <algorithm>
#include <string>
#include <string_view>

#include "ascii_text.h"
#include "dependence/copula_tables.h"
#include "distributions/distribution_operations.h"
#include "distributions/distribution_types.h"
#include "files/run_files.h"
#include "files/sample_files.h"
#include "model/export_guard.h"
#include "model/file_names.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "model/store.h"
#include "simulation/distribution_probe.h"
#include "simulation/run_state.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/objects.h"
#include "tesmira/simulation.h"
#include "tesmira/structures.h"

namespace {

// Every field starts zeroed, so anything not set here (input-sample mode, options, names, progress
// callback) reads as off, empty or null when ApplyRequest copies it.
TRunRequest MakeDefaultRunRequest() {
  TRunRequest r{};
  r.runs = 10;
  r.seed = 1;
  r.resolution = 100;
  r.correlationKind = 1;
  r.numberOfSimulations = 1;
  r.simulationIndex = 1;
  r.separateSampleFiles = 1;
  return r;
}

// Null until SetMessagePumpHook stores a hook; while null, PumpMessages does nothing.
TMessagePumpHook g_pump = nullptr;

}  // namespace

const TRunRequest DefaultRunRequest = MakeDefaultRunRequest();

// The progress callback used when a request gives none: it ignores both counters and always
// answers true.
bool AlwaysContinue(int32_t, int32_t) {
  return tesmira::Guarded<bool>(false, [&]() -> bool { return true; });
}

void SetMessagePumpHook(TMessagePumpHook hook) {
  tesmira::GuardedVoid([&] { g_pump = hook; });
}

namespace tesmira {

// One settings object for the whole process, created on first use; each run overwrites it through
// ApplyRequest.
RunSettings& Settings() {
  static RunSettings s;
  return s;
}

// Generator state shared across runs: it starts at 1, and ApplyRequest replaces it only for a seed
// of 0 or above, so a negative seed draws on from where the previous run stopped.
int32_t& RunIdum() {
  static int32_t idum = 1;
  return idum;
}

// Quantile tables indexed by variable number (slot 0 unused), plus per-node pointers into them
// that MapNodeTables fills.
NodeTables& RunTables() {
  static NodeTables t;
  return t;
}

// byNode points into tables, so both are emptied together; shrink_to_fit hands the tables' memory
// back between runs, and Run calls this both before and after a run.
void ReleaseRunTables() {
  NodeTables& t = RunTables();
  t.tables.clear();
  t.tables.shrink_to_fit();
  t.byNode.clear();
  t.sizeByNode.clear();
}

void PumpMessages() {
  if (g_pump) g_pump();
}

namespace {

std::string_view Text(const unsigned char* s, std::size_t capacity) {
  return ShortStringView(s, capacity);
}

// Only spaces are removed, not tabs; for example "  bad  " gives "bad", and an all-blank string
// gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Applies a request over an all-zero one (step by step as the dialog expects).
void ApplyRequest(const TRunRequest& r, RunSettings& s, std::string& baseName) {
  // The fresh settings force correlationKind to 0 and keep the current base name, so a request
  // kind above 2 leaves 0 rather than any default.
  RunSettings fresh;
  fresh.correlationKind = 0;
  fresh.sampleBaseName = baseName;
  s = fresh;
  s.runs = r.runs;
  // At least one simulation, and the index clamped into 1..count; for example 0 simulations with
  // index 5 gives 1 and 1.
  s.numberOfSimulations = std::max<int>(1, r.numberOfSimulations);
  s.simulationIndex = std::clamp<int>(r.simulationIndex, 1, s.numberOfSimulations);
  s.separateSampleFiles = r.separateSampleFiles != 0;
  s.seed = r.seed;
  s.inputSampleMode = r.inputSampleMode != 0;
  // In input-sample mode the seed is stored but the generator state is left alone.
  if (!s.inputSampleMode) {
    // A positive seed starts a new stream, 0 seeds from the clock, a negative
    // seed continues the current stream.
    if (r.seed > 0)
      RunIdum() = -r.seed;
    else if (r.seed == 0)
      RunIdum() = 0;
  }
  // Resolutions other than 1000 and 10000 mean 100.
  s.resolution = (r.resolution == 1000 || r.resolution == 10000) ? r.resolution : 100;
  if (r.correlationKind <= 2) s.correlationKind = r.correlationKind;
  s.options = r.options;
  s.userQuantiles = r.userQuantiles != 0;
  s.distributionFile = r.distributionFile != 0;
  s.distributionExtension = std::string(Text(r.distributionFileExt, 4));
  // Legacy naming stays on unless an output name is given that does not end in the legacy results
  // extension.
  s.legacyFiles = true;

  std::string outputName(Text(r.outputName, 255));
  if (!outputName.empty()) {
    std::string lower = common::LowerCaseAscii(outputName);
    std::string ext = common::LowerCaseAscii(FileKindExtensionText(FileKindLegacyResults));
    // find returns the first match, so a name containing the extension earlier and not only at its
    // end counts as non-legacy; an empty extension makes every output name non-legacy.
    std::size_t at = ext.empty() ? std::string::npos : lower.find(ext);
    if (at == std::string::npos || at + ext.size() != lower.size()) {
      s.sampleBaseName = outputName;
      s.legacyFiles = false;
    }
  }
  std::string source(Text(r.sourceSampleFile, 255));
  // With a source sample file, legacy runs keep the model's base name and others take the source
  // name.
  if (s.inputSampleMode && !source.empty()) s.sampleBaseName = s.legacyFiles ? baseName : source;
  s.sampleFile = std::string(Text(r.sampleFile, 255));
  s.progress = r.progress ? r.progress : AlwaysContinue;
  s.sampledObjects = r.sampledObjects;
  s.selectedDistributions = r.selectedDistributions;
  // Written back so Run continues with the name the request settled on.
  baseName = s.sampleBaseName;
}

std::string VariableName(const TExtendedRandomVariable& rv) {
  return std::string(ShortStringView(rv.distribution.name));
}

// Checks, probes and tabulates every variable's distribution. A
// distribution file whose quantiles fall is sampled as it stands; notes
// says which, for the run's message.
int32_t PrepareDistributions(std::string& message, std::string& notes) {
  NodeTables& t = RunTables();
  const RunSettings& s = Settings();
  int count = VariableCount();
  // count + 1 entries so variable k sits at index k; assign also discards every table from an
  // earlier call.
  t.tables.assign(static_cast<std::size_t>(count) + 1, {});
  std::string folder;
  if (TModelRecord* m = Model()) folder = std::string(ShortStringView(m->folder));
  for (int k = 1; k <= count; ++k) {
    TExtendedRandomVariable* rv = VariableAt(k);
    if (rv == nullptr) continue;
    int type = rv->distribution.distType;
    // Sample-file variables keep an empty table, which MapNodeTables then skips.
    if (type == DistSampleFile) continue;  // values come from a sample file
    const std::string name = VariableName(*rv);
    if (type == DistFile100 || type == DistFile1000 || type == DistFile10000) {
      std::string stored(ShortStringView(rv->distribution.u.fileName, 253));
      // The message is set before probing so that each failure return below already carries it;
      // success clears it at the end.
      message = "Read failure or wrong format of the distribution file " + stored +
                "; check the variable `" + name + "`";
      const std::string path = ResolveDistributionFile(stored, folder);
      // A probe result of 0 is a failure; any other value is stored as the variable's type, so the
      // model's variable itself is changed.
      int probed = ProbeDistributionFile(path);
      if (probed == 0) return RunDistributionFileFailure;
      rv->distribution.distType = static_cast<uint8_t>(probed);
      // A falling line only adds to notes; the run goes on with the file as it stands.
      if (const int line = FallingQuantileLine(path); line > 0)
        notes += std::string(notes.empty() ? "" : "; ") +
                 "Decreasing quantiles in the distribution file " + stored + " at line " +
                 std::to_string(line) + "; check the variable `" + name + "`";
    } else {
      // Parameters are checked before they are tabulated.
      TExtendedRandomVariable copy = *rv;
      // The check writes its text lines into the copy, which is then read for the error text, so
      // the model's own variable is untouched.
      int32_t check = ProcessDistribution(&copy, CheckDistributionOp, GetModelType());
      if (check < 0) {
        // A negative result -k selects text line k, clamped to 1..TextLines; for example -3 reads
        // copy.text[2].
        int slot = std::clamp(-check, 1, static_cast<int>(TextLines)) - 1;
        std::string text(TrimBlanks(ShortStringView(copy.text[slot])));
        if (text.empty()) text = "Invalid distribution parameters";
        message = text + "; check the variable `" + name + "`";
        return RunDistributionFileFailure;
      }
      message =
          "Read failure or wrong format of the distribution; check the variable `" + name + "`";
    }
    int n = QuantileTableSize(rv->distribution, s.resolution);
    std::vector<double>& table = t.tables[static_cast<std::size_t>(k)];
    try {
      // Allocation failure is reported as an init failure rather than escaping.
      table.assign(static_cast<std::size_t>(n) + 1, 0.0);
    } catch (...) {
      message = "Initialization failure";
      return RunInitFailure;
    }
    // A tabulation failure returns with the message preset by whichever branch ran above.
    if (!TabulateQuantiles(table.data(), rv->distribution, s.resolution, folder))
      return RunDistributionFileFailure;
  }
  message.clear();
  return RunCompleted;
}

// Node i maps to slot i - 1; a node gets null and size 0 when it has no variable, its variable
// index is outside the tables, or its table has fewer than two entries.
void MapNodeTables() {
  NodeTables& t = RunTables();
  int n = NodeCount();
  t.byNode.assign(static_cast<std::size_t>(n), nullptr);
  t.sizeByNode.assign(static_cast<std::size_t>(n), 0);
  for (int i = 1; i <= n; ++i) {
    TExtendedRandomVariable* rv = VariableOfNode(NodeAt(i));
    int k = rv ? VariableIndexOf(rv) : 0;
    if (k < 1 || static_cast<std::size_t>(k) >= t.tables.size()) continue;
    const std::vector<double>& table = t.tables[static_cast<std::size_t>(k)];
    if (table.size() < 2) continue;
    t.byNode[static_cast<std::size_t>(i - 1)] = table.data();
    // The size stored is the table length minus one, the n given by QuantileTableSize.
    t.sizeByNode[static_cast<std::size_t>(i - 1)] = static_cast<int>(table.size()) - 1;
  }
}

int32_t Run(TRunRequest& request, std::string& message) {
  ReleaseRunTables();
  // Init_simul is called only when no input sample list exists yet.
  if (Model() == nullptr || (InputSampleList() == nullptr && !Init_simul())) {
    message = "Initialization failure";
    return RunInitFailure;
  }
  // The model's file name gives the base name, which is empty for a model never saved.
  std::string base(BaseNameOf(ShortStringView(Model()->fileName)));

  RunSettings& s = Settings();
  ApplyRequest(request, s, base);
  SetTableResolution(s.resolution);
  SetResolution(s.resolution);

  // This check comes after ApplyRequest, so a refused run has still replaced the settings and
  // possibly the generator state.
  if (s.runs <= 0) {
    message = "Number of runs must be non-zero";
    return RunNoRuns;
  }
  if (s.sampleBaseName.empty()) {
    // A model never saved and no output name: the results are named after the
    // requested sample file, or the run is refused (files named by their
    // extension alone would land in the current folder).
    std::string_view file = FilePart(s.sampleFile);
    s.sampleBaseName = std::string(BaseNameOf(file));
    if (s.sampleBaseName.empty()) {
      message = "The results have no file name: save the model or give an output name first";
      return RunInitFailure;
    }
    if (ModelFolderText().empty())
      SetShortString(Model()->folder,
                     std::string_view(s.sampleFile).substr(0, s.sampleFile.size() - file.size()));
  }

  bool modelTakesInput = false;
  std::string notes;
  // Without nodes only input-sample mode can run.
  if (NodeCount() == 0) {
    if (!s.inputSampleMode) {
      message = "Empty dependence structure";
      return RunEmptyDependenceStructure;
    }
  } else {
    int modelCopula = GetBivariateType(nullptr);
    modelTakesInput = IsModelWithInputSamples();
    // Models that take input samples skip tabulation entirely and are forced into input-sample
    // mode.
    if (modelTakesInput) {
      s.inputSampleMode = true;
    } else {
      // CopulaGrid is set first because BuildOldBandTable is given it.
      CopulaGrid = GridResolution();
      if (modelCopula == CopulaDiagonalBand && GetOldDiagonalBandMode())
        BuildOldBandTable(CopulaGrid);
      int32_t code = PrepareDistributions(message, notes);
      if (code != RunCompleted) return code;
    }
  }
  // Mapping runs on every path, so nodes whose tables were never built get null pointers.
  MapNodeTables();
  const int32_t code = RunMonteCarlo(message, modelTakesInput);
  // Notes on falling quantiles follow whatever message the Monte Carlo driver left.
  if (!notes.empty()) message += (message.empty() ? "" : "; ") + notes;
  return code;
}

}  // namespace
}  // namespace tesmira

bool Init_simul(void) {
  return tesmira::Guarded<bool>(false,
                                [&]() -> bool { return tesmira::AllocateSimulationBlocks(); });
}

int32_t Run_simul(TRunRequest* request) {
  return tesmira::Guarded<int32_t>(RunInitFailure, [&]() -> int32_t {
    // A null request returns without touching any message.
    if (request == nullptr) return RunInitFailure;
    std::string message;
    int32_t code;
    try {
      code = tesmira::Run(*request, message);
    } catch (...) {
      // Nothing crosses the interface: the run fails with its cause, and
      // none of its files replaces a previous one.
      tesmira::SampleOutput().Abandon();
      tesmira::RunFiles().Abandon();
      tesmira::SetRunUnfinished(true);
      const std::string reason = tesmira::ExceptionText(std::current_exception());
      // Only the exact text "not enough memory" gets the memory message; every other cause is
      // quoted after "Simulation failure: ".
      message = reason == "not enough memory" ? "Not enough memory for the simulation"
                                              : "Simulation failure: " + reason;
      code = RunInitFailure;
    }
    // Cleanup runs on both the normal and the exception path.
    tesmira::ReleaseRunTables();
    tesmira::FreeOldBandTable();
    // The full text is kept for GetRunMessage, while the request's 255-capacity field gets it cut
    // where LetterCut says.
    tesmira::LastRunMessage() = message;
    tesmira::SetShortString(request->message, 255,
                            std::string_view(message).substr(0, tesmira::LetterCut(message, 255)));
    return code;
  });
}

int32_t GetRunMessage(char* text, int32_t size) {
  return tesmira::Guarded<int32_t>(
      0, [&]() -> int32_t { return tesmira::CopyOut(text, size, tesmira::LastRunMessage()); });
}
