/*
 * Turns the simulation dialog's choices into an engine TRunRequest and drives a series of runs
 * over an ISimulationEngine. SimulationSettings persists the choices, and TIntField validates the
 * integer edits. BuildRunRequest refuses file names too long for the request's fields, then copies
 * the choices and fills the caller's TRunObjects with null-ended object lists whose data pointers
 * the request keeps, so those vectors must stay unchanged until the series ends. RunSeries calls
 * Run once per simulation, raising the seed between runs. FinishSeries turns the last code, the
 * stop flag and the run's message into status text, writing the output file on success. The
 * remaining functions format progress, status and sample-file names.
 */
#include "simulation_request.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "ascii_text.h"
#include "cp437.h"
#include "ini_file.h"
#include "progress_texts.h"
#include "settings.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "utilities.h"

namespace tesmira::wb {

namespace {

const char* const kSection = "Simulation";

template <std::size_t N>
void SetText(unsigned char (&s)[N], const std::string& utf8) {
  // Cuts to N-1 bytes after conversion to code page 437, so the limit counts converted bytes and a
  // longer text is cut without notice.
  SetShortString(s, std::string_view(Utf8ToCp437(utf8)).substr(0, N - 1));
}

// A file name keeps its bytes; BuildRunRequest has refused one that would be cut.
template <std::size_t N>
void SetPath(unsigned char (&s)[N], const std::string& path) {
  SetShortString(s, std::string_view(path).substr(0, N - 1));
}

}  // namespace

void SimulationSettings(common::TIniFile& ini, bool read, TSimulationChoices& c) {
  // The range is passed max first, then min, then the default. For example, a stored runs of 0 or
  // 70000 reads as 10, and corrMxType outside 0..2 reads as 1.
  c.CorrelationKind =
      IniReadOrWriteInteger(ini, read, kSection, 2, 0, 1, c.CorrelationKind, "corrMxType");
  c.Runs = IniReadOrWriteInteger(ini, read, kSection, 65534, 1, 10, c.Runs, "runs");
  c.Seed = IniReadOrWriteInteger(ini, read, kSection, 32767, 0, 1, c.Seed, "seed");
  // Booleans default to the current value, so a missing key leaves the choice as it was.
  c.MakeDistributionFile = IniReadOrWriteBool(ini, read, kSection, c.MakeDistributionFile,
                                              c.MakeDistributionFile, "makeDisFile");
  // The extension is taken as stored, with no check.
  if (read)
    c.DistributionFileExt = ini.ReadString(kSection, "disFileExt", c.DistributionFileExt);
  else
    ini.WriteString(kSection, "disFileExt", c.DistributionFileExt);
  c.SelectedDistributions = IniReadOrWriteBool(ini, read, kSection, c.SelectedDistributions,
                                               c.SelectedDistributions, "selDistrib");
  c.Input = IniReadOrWriteBool(ini, read, kSection, c.Input, c.Input, "input");
  c.Output = IniReadOrWriteBool(ini, read, kSection, c.Output, c.Output, "output");
  c.Binary = IniReadOrWriteBool(ini, read, kSection, c.Binary, c.Binary, "binary");
  c.Selected = IniReadOrWriteBool(ini, read, kSection, c.Selected, c.Selected, "selected");
  c.Tso = IniReadOrWriteBool(ini, read, kSection, c.Tso, c.Tso, "tso");
}

// ---- integer fields ------------------------------------------------------------

std::optional<long long> TIntField::Parse(const std::string& text) const {
  std::string_view t = text;
  // A single leading "+" is dropped only when allowed. So "+12" parses to 12, while "++12", "+"
  // and any "+" in a field that allows none fail.
  if (allowPlus_ && !t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  long long v = 0;
  // from_chars skips no whitespace and accepts a '-' sign; trailing characters, an empty text and
  // overflow of long long all give none, for example "12a" and " 12".
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::string TIntField::Leave(const std::string& text) {
  const std::optional<long long> v = Parse(text);
  // A text that is no integer restores the last valid value, without any plus.
  if (!v) return std::to_string(last_);
  // Out-of-range numbers are clamped in long long before narrowing, not rejected. With 1..65534,
  // "70000" becomes 65534 and "0" becomes 1.
  last_ = static_cast<int>(std::clamp<long long>(*v, min_, max_));
  const bool plus = allowPlus_ && !text.empty() && text.front() == '+';
  // The plus is kept only when it was typed and allowed: "+0" leaves as "+1".
  return std::string(plus ? "+" : "").append(std::to_string(last_));
}

std::string RunsLabelText(const std::string& runsText) {
  // The label uses the unclamped value: "70000" shows 7000000 samples and "-5" shows -500.
  const std::optional<long long> v = TIntField(1, 65534, 10, true).Parse(runsText);
  if (!v) return "= <error>";
  return std::string("=").append(std::to_string(*v * 100)) + " samples";
}

bool RunsTextSetsBandMode(const std::string& runsText) {
  // Only the first character is tested, so "+abc" counts even though it is no integer.
  return !runsText.empty() && runsText.front() == '+';
}

// ---- the request ----------------------------------------------------------------

std::string RunPathTooLong(const TSimulationChoices& c) {
  // The source is checked only in process-samples mode and the output only with Tso, as
  // BuildRunRequest copies them; the first name that is too long gives the message.
  const std::pair<const char*, std::string> names[] = {
      {"sample file", c.ProcessSamples ? c.SourceSampleFile : std::string()},
      {"samples file", c.SamplesFileName},
      {"output file", c.Tso ? c.OutputFileName : std::string()}};
  for (const auto& [what, path] : names)
    if (path.size() > kRunPathLimit)
      return std::string("The path of the ") + what + " is longer than " +
             std::to_string(kRunPathLimit) + " characters:\r" + path;
  return {};
}

std::vector<std::string> RunSampleFileNames(const TSimulationChoices& c) {
  // A series with separate files numbers them: the engine's messages name those.
  if (c.SamplesFileName.empty() || c.Binary || !(c.Input || c.Output) ||
      (c.Simulations > 1 && c.SeparateSampleFiles))
    return {};
  const std::string& name = c.SamplesFileName;
  // The extension test ignores ASCII case. "run.SAE" gives "run.sam" and "run.sae", while
  // "run.txt" is itself the first file and "run.sae" the second.
  const bool sae = name.size() >= 4 &&
                   common::SameNameAscii(std::string_view(name).substr(name.size() - 4), ".sae");
  return {sae ? ChangeFileExt(name, ".sam") : name, ChangeFileExt(name, ".sae")};
}

TRunRequest BuildRunRequest(const TSimulationChoices& c, const TRunSelection& selection,
                            TSimProgressCallback progress, TRunObjects& objects,
                            void* sampleHeader) {
  // A name cut to its field would name another file: the request is refused.
  if (std::string tooLong = RunPathTooLong(c); !tooLong.empty()) throw std::length_error(tooLong);
  // Fields not set below keep the engine's defaults.
  TRunRequest r = DefaultRunRequest;
  // header is used only in process-samples mode; otherwise the lambda reads the model's tables.
  auto* header = c.ProcessSamples ? static_cast<TSampleFileHeader*>(sampleHeader) : nullptr;
  r.inputSampleMode = c.ProcessSamples ? 1 : 0;
  SetPath(r.sourceSampleFile, c.ProcessSamples ? c.SourceSampleFile : std::string());
  // Clamped into the int16 range; 0 or a negative count becomes 1.
  r.numberOfSimulations = static_cast<int16_t>(std::clamp(c.Simulations, 1, 32767));
  r.simulationIndex = 1;
  r.separateSampleFiles = c.SeparateSampleFiles ? 1 : 0;
  // Runs get the edit's 1..65534 range, while the seed passes unchanged.
  r.runs = std::clamp(c.Runs, 1, 65534);
  r.seed = c.Seed;
  // Any value other than 1 or 2 gives 100.
  r.resolution = c.QuantPerDistrib == 2 ? 10000 : c.QuantPerDistrib == 1 ? 1000 : 100;
  r.correlationKind = static_cast<uint8_t>(std::clamp(c.CorrelationKind, 0, 2));
  r.options = (c.Input ? RunWriteInputs : 0) | (c.Output ? RunWriteOutputs : 0) |
              (c.Selected ? RunWriteSelected : 0) | (c.Binary ? RunWriteBinary : 0) |
              (c.Xls ? RunCommaSeparated : 0);
  r.userQuantiles = c.UserQuantiles ? 1 : 0;
  r.distributionFile = c.MakeDistributionFile ? 1 : 0;
  // Texts go through code page 437 and may be cut; paths keep their bytes and were checked above.
  SetText(r.distributionFileExt, c.DistributionFileExt);
  r.progress = progress;
  SetText(r.message, "unknown");
  SetPath(r.sampleFile, c.SamplesFileName);
  SetPath(r.outputName, c.Tso ? c.OutputFileName : std::string());

  // An item's object: ~i for the i-th input, j for the j-th output.
  auto object = [&](int item) -> void* {
    if (header) {
      TSampleList& list = item < 0 ? header->inputs : header->outputs;
      const int i = (item < 0 ? ~item : item) - 1;
      // An index outside the list gives null, which the loops skip.
      return i >= 0 && i < list.count ? &list.entries[i] : nullptr;
    }
    return item < 0 ? Get_TSMObject(~item, ObjRandomVariable) : Get_TSMObject(item, ObjFormula);
  };
  // Cleared and refilled on every call, so pointers taken from an earlier request no longer hold.
  objects.Sampled.clear();
  objects.Distributions.clear();
  if (c.SelectedDistributions) {
    for (int item : selection.Distributions)
      if (void* o = object(item)) objects.Distributions.push_back(o);
    objects.Distributions.push_back(nullptr);
    // data() is taken after the last push_back, so no later growth moves it; the null pushed just
    // before marks the end.
    r.selectedDistributions = objects.Distributions.data();
  } else {
    // Null means no distribution selection.
    r.selectedDistributions = nullptr;
  }
  if (c.Selected) {
    for (int item : selection.Samples)
      if (void* o = object(item)) objects.Sampled.push_back(o);
  } else if (!header) {
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n)
      objects.Sampled.push_back(Get_TSMObject(n, ObjRandomVariable));
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjFormula); ++n)
      objects.Sampled.push_back(Get_TSMObject(n, ObjFormula));
  } else {
    for (int i = 0; i < header->inputs.count; ++i)
      objects.Sampled.push_back(&header->inputs.entries[i]);
    for (int j = 0; j < header->outputs.count; ++j)
      objects.Sampled.push_back(&header->outputs.entries[j]);
  }
  // The list is always null-ended; when empty it holds only the null.
  objects.Sampled.push_back(nullptr);
  r.sampledObjects = objects.Sampled.data();
  return r;
}

