/*
 * Reads the text sample format line by line through getline: remark lines begin with ';', the
 * header gives the number of input variables and their names, then the same for outputs, then the
 * number of samples, and after it one value per line, each sample's variables in column order.
 * ReadHeader registers the variables, lets the picker choose which to keep and remembers the file
 * offset after the count line. LoadSortSamples needs that ReadHeader to have run on the same open
 * file; it seeks back to the offset and fills the kept variables. LineNumber and Position are
 * shared by every read so that messages name the file line.
 */
#include "fn/sam_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "fn/number_text.h"
#include "sample_text.h"
#include "ut/exception.h"

namespace fn {
namespace {

const char kSamReadHeader[] = "SamSampleFileReader::ReadHeader";
const char kSamLoadSortSamples[] = "SamSampleFileReader::LoadSortSamples";

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

ut::String line_text(std::int32_t line) { return ut::int_to_string(line); }

}  // namespace

// ReadBuffer is allocated and grown by getline, so it is released with free.
SamSampleFileReader::~SamSampleFileReader() {
  CloseFile();
  std::free(ReadBuffer);
}

void SamSampleFileReader::CloseFile() {
  if (File) std::fclose(File);
  File = nullptr;
}

// LineNumber advances even when nothing is read, so a message at the end of the file names the
// line past the last one; Line keeps the line end as read.
bool SamSampleFileReader::ReadLine() {
  ++LineNumber;
  Position = 0;
  Line.clear();
  ssize_t got = ::getline(&ReadBuffer, &ReadBufferSize, File);
  if (got < 0) return false;
  Line.assign(ReadBuffer, static_cast<std::size_t>(got));
  return true;
}

// Skips white space and whole lines that are blank or begin with ';'. A remark after a value, as
// in "5  ; Number of input variables", stays on the line for the number parser, which takes only
// the leading 5. Returns false at the end of the file.
bool SamSampleFileReader::SkipRemarks() {
  for (;;) {
    while (Position < Line.size() && is_space(Line[Position])) ++Position;
    if (Position < Line.size() && Line[Position] != ';') return true;
    if (!ReadLine()) return false;
  }
}

void SamSampleFileReader::ReadHeader(const ut::String& path, RandVarPicker& picker) {
  CloseFile();
  File = std::fopen(path.c_str(), "rb");
  // A folder opens for reading here but holds no lines.
  struct stat st;
  if (File && ::fstat(::fileno(File), &st) == 0 && S_ISDIR(st.st_mode)) CloseFile();
  if (!File) throw ut::Exception("Can't open sample file \"" + path + "\"", kSamReadHeader);
  LineNumber = 0;
  ColumnNames.clear();
  std::size_t column = 0;
  // The counts as written in the file, before SelectVariables drops any.
  std::int64_t announced[2] = {0, 0};
  for (int section = 0; section < 2; ++section) {
    const char* kind = section == 0 ? "input" : "output";
    std::int64_t count = 0;
    bool ok = ReadLine() && SkipRemarks() &&
              ParseLeadingInteger(Line.data() + Position, Line.data() + Line.size(), count) ==
                  NumberText::Ok &&
              count >= 0;
    if (!ok) {
      throw ut::Exception(ut::String("Number of ") + kind + " variables expected in line " +
                              line_text(LineNumber) + ".",
                          kSamReadHeader);
    }
    announced[section] = count;
    for (std::int64_t i = 0; i < count; ++i) {
      if (!ReadLine() || !SkipRemarks()) {
        throw ut::Exception(ut::String("Name of ") + kind + " variable expected in line " +
                                line_text(LineNumber) + ".",
                            kSamReadHeader);
      }
      // The name as every reader of the suite takes it: the whole line, blanks
      // inside kept, without a remark after it.
      ut::String name(std::string(common::SamNameOfLine(std::string_view(Line).substr(Position))));
      SampleSet.AddVariable(name, section == 0);
      // Columns run over the inputs first, then the outputs: with 5 inputs and 3 outputs the
      // outputs are columns 5 to 7.
      SampleSet.GetKeptIndices().insert(column++);
      ColumnNames.push_back(name);
    }
  }
  SelectVariables(column, picker);
  SampleSet.SetCounts(SampleSet.CountInputs(), static_cast<std::int32_t>(announced[0]),
                      SampleSet.CountOutputs(), static_cast<std::int32_t>(announced[1]));

  std::int64_t samples = 0;
  // A count of zero is refused, as is one beyond 32 bits.
  bool ok = ReadLine() && SkipRemarks() &&
            ParseLeadingInteger(Line.data() + Position, Line.data() + Line.size(), samples) ==
                NumberText::Ok &&
            samples > 0 && samples <= std::numeric_limits<std::uint32_t>::max();
  if (!ok) {
    throw ut::Exception("Number of samples in line " + line_text(LineNumber) + ".", kSamReadHeader);
  }
  SampleSet.NumSamplesInFile = static_cast<std::uint32_t>(samples);
  // Taken before the next ReadLine, so LoadSortSamples rereads the first value line; CountLine
  // lets it restart the line numbering there.
  DataStart = std::ftell(File);
  CountLine = LineNumber;
  if (!ReadLine()) {
    throw ut::Exception("Can't read past header (line " + line_text(LineNumber) + ").",
                        kSamReadHeader);
  }
  SampleSet.NumSamples = std::min(SampleSet.NumSamples, SampleSet.NumSamplesInFile);
  FilePath = path;
}

void SamSampleFileReader::LoadSortSamples() {
  if (SampleSet.NumVariables() == 0) {
    throw ut::Exception("There are no random variables in the SAM file", kSamLoadSortSamples);
  }
  const ut::SizeTSet& kept_set = SampleSet.GetKeptIndices();
  // kept[k] is the file column of variable k.
  std::vector<std::size_t> kept(kept_set.begin(), kept_set.end());
  const std::uint32_t n = std::min(SampleSet.NumSamplesInFile, MaxSamples);
  SampleSet.NumSamples = n;
  const std::size_t nvars = SampleSet.NumVariables();
  // One entry per file column; a column not kept stays null, so its lines are still read to keep
  // the position, but their values are dropped.
  std::vector<float*> targets(ColumnNames.size(), nullptr);
  for (std::size_t k = 0; k < nvars && k < kept.size(); ++k) {
    CTesploreVar& var = SampleSet.GetVariable(k);
    var.Resize(n);
    if (kept[k] < targets.size()) targets[kept[k]] = var.GetSamples().data();
  }
  if (!File || std::fseek(File, DataStart, SEEK_SET) != 0) {
    throw ut::Exception("Can't open sample file \"" + FilePath + "\"", kSamLoadSortSamples);
  }
  LineNumber = CountLine;
  const std::size_t columns = ColumnNames.size();
  for (std::uint32_t s = 0; s < n; ++s) {
    for (std::size_t c = 0; c < columns; ++c) {
      float value = 0.0f;
      NumberText r = ReadLine() ? ParseLeadingFloat(Line.data(), Line.data() + Line.size(), value)
                                : NumberText::NoNumber;
      if (r == NumberText::NoNumber) {
        throw ut::Exception("Can't read sample " + ut::int_to_string(s + 1) + " of variable \"" +
                                ColumnNames[c] + "\" defined in line " + line_text(LineNumber) +
                                ".",
                            kSamLoadSortSamples);
      }
      if (r == NumberText::NotFinite) ThrowNotFinite(s + 1, ColumnNames[c], kSamLoadSortSamples);
      if (targets[c]) targets[c][s] = value;
    }
  }
  // Quantiles are computed only once every value of every variable is in place.
  for (std::size_t k = 0; k < nvars; ++k) SampleSet.GetVariable(k).ComputeQuantiles();
}

}  // namespace fn
