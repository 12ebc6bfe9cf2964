#include "text_samples.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>
#include <utility>

#include "ascii_text.h"
#include "beside_file.h"
#include "replacing_file.h"
#include "sample_text.h"

namespace tesvane {

namespace fs = std::filesystem;

namespace {

bool IsBlank(char c) { return c > 0 && c <= ' '; }

// The lines of a file read a piece at a time; a line ends at CR LF, LF or
// CR. A UTF-8 byte order mark at the start is skipped. Only the piece being
// read is held, so that a large file never stands whole in memory.
class TFileLines {
 public:
  explicit TFileLines(const std::string& path) : in_(path, std::ios::binary) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    size_ = ec ? 0 : static_cast<uint64_t>(size);
  }
  bool IsOpen() const { return in_.is_open(); }
  bool Failed() const { return failed_; }
  uint64_t Size() const { return size_; }
  // Bytes of the file up to the end of the last line given.
  uint64_t Consumed() const { return consumed_; }
  // Whether the last call of Next read a new piece of the file.
  bool ReadAPiece() const { return readAPiece_; }

  // The next line; false at the end of the file or when it cannot be read.
  bool Next(std::string_view& line) {
    readAPiece_ = false;
    size_t scan = pos_;
    while (true) {
      const char* begin = buf_.data() + pos_;
      const char* stop = buf_.data() + end_;
      const char* p = buf_.data() + scan;
      while (p < stop && *p != '\n' && *p != '\r') ++p;
      // A CR at the end of the piece may be the first half of a CR LF.
      if (p < stop && !(*p == '\r' && p + 1 == stop && !eof_)) {
        line = std::string_view(begin, static_cast<size_t>(p - begin));
        size_t next = static_cast<size_t>(p - buf_.data()) + 1;
        if (*p == '\r' && next < end_ && buf_[next] == '\n') ++next;
        consumed_ += next - pos_;
        pos_ = next;
        return true;
      }
      if (eof_) {
        if (pos_ >= end_) return false;
        line = std::string_view(begin, end_ - pos_);
        consumed_ += end_ - pos_;
        pos_ = end_;
        return true;
      }
      scan = static_cast<size_t>(p - buf_.data()) - pos_;
      if (!Fill()) return false;
      scan += pos_;
    }
  }

 private:
  static constexpr size_t PieceBytes = size_t{4} << 20;
  // Moves what is left of the piece to the front and reads more after it.
  bool Fill() {
    buf_.erase(0, pos_);
    end_ -= pos_;
    pos_ = 0;
    if (buf_.size() < end_ + PieceBytes) buf_.resize(std::max(end_ + PieceBytes, 2 * end_));
    in_.read(buf_.data() + end_, static_cast<std::streamsize>(buf_.size() - end_));
    const size_t got = static_cast<size_t>(in_.gcount());
    if (in_.bad()) {
      failed_ = true;
      return false;
    }
    if (first_) {
      first_ = false;
      if (got >= 3 && static_cast<unsigned char>(buf_[0]) == 0xEF &&
          static_cast<unsigned char>(buf_[1]) == 0xBB &&
          static_cast<unsigned char>(buf_[2]) == 0xBF)
        pos_ = 3, consumed_ = 3;
    }
    end_ += got;
    eof_ = in_.eof() || got == 0;
    readAPiece_ = true;
    return true;
  }

  std::ifstream in_;
  uint64_t size_ = 0, consumed_ = 0;
  std::string buf_;
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false, first_ = true, failed_ = false, readAPiece_ = false;
};

// The distinct texts of one variable, up to DiscreteThreshold + 1 of them,
// letter case not told apart.
class TDistinctTexts {
 public:
  void Add(std::string_view t) {
    if (items_.size() > static_cast<size_t>(DiscreteThreshold)) return;
    for (const auto& s : items_)
      if (common::SameNameAscii(s, t)) return;
    items_.push_back(common::LowerCaseAscii(t));
  }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }

 private:
  std::vector<std::string> items_;
};