// ---- the series -------------------------------------------------------------------

int32_t TEngineSimulation::Run(TRunRequest& request) { return Run_simul(&request); }

int32_t TEngineSimulation::WriteOutput(const std::string& fileName) {
  return WriteTSOFile(fileName.c_str());
}

std::string TEngineSimulation::WriteFailure() {
  // The engine fills a zeroed 256-byte buffer, which is converted from mixed code-page text to
  // UTF-8.
  char text[256] = {};
  RetrieveWriteErrorMessage(text);
  return MixedTextToUtf8(text);
}

int32_t RunSeries(ISimulationEngine& engine, TRunRequest& request,
                  const std::function<bool()>& stopRequested) {
  // A count of 0 or less still runs once.
  const int count = std::max<int>(1, request.numberOfSimulations);
  int32_t code = 0;
  for (int index = 1; index <= count; ++index) {
    request.simulationIndex = static_cast<int16_t>(index);
    code = engine.Run(request);
    // The stop is checked after each run, so the current simulation finishes. With seed 5 and 3
    // simulations, the seeds run are 5, 6 and 7, and request.seed is left at 7.
    if (code < 0 || (stopRequested && stopRequested()) || index == count) break;
    ++request.seed;
  }
  // The last run's code; a negative code ends the series early and is returned.
  return code;
}

