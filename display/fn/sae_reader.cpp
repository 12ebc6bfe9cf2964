#include "fn/sae_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "sample_text.h"
#include "ut/exception.h"

namespace fn {
namespace {

const char kSaeReadHeader[] = "SaeSampleFileReader::ReadHeader";
const char kSaeLoadSortSamples[] = "SaeSampleFileReader::LoadSortSamples";

inline bool is_line_end(char c) { return c == '\r' || c == '\n'; }
inline bool is_field_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The end of the line that starts at p: the next CR or LF, or end.
inline const char* line_end(const char* p, const char* end) {
  const char* lf =
      static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
  if (!lf) lf = end;
  const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(lf - p)));
  return cr ? cr : lf;
}

// Skips white space, which passes line ends and blank lines.
inline const char* skip_space(const char* p, const char* end) {
  while (p != end && is_field_space(*p)) ++p;
  return p;
}

// Reads the field [p, field_end) into out: the one reading of a sample field
// (common::ReadSampleField), within the range of the float the variables keep.
inline common::TFieldKind read_field(const char* p, const char* field_end, float& out) {
  const common::TSampleField field =
      common::ReadSampleField(std::string_view(p, static_cast<std::size_t>(field_end - p)));
  if (field.Kind != common::TFieldKind::Number) return field.Kind;
  if (std::fabs(field.Value) > std::numeric_limits<float>::max()) {
    return common::TFieldKind::NotFinite;
  }
  out = static_cast<float>(field.Value);
  return common::TFieldKind::Number;
}

constexpr std::size_t kChunk = 1 << 20;

// Hands out the file in regions of whole lines through one buffer; a line
// longer than the buffer makes it grow.
class LineChunks {
 public:
  explicit LineChunks(ut::File& file, std::uint64_t offset) : file_(file), offset_(offset) {
    buffer_.resize(kChunk);
  }

  // The next region [begin, end) of whole lines, and the file offset of begin;
  // false at the end of the file.
  bool Next(const char*& begin, const char*& end, std::uint64_t& offset) {
    std::memmove(buffer_.data(), buffer_.data() + carry_begin_, carry_length_);
    offset_ += carry_begin_;
    std::size_t length = carry_length_;
    carry_begin_ = carry_length_ = 0;
    for (;;) {
      if (!at_end_) {
        if (length == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        std::uint64_t wanted = buffer_.size() - length;
        std::uint64_t got = file_.ReadBuf(buffer_.data() + length, wanted);
        if (got < wanted) at_end_ = true;
        length += static_cast<std::size_t>(got);
      }
      std::size_t cut = length;
      if (!at_end_) {
        while (cut > 0 && !is_line_end(buffer_[cut - 1])) --cut;
        if (cut == 0) continue;  // no line end yet: read more
      }
      if (cut == 0) return false;
      begin = buffer_.data();
      end = begin + cut;
      offset = offset_;
      carry_begin_ = cut;
      carry_length_ = length - cut;
      return true;
    }
  }

 private:
  ut::File& file_;
  std::uint64_t offset_;  // file offset of buffer_[0]
  std::vector<char> buffer_;
  std::size_t carry_begin_ = 0;
  std::size_t carry_length_ = 0;
  bool at_end_ = false;
};

}  // namespace

std::uint64_t SaeSampleFileReader::CountNonBlankLines(const char* p, const char* end) {
  std::uint64_t count = 0;
  for (;;) {
    p = skip_space(p, end);
    if (p == end) return count;
    ++count;
    p = line_end(p, end);
  }
}