std::string FileNameOnly(const std::string& path) {
  size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

std::vector<std::string> ReadNamesLine(const std::string& path) {
  TFileLines lines(path);
  std::string_view line;
  if (!lines.IsOpen() || !lines.Next(line)) return {};
  return SplitNamesLine(line, common::NameBytesOf(path));
}

void SplitCommaText(std::string_view line, std::vector<std::string_view>& fields,
                    std::deque<std::string>& scratch) {
  fields.clear();
  scratch.clear();
  const char* p = line.data();
  const char* end = p + line.size();
  auto skipBlanks = [&]() {
    while (p < end && (IsBlank(*p) || *p == 0)) ++p;
  };
  skipBlanks();
  while (p < end) {
    if (*p == '"') {
      std::string s;
      ++p;
      while (p < end) {
        if (*p == '"') {
          if (p + 1 < end && p[1] == '"') {
            s += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += *p++;
      }
      scratch.push_back(std::move(s));
      fields.emplace_back(scratch.back());
    } else {
      const char* b = p;
      while (p < end && !IsBlank(*p) && *p != 0 && *p != ',') ++p;
      fields.emplace_back(b, static_cast<size_t>(p - b));
    }
    skipBlanks();
    if (p < end && *p == ',') {
      if (p + 1 == end) fields.emplace_back();
      ++p;
      skipBlanks();
    }
  }
}

bool ParseSampleValue(std::string_view text, double& value) {
  const common::TSampleField field = common::ReadSampleField(text);
  if (field.Kind != common::TFieldKind::Number) return false;
  value = field.Value;
  return true;
}

namespace {

// The chosen columns of a file as its rows are read: samples, bounds and
// distinct texts.
class TTextColumns {
 public:
  explicit TTextColumns(std::vector<int32_t> columns)
      : Columns(std::move(columns)),
        Samples(Columns.size()),
        MinValues(Columns.size(), 0.0),
        MaxValues(Columns.size(), 0.0),
        Distinct(Columns.size()),
        values_(Columns.size()),
        maxColumn_(*std::max_element(Columns.begin(), Columns.end())) {}

  void Reserve(size_t rows) {
    for (auto& row : Samples) row.reserve(rows);
  }
  // Gives back the room reserved beyond the samples where it is large.
  void Trim() {
    for (auto& row : Samples)
      if (row.capacity() - row.size() > row.size() / 8) row.shrink_to_fit();
  }

  // A row with a value that is not a number is dropped whole: it enters
  // neither the samples nor the distinct counts nor the bounds; it is
  // counted, and the first such field is kept to be named. So is a row
  // without all the chosen columns, which the odd lines count.
  void Add(const std::vector<std::string_view>& fields, const std::string& fileName, int64_t line) {
    const size_t varCount = Columns.size();
    if (fields.size() < varCount + Label ||
        static_cast<int32_t>(fields.size()) <= maxColumn_ + static_cast<int32_t>(Label))
      return;
    for (size_t k = 0; k < varCount; ++k) {
      const common::TSampleField field =
          common::ReadSampleField(fields[static_cast<size_t>(Columns[k]) + Label]);
      if (field.Kind != common::TFieldKind::Number) {
        if (LeftOut.Rows++ == 0) {
          LeftOut.FirstLine = line;
          LeftOut.FirstColumn = Columns[k];
          LeftOut.FirstCause = std::string(common::FieldFault(field.Kind));
        }
        if (field.Kind == common::TFieldKind::Missing) ++LeftOut.MissingRows;
        return;
      }
      values_[k] = field.Value;
    }
    if (SampleCount == INT32_MAX)
      throw ESensitivityError("The file " + fileName + " holds too many samples");
    for (size_t k = 0; k < varCount; ++k) {
      Distinct[k].Add(fields[static_cast<size_t>(Columns[k]) + Label]);
      const double v = values_[k];
      if (SampleCount == 0) {
        MinValues[k] = MaxValues[k] = v;
      } else {
        if (v < MinValues[k]) MinValues[k] = v;
        if (v > MaxValues[k]) MaxValues[k] = v;
      }
      Samples[k].push_back(v);
    }
    ++SampleCount;
  }

  std::vector<int32_t> Columns;
  std::vector<std::vector<double>> Samples;
  std::vector<double> MinValues, MaxValues;
  std::vector<TDistinctTexts> Distinct;
  int32_t SampleCount = 0;
  TLeftOutRows LeftOut;
  size_t Label = 0;  // 1 when the first field of a row is its label

 private:
  std::vector<double> values_;
  int32_t maxColumn_;
};

// The lines whose number of values differs from the names line's number
// of names (lines of blanks aside): how many, and the first.
struct TOddLines {
  int64_t Count = 0, First = 0;
  size_t FirstFields = 0;
};

// Reads the rows after the names line, reporting the progress through the
// bytes of the file; the window's messages are processed after each piece
// read. The sample rows are reserved from the length of the first rows.
TOddLines ReadSampleRows(TFileLines& lines, TTextColumns& columns, TReaderHost& host,
                         const std::string& fileName, size_t names, bool firstUnnamed) {
  TOddLines odd;
  std::string_view line;
  std::vector<std::string_view> fields;
  std::deque<std::string> scratch;
  int32_t lastPercent = 0;
  const uint64_t size = std::max<uint64_t>(1, lines.Size());
  const uint64_t start = lines.Consumed();
  bool reserved = false;
  for (int64_t row = 0; lines.Next(line); ++row) {
    SplitCommaText(line, fields, scratch);
    // A first column without a name over one field more in the first data
    // line holds row labels (data frame tools write them so): skipped.
    if (firstUnnamed && !fields.empty()) {
      firstUnnamed = false;
      if (fields.size() == names + 1) {
        columns.Label = 1;
        ++names;
      }
    }
    // Empty fields past the last name (a comma ending every line, as the
    // names line may end too) hold no value.
    size_t values = fields.size();
    while (values > names && fields[values - 1].empty()) --values;
    if (values != names && values != 0 && odd.Count++ == 0) {
      odd.First = row + 2;  // the names line is line 1
      odd.FirstFields = values;
    }
    columns.Add(fields, fileName, row + 2);
    if (!reserved && (row == 1023 || lines.ReadAPiece())) {
      reserved = true;
      const uint64_t perRow = std::max<uint64_t>(1, (lines.Consumed() - start) / (row + 1));
      const uint64_t rows = (size - start) / perRow;
      columns.Reserve(static_cast<size_t>(std::min<uint64_t>(rows + rows / 64 + 16, INT32_MAX)));
    }
    if (lines.ReadAPiece()) host.ProcessMessages();
    if ((lines.ReadAPiece() || (row & 0x3FFF) == 0) && host.LoadCancelled()) throw ELoadCancelled();
    const int32_t percent =
        static_cast<int32_t>(std::min<uint64_t>(lines.Consumed(), size) * 100 / size);
    if (percent != lastPercent) {
      lastPercent = percent;
      host.SetProgress(percent);
    }
  }
  if (lines.Failed()) throw ESensitivityError("Cannot read the file " + fileName);
  if (columns.SampleCount == 0)
    throw ESensitivityError("The file " + fileName + " holds no samples");
  columns.Trim();
  return odd;
}

// What a user is told of such lines: rows cut short or run on (a name
// that holds a comma unquoted) put values under other names.
std::string OddLinesMessage(const TOddLines& odd, const std::string& fileName, size_t names) {
  std::string text = "Line " + std::to_string(odd.First) + " of the file " + fileName + " holds " +
                     std::to_string(odd.FirstFields) + " values, its first line " +
                     std::to_string(names) + " names";
  if (odd.Count > 1)
    text += "; " + std::to_string(odd.Count - 1) + " more lines hold another number of values";
  return text +
         ".\r\nLines without a value of every variable read were left out; values past the last "
         "name were ignored.";
}

}  // namespace

bool ReadTextSamples(TFileData& store, const TVariableSelector& select, TReaderHost& host) {
  const std::string fileName = store.FileName;
  std::error_code ec;
  if (fileName.empty() || !fs::is_regular_file(fileName, ec)) return false;

  struct TCursorGuard {
    TReaderHost& h;
    bool active = false;
    ~TCursorGuard() {
      if (active) {
        h.ShowProgress(false);
        h.SetBusyCursor(false);
      }
    }
  } guard{host};

  try {
    TFileLines lines(fileName);
    if (!lines.IsOpen()) throw ESensitivityError("Cannot read the file " + fileName);
    // Shown from the first read: a large file takes a while.
    host.SetProgress(0);
    host.ShowProgress(true);
    host.SetStatus("Loading samples");
    host.SetBusyCursor(true);
    guard.active = true;
    host.ProcessMessages();
    std::string_view line;
    if (!lines.Next(line)) {
      if (lines.Failed()) throw ESensitivityError("Cannot read the file " + fileName);
      throw ESensitivityError("The file " + fileName + " is empty");
    }
    // The picker comes after the names line, before any sample is read.
    std::vector<std::string> fileNames = SplitNamesLine(line, common::NameBytesOf(fileName));
    const bool firstUnnamed = common::FirstColumnUnnamed(line);
    if (fileNames.empty())
      throw ESensitivityError("The first line of the file " + fileName +
                              " holds no variable names");
    TRandVarList all;
    for (size_t i = 0; i < fileNames.size(); ++i)
      all.Add(
          std::make_shared<TRandomVariable>(static_cast<int32_t>(i), fileNames[i], "", 2, 2, ""));
    TTextColumns columns(SelectedPositions(select, all, fileName));
    const size_t varCount = columns.Columns.size();
    const TOddLines odd =
        ReadSampleRows(lines, columns, host, fileName, fileNames.size(), firstUnnamed);

    TFileData loaded;
    loaded.FileName = fileName;
    loaded.Variables = CopySelectedVariables(all, columns.Columns);
    for (size_t k = 0; k < varCount; ++k)
      loaded.Names.push_back(fileNames[static_cast<size_t>(columns.Columns[k])]);
    loaded.VarCount = static_cast<int32_t>(varCount);
    loaded.SampleCount = columns.SampleCount;
    loaded.Samples = std::move(columns.Samples);
    loaded.DistinctCounts.resize(varCount);
    for (size_t k = 0; k < varCount; ++k) loaded.DistinctCounts[k] = columns.Distinct[k].Count();
    loaded.MinValues = std::move(columns.MinValues);
    loaded.MaxValues = std::move(columns.MaxValues);
    loaded.LeftOut = columns.LeftOut;
    if (loaded.LeftOut.Rows > 0)
      loaded.LeftOut.FirstName = fileNames[static_cast<size_t>(loaded.LeftOut.FirstColumn)];
    store = std::move(loaded);

    host.ShowProgress(false);
    host.SetStatus("Ready to perform calculations");
    host.SetBusyCursor(false);
    guard.active = false;
    if (odd.Count > 0) host.ShowMessage(OddLinesMessage(odd, fileName, fileNames.size()));
    return true;
  } catch (const std::bad_alloc&) {
    host.ShowMessage(
        "There is no enough memory to store all the samples.\r\nConsider loading only selected "
        "variables (see Options).");
    return false;
  }
}

namespace {

// Reads a file line by line; a line ends at CR LF, LF or CR. Past the end
// every line reads as empty.
class TLineReader {
 public:
  explicit TLineReader(const std::string& path) : in_(path, std::ios::binary) {}
  bool IsOpen() const { return in_.is_open(); }
  bool Failed() const { return failed_; }
  bool AtEnd() {
    Fill();
    return pos_ >= len_;
  }
  // False at the end of the file (the line is then empty).
  bool ReadLine(std::string& line) {
    line.clear();
    if (AtEnd()) return false;
    while (true) {
      if (pos_ >= len_) {
        Fill();
        if (pos_ >= len_) return true;
      }
      char c = buf_[pos_++];
      if (c == '\n') return true;
      if (c == '\r') {
        Fill();
        if (pos_ < len_ && buf_[pos_] == '\n') ++pos_;
        return true;
      }
      line += c;
    }
  }

 private:
  void Fill() {
    if (pos_ < len_ || in_.eof() || failed_) return;
    in_.read(buf_, sizeof buf_);
    len_ = static_cast<size_t>(in_.gcount());
    pos_ = 0;
    if (in_.bad()) failed_ = true;
  }
  std::ifstream in_;
  char buf_[65536];
  size_t len_ = 0, pos_ = 0;
  bool failed_ = false;
};

// The decimal count at the start of a text (blanks before the digits skipped).
int64_t LeadingCount(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > INT32_MAX) v = INT32_MAX;
  }
  return v;
}

std::string_view BeforeFirstBlank(std::string_view line) {
  size_t p = line.find(' ');
  return p == std::string_view::npos ? line : line.substr(0, p);
}

// A ".sam" being read for conversion; a read that fails shows the message
// and returns false.
class TSamInput {
 public:
  TSamInput(const std::string& path, TReaderHost& host)
      : in_(path), host_(host), shortName_(FileNameOnly(path)) {}
  bool IsOpen() const { return in_.IsOpen(); }
  bool AtEnd() { return in_.AtEnd(); }
  const std::string& Line() const { return line_; }
  const std::string& ShortName() const { return shortName_; }

  // The next line (empty past the end). A line with a control character
  // other than a tab is no text: the file is not a sample file.
  bool Next() {
    in_.ReadLine(line_);
    const bool text = std::none_of(line_.begin(), line_.end(), [](char c) {
      return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
    });
    return (text && !in_.Failed()) || Corrupt();
  }

  // Shows that the file is not a sample file; false.
  bool Corrupt() {
    host_.ShowError("File " + shortName_ + " is corrupt or has wrong format");
    return false;
  }

  // The count at the start of text, which must begin with a digit after
  // its blanks.
  bool Count(std::string_view text, int64_t& count) {
    const size_t digit = text.find_first_not_of(" \t");
    if (digit == std::string_view::npos || text[digit] < '0' || text[digit] > '9') return Corrupt();
    count = LeadingCount(text);
    return true;
  }

  // Appends up to count lines to text, separated by ", ". The end of the
  // file ends the list; the first line is read also there when
  // `firstAlways`.
  bool Join(int64_t count, std::string& text, bool firstAlways) {
    for (int64_t i = 0; i < count && ((firstAlways && i == 0) || !in_.AtEnd()); ++i) {
      if (!Next()) return false;
      if (i > 0) text += ", ";
      text += line_;
    }
    return true;
  }

  // Appends up to count names, separated by ", ": each as every reader of
  // the suite reads a name line (a remark after it left out), in UTF-8, and
  // quoted where the names line would otherwise split or unquote it.
  bool JoinNames(int64_t count, std::string& text) {
    for (int64_t i = 0; i < count && !in_.AtEnd(); ++i) {
      if (!Next()) return false;
      if (i > 0) text += ", ";
      const std::string name = common::SamNameOfLine(line_);
      if (name.find(',') == std::string::npos && name.rfind('"', 0) != 0 &&
          name.rfind('\'', 0) != 0) {
        text += name;
        continue;
      }
      text += '"';
      for (char c : name) {
        if (c == '"') text += '"';  // two quotes stand for one
        text += c;
      }
      text += '"';
    }
    return true;
  }

 private:
  TLineReader in_;
  TReaderHost& host_;
  std::string shortName_;
  std::string line_;
};

// The names line of the ".sae": the input names, ", ", the output names.
// Sets perSample to the count of values of one sample.
// A file without names or without a sample count is not a sample file.
bool ConvertNames(TSamInput& in, std::string& text, int64_t& perSample, int64_t& samples) {
  int64_t inputs = 0, outputs = 0;
  if (!in.Count(BeforeFirstBlank(in.Line()), inputs)) return false;
  // Missing lines read as empty; a count that runs past the end of the file
  // stops there instead of writing empty names or samples without end.
  if (!in.JoinNames(inputs, text)) return false;
  text += ", ";
  if (!in.Next() || !in.Count(in.Line(), outputs)) return false;
  if (!in.JoinNames(outputs, text)) return false;
  text += "\r\n";
  perSample = inputs + outputs;
  if (perSample == 0) return in.Corrupt();
  return in.Next() && in.Count(BeforeFirstBlank(in.Line()), samples);
}

// A value line of the ".sam": one number, blanks around it.
bool IsSampleValue(std::string_view line) {
  const size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return false;
  const size_t e = line.find_last_not_of(" \t");
  double value = 0;
  return ParseSampleValue(line.substr(b, e - b + 1), value);
}

// "Error writing output file " + the ".sae", then why when it is known.
void ShowWriteError(TReaderHost& host, const std::string& saeName, const std::string& why) {
  host.ShowError("Error writing output file " + saeName + (why.empty() ? "" : ": " + why));
}

// One line of the ".sae" per sample, written to the file a megabyte at a
// time; what is left stays in text. A file none of whose samples holds
// numbers only is not a sample file.
bool ConvertSamples(TSamInput& in, int64_t perSample, int64_t samples, std::string& text,
                    common::TReplacingFile& file, TReaderHost& host, const std::string& saeName) {
  std::ostream& out = file.Stream();
  bool anyNumbers = false;
  for (int64_t s = 0; s < samples && !in.AtEnd(); ++s) {
    // A sample cut short by the end of the file ends there.
    const size_t start = text.size();
    if (!in.Join(perSample, text, true)) return false;
    if (!anyNumbers) {
      std::string_view sample = std::string_view(text).substr(start);
      int64_t numbers = 0;
      for (size_t at = 0; numbers < perSample; ++numbers) {
        const size_t comma = numbers + 1 < perSample ? sample.find(", ", at) : sample.size();
        if (comma == std::string_view::npos || !IsSampleValue(sample.substr(at, comma - at))) break;
        at = comma + 2;
      }
      anyNumbers = numbers == perSample;
    }
    text += "\r\n";
    if (text.size() >= (1u << 20)) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
      if (!out) {
        ShowWriteError(host, saeName, file.WriteError());
        return false;
      }
    }
  }
  return anyNumbers || in.Corrupt();
}

// The file a new ".sae" replaces, kept as "<base>_bak.sae" (replacing an
// older backup). Before the new file is put in place the earlier one gets a
// second, hidden name beside the backup (a hard link); once the new file is
// in place that name becomes the backup. So at every moment, a full disk or
// a failed rename included, the folder holds the earlier ".sae" and the
// earlier backup whole, or the new ".sae" and its backup. Where the file
// system has no hard links the earlier file is moved to the hidden name
// instead, and moved back when the new file could not be put in place.
class TSaeBackup {
 public:
  TSaeBackup(const fs::path& saePath, const fs::path& bakPath)
      : saePath_(saePath), bakPath_(bakPath) {}
  TSaeBackup(const TSaeBackup&) = delete;
  TSaeBackup& operator=(const TSaeBackup&) = delete;
  ~TSaeBackup() { Abandon(); }

  // Gives replaced (the ".sae", or through a symbolic link the file it
  // names) its second name; nothing when there is no ".sae". False, with
  // the message in why, when it cannot.
  bool Prepare(const std::string& replaced, std::string& why) {
    std::error_code ec;
    if (!fs::exists(saePath_, ec)) return true;
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = HiddenName();
      if (::link(replaced.c_str(), name.c_str()) == 0) {
        hidden_ = name;
        return true;
      }
      error = errno;
      if (error == EEXIST) continue;
      // No hard links here: the earlier file is moved aside instead.
      if (error == EPERM || error == ENOTSUP || error == EMLINK) {
        if (::rename(replaced.c_str(), name.c_str()) == 0) {
          hidden_ = name;
          movedFrom_ = replaced;
          return true;
        }
        error = errno;
      }
      break;
    }
    why = RenameFailure(error);
    return false;
  }

  // After the new ".sae" is in place: the second name becomes the backup.
  // False, with the message in why, when it cannot (the earlier file then
  // stays under its second name, which the message gives).
  bool Keep(std::string& why) {
    if (hidden_.empty()) return true;
    const std::string hidden = std::exchange(hidden_, std::string());
    movedFrom_.clear();
    if (::rename(hidden.c_str(), bakPath_.c_str()) == 0) return true;
    why = "Cannot rename " + hidden + " to " + bakPath_.string() + ": " +
          std::error_code(errno, std::generic_category()).message();
    return false;
  }

  // The new ".sae" was not put in place: the earlier file keeps its own
  // name only.
  void Abandon() {
    if (hidden_.empty()) return;
    if (movedFrom_.empty())
      ::unlink(hidden_.c_str());
    else
      ::rename(hidden_.c_str(), movedFrom_.c_str());
    hidden_.clear();
    movedFrom_.clear();
  }

 private:
  // ".<base>_bak.sae.XXXXXX" beside the backup.
  std::string HiddenName() const {
    const std::string folder =
        bakPath_.has_parent_path() ? bakPath_.parent_path().string() + "/" : std::string();
    return common::TemporaryName(folder, bakPath_.filename().string());
  }
  std::string RenameFailure(int error) const {
    return "Cannot rename " + saePath_.string() + " to " + bakPath_.string() + ": " +
           std::error_code(error, std::generic_category()).message();
  }

  fs::path saePath_, bakPath_;
  std::string hidden_;     // the earlier file's second name, while it has one
  std::string movedFrom_;  // where it was moved from, when it was moved
};

}  // namespace

