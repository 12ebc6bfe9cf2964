/*
 * Loads a ".samhdr" sample set: an XML header gives the sample count and, for each random
 * variable, five required fields, one of which names its binary file of little-endian 4-byte
 * floats. ReadModularSampleHeader parses the XML and checks the count and the fields. It then
 * applies the selector and checks the size of every selected binary file before reading each
 * variable through one shared float buffer into a local TFileData. The store is replaced only
 * after the last variable is read, so a parse error, a size error, a non-finite value or a
 * cancellation leaves it as it was. A guard restores the host's cursor, progress bar and status on
 * any exit once loading has started.
 */
#include "modular_header.h"

#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "find_file.h"
#include "settings.h"

namespace tesvane {

namespace fs = std::filesystem;

namespace {

struct THeaderVariable {
  std::map<std::string, std::string> Fields;  // first child element of each name
};

std::string Trimmed(const std::string& s) {
  // Every byte up to and including the space is cut from both ends, so " 12\r\n" gives "12" and a
  // string of blanks gives "".
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

int32_t ParseHeaderInteger(const std::string& text, const std::string& element,
                           const std::string& fileName) {
  int32_t v = 0;
  // The error quotes the text as read, before trimming.
  if (!ParseInt32(Trimmed(text), v))
    throw ESensitivityError("The format of file " + fileName + " is not correct: \"" + text +
                            "\" in <" + element + "> is not an integer");
  return v;
}

}  // namespace

std::string ResolveBinaryPath(const std::string& headerPath, const std::string& binaryName) {
  const common::TFileInFolder file = common::FileInHeaderFolder(headerPath, binaryName);
  if (file.Path.empty())
    throw ESensitivityError("The binary sample file " + binaryName + " named in " + headerPath +
                            " " + file.Fault);
  return file.Path;
}

void ReadBinarySingles(float* buffer, int64_t high, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ESensitivityError("Cannot open the binary sample file " + path);
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  // A failed size query and a wrong size give the same error. size / 4 drops any remainder, so a
  // file of 4001 bytes passes as 1000 records and its last byte is never read.
  if (ec || size / 4 != static_cast<uintmax_t>(high + 1))
    throw ESensitivityError(
        "The size of the array passed in must equal the number of records in the file: " + path);
  constexpr int64_t Block = 32768;
  std::vector<unsigned char> bytes(static_cast<size_t>(Block) * 4);
  int64_t done = 0;
  const int64_t total = high + 1;
  while (done < total) {
    const int64_t count = std::min(Block, total - done);
    in.read(reinterpret_cast<char*>(bytes.data()), count * 4);
    // A short read, such as from a file that shrank after its size was checked, raises instead of
    // leaving part of the buffer unset.
    if (in.gcount() != count * 4)
      throw ESensitivityError("Error reading block from binary file: " + path);
    for (int64_t i = 0; i < count; ++i) {
      const unsigned char* b = bytes.data() + 4 * i;
      // The bytes are joined least significant first, so the value does not depend on the host's
      // byte order; memcpy then takes those bits as a float.
      const uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
      float f;
      std::memcpy(&f, &u, sizeof f);
      buffer[done + i] = f;
    }
    done += count;
  }
}

namespace {

// What the XML of a header holds, before it is checked.
struct THeaderXml {
  bool HaveRoot = false, HaveCount = false;
  std::string CountText;  // of the first <number_of_samples>
  std::vector<THeaderVariable> Variables;
};

THeaderXml ParseHeaderXml(const std::string& fileName) {
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) throw ESensitivityError("Cannot open the file " + fileName);
  QXmlStreamReader xml(&file);
  THeaderXml header;
  // Depth 1: the root; depth 2: its children; depth 3: a variable's children.
  int depth = 0;
  // True between a <random_variable> start and the next end element seen at depth 2, so only that
  // element's direct children become fields.
  bool inVariable = false;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      const std::string name = xml.name().toString().toStdString();
      if (depth == 1) {
        header.HaveRoot = true;
      } else if (depth == 2 && name == "number_of_samples") {
        // readElementText consumes everything through the matching end tag, so no EndElement token
        // arrives for this element and depth is lowered here. The text of any nested elements is
        // included.
        const std::string text =
            xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
        --depth;
        // Only the first <number_of_samples> counts; later ones are read and discarded.
        if (!header.HaveCount) {
          header.HaveCount = true;
          header.CountText = text;
        }
      } else if (depth == 2 && name == "random_variable") {
        header.Variables.emplace_back();
        inVariable = true;
      } else if (depth == 3 && inVariable) {
        const std::string text =
            xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
        --depth;
        header.Variables.back().Fields.emplace(name, text);
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (depth == 2) inVariable = false;
      --depth;
    }
  }
  // A malformed document also ends the loop through atEnd, so the error is checked once afterwards
  // and reported with the reader's line.
  if (xml.hasError())
    throw ESensitivityError("The format of file " + fileName +
                            " is not correct: " + xml.errorString().toStdString() + " (line " +
                            std::to_string(xml.lineNumber()) + ")");
  return header;
}

// The sample count of a parsed header; raises when the header lacks a part.
int32_t CheckedSampleCount(const THeaderXml& header, const std::string& fileName) {
  if (!header.HaveRoot)
    throw ESensitivityError("The format of file " + fileName + " is not correct: no root element");
  if (!header.HaveCount)
    throw ESensitivityError("The format of file " + fileName +
                            " is not correct: no <number_of_samples>");
  const int32_t sampleCount = ParseHeaderInteger(header.CountText, "number_of_samples", fileName);
  // A count below 1 is rejected, which LoadBinaryVariable relies on when it seeds the bounds from
  // buffer[0].
  if (sampleCount < 1) throw ESensitivityError("The file " + fileName + " holds no samples");
  if (header.Variables.empty())
    throw ESensitivityError("The file " + fileName + " names no random variable");
  return sampleCount;
}

// The list is taken by non-const reference because std::map::operator[] is non-const. Every key
// read below was checked to be present, so none is inserted.
TRandVarList HeaderVariables(std::vector<THeaderVariable>& variables, const std::string& fileName) {
  static const char* const Required[] = {"name", "description", "is_functional", "type",
                                         "binary_sample_filename"};
  TRandVarList all;
  for (size_t i = 0; i < variables.size(); ++i) {
    auto& f = variables[i].Fields;
    for (const char* r : Required)
      if (f.count(r) == 0)
        throw ESensitivityError("The format of file " + fileName +
                                " is not correct: random variable " + std::to_string(i + 1) +
                                " has no <" + r + ">");
    // The Id is the variable's position in the header, which the selection step expects. Errors
    // name the variable 1-based.
    all.Add(std::make_shared<TRandomVariable>(
        static_cast<int32_t>(i), f["name"], f["description"],
        ParseHeaderInteger(f["is_functional"], "is_functional", fileName),
        ParseHeaderInteger(f["type"], "type", fileName), f["binary_sample_filename"]));
  }
  return all;
}

// The binary files of the variables, each checked to hold sampleCount values
// before anything is allocated for it.
std::vector<std::string> CheckedBinaryPaths(const TRandVarList& variables, int32_t sampleCount,
                                            const std::string& fileName) {
  std::vector<std::string> paths(static_cast<size_t>(variables.Count()));
  for (size_t i = 0; i < paths.size(); ++i) {
    paths[i] = ResolveBinaryPath(fileName, variables[static_cast<int32_t>(i)].BinaryFileName);
    std::error_code ec;
    const uintmax_t size = fs::file_size(paths[i], ec);
    // A failed size query is reported as a file that cannot be opened.
    if (ec) throw ESensitivityError("Cannot open the binary sample file " + paths[i]);
    if (size / 4 != static_cast<uintmax_t>(sampleCount))
      throw ESensitivityError(
          "The size of the array passed in must equal the number of records in the file: " +
          paths[i]);
  }
  return paths;
}

// Reads variable i of `loaded` from its binary file through `buffer` (one
// float per sample): samples, bounds and the distinct count.
void LoadBinaryVariable(TFileData& loaded, size_t i, const TRandomVariable& v,
                        const std::string& path, std::vector<float>& buffer) {
  const int32_t sampleCount = loaded.SampleCount;
  // The size is checked again while reading, since the file may have changed after
  // CheckedBinaryPaths.
  ReadBinarySingles(buffer.data(), sampleCount - 1, path);
  std::vector<double>& row = loaded.Samples[i];
  row.resize(static_cast<size_t>(sampleCount));
  double lo = buffer[0], hi = buffer[0];
  std::set<float> distinct;
  // Variables of type 0 are not counted and get DiscreteThreshold + 1, the same as a variable
  // found to exceed the threshold.
  const bool counting = v.VarType != 0;
  for (int32_t j = 0; j < sampleCount; ++j) {
    const float f = buffer[static_cast<size_t>(j)];
    if (!std::isfinite(f))
      throw ESensitivityError("The binary sample file " + path +
                              " holds a value that is not a finite number");
    // Insertion stops once the set holds DiscreteThreshold + 1 values, which caps both the count
    // and the set's size. With a threshold of 10, a variable with 500 values reports 11. Negative
    // zero is stored as 0.
    if (counting && distinct.size() <= static_cast<size_t>(DiscreteThreshold))
      distinct.insert(f == 0.0f ? 0.0f : f);
    const double d = f;
    row[static_cast<size_t>(j)] = d;
    if (d < lo)
      lo = d;
    else if (d > hi)
      hi = d;
  }
  loaded.MinValues[i] = lo;
  loaded.MaxValues[i] = hi;
  loaded.DistinctCounts[i] =
      counting ? static_cast<int32_t>(distinct.size()) : DiscreteThreshold + 1;
}

}  // namespace