SaeSampleFileReader::ParseResult SaeSampleFileReader::ParseSamples(
    const char* text, const char* end, std::size_t num_fields, const std::vector<float*>& targets,
    std::uint32_t count) {
  ParseResult result;
  const char* p = text;
  for (std::uint32_t s = 0; s < count; ++s) {
    p = skip_space(p, end);
    if (p == end) {
      result.end_of_text = true;
      return result;
    }
    result.line_start = static_cast<std::uint64_t>(p - text);
    const char* eol = line_end(p, end);
    std::size_t field = 0;
    const char* fs = p;
    for (;;) {
      const char* fe = common::FieldEnd(fs, eol);
      float* target = field < num_fields ? targets[field] : nullptr;
      if (target) {
        const common::TFieldKind kind = read_field(fs, fe, target[s]);
        if (kind != common::TFieldKind::Number) {
          result.bad_field = true;
          result.kind = kind;
          result.column = field;
          return result;
        }
      }
      ++field;
      if (fe == eol) break;
      fs = fe + 1;
    }
    if (field != num_fields) {
      result.bad_line = true;
      return result;
    }
    p = eol;
    result.samples = s + 1;
  }
  return result;
}

SaeSampleFileReader::ParseResult SaeSampleFileReader::ReadSamples(
    ut::File& file, std::uint64_t offset, std::size_t num_fields,
    const std::vector<float*>& targets, std::uint32_t count) {
  file.Seek(offset);
  LineChunks chunks(file, offset);
  ParseResult total;
  std::vector<float*> shifted(targets.size());
  const char *begin, *end;
  std::uint64_t at;
  while (total.samples < count && chunks.Next(begin, end, at)) {
    for (std::size_t c = 0; c < targets.size(); ++c) {
      shifted[c] = targets[c] ? targets[c] + total.samples : nullptr;
    }
    ParseResult r = ParseSamples(begin, end, num_fields, shifted, count - total.samples);
    total.samples += r.samples;
    if (r.bad_line || r.bad_field) {
      total.bad_line = r.bad_line;
      total.bad_field = r.bad_field;
      total.kind = r.kind;
      total.column = r.column;
      total.line_start = at + r.line_start;
      return total;
    }
  }
  total.end_of_text = total.samples < count;
  return total;
}

std::uint64_t SaeSampleFileReader::LineNumberAt(ut::File& file, std::uint64_t offset) {
  file.Seek(0);
  LineChunks chunks(file, 0);
  const char *begin, *end;
  std::uint64_t at;
  std::uint64_t line = 1;
  bool after_cr = false;  // the region before ended in CR, which an LF may complete
  while (chunks.Next(begin, end, at) && at < offset) {
    const char* stop = end;
    if (offset - at < static_cast<std::uint64_t>(end - begin)) {
      stop = begin + (offset - at);
    }
    for (const char* p = begin; p != stop; ++p) {
      if (*p == '\n') {
        if (!after_cr) ++line;
        after_cr = false;
      } else {
        after_cr = *p == '\r';
        if (after_cr) ++line;
      }
    }
  }
  return line;
}