bool ConvertSamToSae(const std::string& path, TReaderHost& host) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    host.ShowMessage("Error, file " + path + " does not exists!");
    return false;
  }
  fs::path samPath(path);
  fs::path saePath = samPath;
  saePath.replace_extension(".sae");
  TSamInput in(path, host);
  if (!in.IsOpen()) {
    host.ShowError("Cannot open input file " + in.ShortName());
    return false;
  }
  // Remarks before the first count line.
  do {
    if (!in.Next()) return false;
  } while (!in.Line().empty() && in.Line()[0] == ';');
  // The counts and names are checked before anything is written: a file that
  // is not a sample file leaves the ".sae" and its backup as they are.
  std::string text;
  int64_t perSample = 0, samples = 0;
  if (!ConvertNames(in, text, perSample, samples)) return false;

  // Written beside the ".sae" and renamed over it when complete.
  common::TReplacingFile file(saePath.string());
  const int openError = errno;
  std::ostream& out = file.Stream();
  const std::string saeName = saePath.string();
  if (!file.IsOpen() || !out) {
    ShowWriteError(host, saeName,
                   file.IsOpen() ? file.WriteError()
                                 : std::error_code(openError, std::generic_category()).message());
    return false;
  }
  if (!ConvertSamples(in, perSample, samples, text, file, host, saeName)) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  if (!out) {
    ShowWriteError(host, saeName, file.WriteError());
    return false;
  }
  // The previous ".sae" becomes the backup once the new one is in place.
  fs::path bakPath = samPath;
  bakPath.replace_extension();
  bakPath += "_bak.sae";
  TSaeBackup backup(saePath, bakPath);
  std::string why;
  if (!backup.Prepare(file.Target(), why)) {
    host.ShowError(why);
    return false;
  }
  if (!file.Commit(why)) {
    backup.Abandon();
    ShowWriteError(host, saeName, why);
    return false;
  }
  if (!backup.Keep(why)) {
    host.ShowError(why);
    return false;
  }
  return true;
}

}  // namespace tesvane