TRunOutcome FinishSeries(ISimulationEngine& engine, int32_t code, const std::string& message,
                         bool stopped, const std::string& outputName, long long elapsedSeconds,
                         bool beliefNetMode, const std::vector<std::string>& written) {
  TRunOutcome o;
  // A negative code wins over a stop and writes no file.
  if (code < 0) {
    o.Status = "Failure in the simulation process: " + message;
    o.Colour = TStatusColour::Red;
    o.ErrorBox = o.Status;
    return o;
  }
  // Results follows any positive code, even after a stop; 0 means none.
  o.Results = code > 0;
  if (stopped) {
    o.Status = "Simulation canceled by the user";
    return o;
  }
  // The output file is written once here, after the whole series, and a 0 from WriteOutput counts
  // as failure.
  if (!outputName.empty() && engine.WriteOutput(outputName) == 0) {
    // Without its output file the run offers no results: a report or a
    // launcher would show what is not on disk.
    o.Results = false;
    // Every file is named: those written, and (the run's message) those not.
    o.Status = "Failure when saving the Output file " + outputName;
    if (const std::string why = engine.WriteFailure(); !why.empty()) o.Status += ": " + why;
    if (!written.empty()) {
      o.Status += "\nThe run wrote ";
      // For example, written {"a.sam", "a.sae"} adds "The run wrote a.sam, a.sae".
      for (std::size_t k = 0; k < written.size(); ++k) o.Status += (k ? ", " : "") + written[k];
    }
    if (!message.empty()) o.Status += "\n" + message;
    o.Colour = TStatusColour::Red;
    o.ErrorBox = o.Status;
    return o;
  }
  // Any run message turns success into a warning and keeps the window open in belief-net mode.
  if (!message.empty()) {
    o.Status = "Warning: " + message;
    o.Colour = TStatusColour::Maroon;
  } else {
    o.Status = "Simulation FINISHED! Time used:" + FormatDuration(elapsedSeconds);
    o.CloseWhenDone = beliefNetMode;
  }
  return o;
}

