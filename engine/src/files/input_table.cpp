/*
 * Builds and reads the run's binary input-sample table. Convert copies the values of an opened
 * sample reader into a file of 4-byte floats, one record of width_ values per sample, then appends
 * the cumulative probability of each sample and reopens the file read-only. Draw maps a uniform
 * number to a sample by binary search over the in-memory cumulative_ and reads that one record
 * with pread into record_, so Convert must run before Draw. Convert first calls Delete, which
 * closes and removes any earlier table, and RunInputTable holds the single table the run uses.
 */
#include "files/input_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "ascii_text.h"
#include "files/buffered_file.h"
#include "model/export_guard.h"
#include "model/file_names.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "model/store.h"
#include "text/value_text.h"

namespace tesmira {

namespace {

// A sum as the message gives it: enough digits to tell it from one.
std::string SumText(double sum) {
  char text[32];
  // Ten significant digits keep a sum just past the tolerance visible: 1.000000049 prints as
  // "1.000000049", where six digits would show "1".
  std::snprintf(text, sizeof text, "%.10g", sum);
  return text;
}

}  // namespace

InputSampleTable& RunInputTable() {
  static InputSampleTable table;
  return table;
}

InputSampleTable::~InputSampleTable() {
  // Only closes the descriptor; the table file stays on disk unless Delete runs.
  if (fd_ >= 0) ::close(fd_);
}

std::string ProbabilityFileOf(const TExtendedRandomVariable& rv) {
  if (rv.distribution.distType != DistSampleFile) return {};
  const std::string sample(ShortStringView(rv.distribution.u.sample.sampleFile));
  const std::string stored(ShortStringView(rv.distribution.u.sample.probabilityFile));
  if (sample.empty() && stored.empty()) return {};
  // A stored probability file takes precedence; only without one is the sample file's name used.
  std::string name = stored.empty() ? WithFolderAndExtension(sample, FileKindSampleText)
                                    : WithFolderAndExtension(stored, FileKindProbabilities);
  // Backslashes become slashes so that the ".prb" search and the leading-slash test below see one
  // separator.
  std::replace(name.begin(), name.end(), '\\', '/');
  if (common::LowerCaseAscii(name).find(".prb") == std::string::npos)
    name = ModelFolderText() + std::string(BaseNameOf(FilePart(name))) + ".PRB";
  else if (name[0] != '/')
    name = ModelFolderText() + name;
  return FindFileNoCase(name);
}

bool InputSampleTable::Convert(const std::string& probabilityFile, const TSampleList& inputs,
                               const TSampleList& outputs, TextLineReader& sam, int32_t samples,
                               std::string& damage, const std::string& sampleName) {
  Delete();
  damage.clear();
  const std::string& probFile = probabilityFile;
  if (samples < 1 || probFile.empty()) return false;
  if (inputs.count < 1 && outputs.count < 1) return false;  // no columns: nothing to draw
  std::string_view probPart = FilePart(probFile);
  // The path depends only on the probability file's base name, so variables sharing a probability
  // file share one table path.
  path_ = ModelFolderText() + std::string(BaseNameOf(probPart)) + ".TPP";
  width_ = std::clamp<int>(inputs.count, 0, MaxSampleListEntries) +
           std::clamp<int>(outputs.count, 0, MaxSampleListEntries);
  samples_ = samples;
  BufferedFile out;
  if (out.Replace(path_) != 0) return false;
  bool ok = true;
  std::string_view line;
  // Counted in 64 bits: a large sample count times a width of up to twice MaxSampleListEntries can
  // pass the int32 range.
  const int64_t values = static_cast<int64_t>(samples) * width_;
  // Values are read one per line, sample by sample: with width 3, value 7 is sample 3, column 2.
  for (int64_t v = 0; v < values; ++v) {
    double x = 0;
    // An unreadable value ends the copy without a message; further down, the table is cut to one
    // sample.
    if (!sam.ReadLine(line) || !ParseNumberField(line, x)) {
      ok = false;
      break;
    }
    if (!SingleHolds(x)) {
      // A single would keep it as an infinity: refused as a number past a
      // double is (the text reader names those).
      const int column = static_cast<int>(v % width_) + 1;
      // Columns up to inputs.count name an input entry; later ones name output entry column -
      // inputs.count.
      const std::string_view name =
          column <= inputs.count ? ShortStringView(inputs.entries[column - 1].name)
                                 : ShortStringView(outputs.entries[column - inputs.count - 1].name);
      damage = "The sample file " + sampleName + " is damaged: sample " +
               std::to_string(v / width_ + 1) + " of " + std::to_string(samples) + ", line " +
               std::to_string(sam.LineNumber()) + ": \"" + std::string(line.substr(0, 40)) +
               "\" is " + kPastSingle + " (value " + std::to_string(column) + " of " +
               std::to_string(width_) + (name.empty() ? "" : ", " + std::string(name)) + ")";
      out.Discard();
      return false;
    }
    float f = static_cast<float>(x);
    out.Write(&f, 4);
  }
  // The cumulative probabilities (only for samples that were all read, so
  // that a header announcing more samples than the file holds allocates
  // nothing beyond the file's size). Lines that are not a number are
  // skipped; a probability that is missing, not finite or negative would
  // lump the mass of other samples on one: the file is damaged.
  TextLineReader prob;
  // After a failed sample read, only one cumulative entry is kept, so nothing is allocated for
  // samples the file did not hold.
  if (!ok) samples_ = samples = 1;
  // Filled with 1 so that entries past a stop keep the vector non-decreasing for Draw's
  // lower_bound.
  cumulative_.assign(static_cast<std::size_t>(samples), 1.0f);
  const std::string damaged = "The probability file " + probFile + " is damaged: ";
  if (ok && prob.Open(probFile)) {
    double sum = 0;
    int32_t k = 0;
    while (k < samples && prob.ReadLine(line)) {
      std::string text(line);  // ReadNumberField ignores the blanks around it
      // Decimal commas are accepted: "0,25" is read as 0.25.
      std::replace(text.begin(), text.end(), ',', '.');
      double p = 0;
      const TNumberField read = ReadNumberField(text, p);
      // Skipped lines do not advance k, so sample k takes the next number found.
      if (read == TNumberField::NotNumber) continue;
      if (read == TNumberField::NotFinite || p < 0) {
        damage = damaged + "line " + std::to_string(prob.LineNumber()) + ": \"" +
                 std::string(line.substr(0, 40)) + "\" is not a probability (sample " +
                 std::to_string(k + 1) + " of " + std::to_string(samples) + ")";
        break;
      }
      sum += p;
      // Probabilities in percent, or a sum past one, would never draw the
      // later samples: the line where the sum passes one is named.
      if (sum > 1.0 + kProbabilitySumTolerance) {
        damage = damaged + "line " + std::to_string(prob.LineNumber()) +
                 ": the probabilities sum to " + SumText(sum) + " there, past one (sample " +
                 std::to_string(k + 1) + " of " + std::to_string(samples) + ")";
        break;
      }
      // A sum within the tolerance of one is stored as exactly 1: 300 probabilities of 0.00333333
      // sum to 0.99999999 and give 1.
      cumulative_[static_cast<std::size_t>(k++)] =
          sum > 1.0 - kProbabilitySumTolerance ? 1.0f : static_cast<float>(sum);
    }
    // Read failure is reported before a short file, and a short file before a sum short of one.
    if (damage.empty() && prob.Failed())
      damage = "The probability file " + probFile + " could not be read";
    else if (damage.empty() && k < samples)
      damage = damaged + "it ends before the probability of sample " + std::to_string(k + 1) +
               " of " + std::to_string(samples);
    else if (damage.empty() && sum < 1.0 - kProbabilitySumTolerance)
      // The last sample would take the mass missing (all of it for zeros).
      damage = damaged + "its probabilities sum to " + SumText(sum) + ", not one";
    if (!damage.empty()) ok = false;
  } else {
    // A failed sample read keeps damage empty here; only good samples with no readable probability
    // file get this message.
    if (ok) damage = "The probability file " + probFile + " could not be read";
    ok = false;
  }
  // The last entry is forced to 1 so that any u up to 1 finds a sample, even in a damaged table.
  cumulative_.back() = 1.0f;
  out.Write(cumulative_.data(), cumulative_.size() * 4);
  if (!out.Close()) ok = false;
  // The table is reopened even when ok is false, so IsOpen can be true while Convert returns
  // false.
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ok = false;
  // One sample's worth of floats, the buffer Draw reads each record into.
  record_.assign(static_cast<std::size_t>(width_), 0.0f);
  return ok;
}

int32_t InputSampleTable::Draw(double u, const TSampleList& fileInputs,
                               const TSampleList& fileOutputs, TSampleList& runInputs,
                               TSampleList& runOutputs, bool withOutputs) {
  if (fd_ < 0 || samples_ < 1) return 0;
  float uf = static_cast<float>(u);
  // Finds the first cumulative value at or above u: for {0.2, 0.5, 1}, u = 0.5 gives c = 2 and u =
  // 0.6 gives c = 3.
  auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), uf);
  int32_t c =
      it == cumulative_.end() ? samples_ : static_cast<int32_t>(it - cumulative_.begin()) + 1;
  std::size_t bytes = static_cast<std::size_t>(width_) * 4;
  // Records are width_ floats each: width 3 and c = 2 read 12 bytes at offset 12.
  off_t offset = static_cast<off_t>(c - 1) * static_cast<off_t>(bytes);
  // A short read returns 0 and leaves the run's lists untouched.
  if (bytes > 0 && ::pread(fd_, record_.data(), bytes, offset) != static_cast<ssize_t>(bytes))
    return 0;
  int inCount = std::clamp<int>(fileInputs.count, 0, MaxSampleListEntries);
  int outCount = std::clamp<int>(fileOutputs.count, 0, MaxSampleListEntries);
  auto store = [](TSampleList& run, int target, float value) {
    // target is the file entry's 1-based objectIndex; an index outside the run's list is ignored.
    if (target >= 1 && target <= std::clamp<int>(run.count, 0, MaxSampleListEntries))
      SetEntryValue(run.entries[target - 1], value);
  };
  // Bounded by width_ as well, since the lists given here may be longer than those Convert was
  // built from.
  for (int i = 0; i < inCount && i < width_; ++i)
    store(runInputs, fileInputs.entries[i].objectIndex, record_[static_cast<std::size_t>(i)]);
  if (withOutputs)
    for (int i = 0; i < outCount && inCount + i < width_; ++i)
      store(runOutputs, fileOutputs.entries[i].objectIndex,
            record_[static_cast<std::size_t>(inCount + i)]);
  return c;
}

void InputSampleTable::Delete() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Clearing the path afterwards keeps a second Delete from removing anything.
  if (!path_.empty()) std::remove(path_.c_str());
  path_.clear();
  samples_ = 0;
  cumulative_.clear();
}

}  // namespace tesmira

extern "C" {

TESMIRA_API int32_t FindProbabilityFile(const TExtendedRandomVariable* rv, char* out,
                                        int32_t size) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    const std::string found = rv ? tesmira::ProbabilityFileOf(*rv) : std::string();
    const int32_t length = tesmira::CopyOut(out, size, found);
    // An empty result reports 0, whatever CopyOut returned; otherwise CopyOut's length is
    // returned.
    return found.empty() ? 0 : length;
  });
}

}  // extern "C"