bool ReadModularSampleHeader(TFileData& store, const TVariableSelector& select, TReaderHost& host) {
  // The name is copied because the store is overwritten by the move at the end.
  const std::string fileName = store.FileName;
  // The guard does nothing until active is set, so failures while parsing or selecting leave the
  // host's display as it was.
  struct TGuard {
    TReaderHost& h;
    bool active = false;
    ~TGuard() {
      if (active) {
        h.SetBusyCursor(false);
        h.ShowProgress(false);
        h.SetStatus("Ready to perform calculations");
      }
    }
  } guard{host};

  THeaderXml header = ParseHeaderXml(fileName);
  const int32_t sampleCount = CheckedSampleCount(header, fileName);
  const TRandVarList all = HeaderVariables(header.Variables, fileName);
  std::vector<int32_t> chosen = SelectedPositions(select, all, fileName);
  TRandVarList loadedVariables = CopySelectedVariables(all, chosen);
  const size_t varCount = chosen.size();

  host.SetProgress(0);
  host.ShowProgress(true);
  host.SetStatus("Loading samples");
  host.SetBusyCursor(true);
  guard.active = true;

  const std::vector<std::string> paths = CheckedBinaryPaths(loadedVariables, sampleCount, fileName);
  TFileData loaded;
  loaded.FileName = fileName;
  loaded.VarCount = static_cast<int32_t>(varCount);
  loaded.SampleCount = sampleCount;
  loaded.DistinctCounts.assign(varCount, 0);
  loaded.MinValues.assign(varCount, 0.0);
  loaded.MaxValues.assign(varCount, 0.0);
  loaded.Samples.resize(varCount);
  // One buffer of sampleCount floats serves every variable, since every file was checked to hold
  // that count.
  std::vector<float> buffer(static_cast<size_t>(sampleCount));
  for (size_t i = 0; i < varCount; ++i) {
    // Processing events lets a cancel request be seen between variables. The thrown ELoadCancelled
    // drops the local data.
    host.ProcessMessages();
    if (host.LoadCancelled()) throw ELoadCancelled();
    const TRandomVariable& v = loadedVariables[static_cast<int32_t>(i)];
    loaded.Names.push_back(v.Name);
    LoadBinaryVariable(loaded, i, v, paths[i], buffer);
    // Progress is set after each variable: with 4 variables it shows 0, 25, 50 and 75, and the
    // guard then hides the bar.
    host.SetProgress(static_cast<int32_t>(i * 100 / varCount));
  }
  loaded.Variables = std::move(loadedVariables);
  store = std::move(loaded);
  return true;
}

}  // namespace tesvane