std::string WholeRunMessage(std::string_view shown) {
  // A call with a null buffer returns the length, and a negative length gives an empty string. The
  // second call passes size+1 so the engine's terminator lands on the string's own final byte.
  std::string whole(static_cast<std::size_t>(std::max(GetRunMessage(nullptr, 0), 0)), '\0');
  GetRunMessage(whole.data(), static_cast<int32_t>(whole.size() + 1));
  // A request cut at 255 bytes (or a few fewer, not to split a letter).
  const bool cut =
      shown.size() + 4 > 255 && whole.size() > shown.size() && whole.starts_with(shown);
  return cut ? whole : std::string(shown);
}

std::string RunMessageText(std::string_view message) { return MixedTextToUtf8(message); }

// ---- progress and status texts ------------------------------------------------------

namespace {

// The estimated seconds left, or none without progress or a finite value.
std::optional<long long> Remaining(long long current, long long total, double elapsed,
                                   bool& overflow) {
  overflow = false;
  if (current <= 0 || total <= 0) return std::nullopt;
  // Linear estimate from time per step so far. For 250 of 1000 steps in 30 s, it is 750·30/250 =
  // 90 s, returned as 91 after truncation plus 1.
  const double left = static_cast<double>(total - current) * elapsed / static_cast<double>(current);
  // Besides catching non-finite or negative estimates, the bound of 9.0e15 keeps the later cast
  // within long long.
  if (!std::isfinite(left) || left < 0 || left > 9.0e15) {
    overflow = true;
    return std::nullopt;
  }
  return static_cast<long long>(left) + 1;
}

}  // namespace

TProgressState SimulationProgressTexts(long long current, long long total, double elapsedSeconds) {
  TProgressState s;
  // current is clamped to 0..total first: 250 of 1000 gives 25, and past the end gives 100.
  s.Percent = total > 0 ? static_cast<int>(std::clamp(current, 0LL, total) * 100 / total) : 0;
  s.Finished = total > 0 && current >= total;
  // Steps left in runs of 100, rounded up: 750 left gives 749/100+1 = 8. When current equals
  // total, -1/100 truncates to 0, so it still reads 1 run.
  const long long runs = (total - current - 1) / 100 + 1;
  s.Eta = std::to_string(runs) + " run" + (runs >= 2 ? "s" : "") + ", " +
          std::to_string(100 - s.Percent) + "% left";
  // A finished run keeps the count text without a time estimate.
  if (!s.Finished) {
    bool overflow = false;
    const std::optional<long long> left = Remaining(current, total, elapsedSeconds, overflow);
    // On overflow the whole label is replaced by the fixed code text.
    if (overflow)
      s.Eta = "ec:4738";
    else if (left)
      s.Eta += " (=~" + FormatDuration(*left) + ")";
  }
  return s;
}

std::string VineProgressText(long long current, long long total, double elapsedSeconds) {
  // Capped at 99, so the vine label never shows 100; for example, 999 of 1000 gives 99.
  const long long percent = total > 0 ? std::min(std::max(0LL, current) * 100 / total, 99LL) : 0;
  bool overflow = false;
  const std::optional<long long> left = Remaining(current, total, elapsedSeconds, overflow);
  if (overflow) return "ec:4738";
  return "Complete: " + std::to_string(percent) + "%" +
         (left ? " (~" + FormatDuration(*left) + ".left)" : std::string());
}

std::string CutStatusText(const std::string& text, int maxWidth,
                          const std::function<int(const std::string&)>& width) {
  std::string t = text;
  bool cut = false;
  // Only the first line is kept, and dropping the rest counts as a cut, so "..." is added.
  if (const std::size_t end = t.find_first_of("\r\n"); end != std::string::npos) {
    t.resize(end);
    cut = true;
  }
  const int w = width(t);
  if (maxWidth > 0 && w > maxWidth && !t.empty()) {
    // Assumes width grows evenly with bytes. Cutting 80 bytes measured at 400 into 200 keeps 40,
    // minus 3 for the dots, leaving 37. The loop after it steps back over UTF-8 continuation bytes
    // so no letter is split. The result is not measured again.
    std::size_t n = t.size() * static_cast<std::size_t>(maxWidth) / static_cast<std::size_t>(w);
    n = n > 3 ? n - 3 : 0;
    while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
    t.resize(n);
    cut = true;
  }
  return cut ? t + "..." : t;
}

// ---- sample file names -----------------------------------------------------------------

int ProcessSamplesRuns(int sampleCount) { return std::max(0, sampleCount - 1) / 100 + 1; }

std::string ProcessSamplesFileName(const std::string& sampleFile, bool xls) {
  // For example, "x.sam" gives "x_post.sam" (".sae" with xls) before UniqueFileName makes it
  // unique.
  return UniqueFileName(ChangeFileExt(sampleFile, "") + "_post", xls ? ".sae" : ".sam", true);
}

}  // namespace tesmira::wb