void SaeSampleFileReader::ReadHeader(const ut::String& path, RandVarPicker& picker) {
  ut::File file(path);
  LineChunks chunks(file, 0);
  const char *begin, *end;
  std::uint64_t offset;
  // The names line is the first line that holds more than white space.
  ut::String names;
  bool found = false;
  while (!found && chunks.Next(begin, end, offset)) {
    // A byte order mark before the names is no part of the first name.
    const bool mark = offset == 0 && end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0;
    const char* p = skip_space(mark ? begin + 3 : begin, end);
    if (p == end) continue;
    const char* eol = line_end(p, end);
    names.assign(p, static_cast<std::size_t>(eol - p));
    // A first column without a name over one field more in the first data
    // line holds row labels (data frame tools write them so): skipped.
    LabelColumns = 0;
    if (common::FirstColumnUnnamed(names)) {
      const char* data = skip_space(eol, end);
      const char* data_end = line_end(data, end);
      std::size_t fields = data == end ? 0 : 1;
      for (const char* f = data; data != end && (f = common::FieldEnd(f, data_end)) != data_end;
           ++f)
        ++fields;
      if (fields == common::SplitNamesLine(names, common::NameBytesOf(path)).size() + 1)
        LabelColumns = 1;
    }
    DataOffset = offset + static_cast<std::uint64_t>(eol - begin);
    found = true;
    // A text holds no NUL byte and no control character in its names: a
    // binary file (a model, an output file) is no sample file whatever its
    // extension.
    bool binary = std::any_of(p, eol, [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return (u < 0x20 && !is_blank(c)) || u == 0x7F;
    });
    // The samples in the rest of this region are counted below with the others.
    binary = binary || std::memchr(eol, 0, static_cast<std::size_t>(end - eol)) != nullptr;
    std::uint64_t lines = CountNonBlankLines(eol, end);
    std::uint64_t more = 0;
    while (!binary && chunks.Next(begin, end, offset)) {
      binary = std::memchr(begin, 0, static_cast<std::size_t>(end - begin)) != nullptr;
      more += CountNonBlankLines(begin, end);
    }
    if (binary) throw ut::Exception("The file is not a sample file", kSaeReadHeader);
    lines += more;
    // The names as every reader of the suite splits them.
    const std::vector<std::string> fields =
        common::SplitNamesLine(names, common::NameBytesOf(path));
    const int n = static_cast<int>(fields.size());
    // A names line without names, or without samples after it, has nothing to show.
    if (n == 0 || lines == 0) throw ut::Exception("Invalid SAE file format", kSaeReadHeader);
    for (int i = 0; i < n; ++i) {
      SampleSet.AddVariable(ut::String(fields[static_cast<std::size_t>(i)]), true);
      SampleSet.GetKeptIndices().insert(static_cast<std::size_t>(i));
    }
    SelectVariables(static_cast<std::size_t>(n), picker);
    SampleSet.SetCounts(static_cast<std::int32_t>(SampleSet.GetKeptIndices().size()), n, 0, 0);
    SampleSet.NumSamplesInFile = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(lines, std::numeric_limits<std::uint32_t>::max()));
    SampleSet.NumSamples = std::min(SampleSet.NumSamplesInFile, InitialSamples);
  }
  if (!found) throw ut::Exception("Invalid SAE file format", kSaeReadHeader);
  FilePath = path;
}

void SaeSampleFileReader::LoadSortSamples() {
  const ut::SizeTSet& kept_set = SampleSet.GetKeptIndices();
  std::vector<std::size_t> kept(kept_set.begin(), kept_set.end());
  const std::uint32_t n = std::min(SampleSet.NumSamplesInFile, MaxSamples);
  SampleSet.NumSamples = n;
  const std::size_t columns =
      static_cast<std::size_t>(SampleSet.NumVariablesInFile()) + LabelColumns;
  std::vector<float*> targets(columns, nullptr);
  const std::size_t nvars = SampleSet.NumVariables();
  for (std::size_t k = 0; k < nvars && k < kept.size(); ++k) {
    CTesploreVar& var = SampleSet.GetVariable(k);
    var.Resize(n);
    if (kept[k] + LabelColumns < columns) targets[kept[k] + LabelColumns] = var.GetSamples().data();
  }
  ut::File file(FilePath);
  ParseResult r = ReadSamples(file, DataOffset, columns, targets, n);
  if (r.bad_field) {
    // Named as the file's reader sees it: the line of the file, the variable
    // and why the field cannot be a sample.
    std::size_t k = static_cast<std::size_t>(
        std::find(kept.begin(), kept.end(), r.column - LabelColumns) - kept.begin());
    const ut::String line =
        ut::int_to_string(static_cast<long long>(LineNumberAt(file, r.line_start)));
    throw ut::Exception("Sample " + ut::int_to_string(r.samples + 1) + " of variable \"" +
                            SampleSet.GetVariable(k).GetName() + "\" " +
                            ut::String(std::string(common::FieldFault(r.kind))) + " (line " + line +
                            " of the file).",
                        kSaeLoadSortSamples);
  }
  if (r.bad_line || r.end_of_text) {
    throw ut::Exception(
        "Error reading sample line " + ut::int_to_string(r.samples + 1) + " in the SAE file.",
        kSaeLoadSortSamples);
  }
  for (std::size_t k = 0; k < nvars; ++k) SampleSet.GetVariable(k).ComputeQuantiles();
}

}  // namespace fn
