#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fn/sample_data.h"
#include "sample_text.h"
#include "ut/file.h"

namespace fn {

// Reads comma-separated sample files: a line of variable names, then one line
// per sample with one value per named column. Lines end in CR, LF or any run of
// them; blank lines are skipped. The file is read in pieces of whole lines
// through one buffer: once to find the names and count the samples, and once
// more for the samples that are loaded.
class SaeSampleFileReader : public SampleFileReader {
 public:
  explicit SaeSampleFileReader(SampleData& sample_set) : SampleFileReader(sample_set) {}

  void ReadHeader(const ut::String& path, RandVarPicker& picker) override;
  void LoadSortSamples() override;

  // The result of ParseSamples: the sample lines read, and why it stopped early.
  struct ParseResult {
    std::uint32_t samples = 0;
    bool end_of_text = false;  // the text ended before count lines
    bool bad_line = false;     // line samples + 1 did not hold num_fields fields
    bool bad_field = false;    // sample samples + 1 of column is no number (kind says why)
    common::TFieldKind kind = common::TFieldKind::Number;
    std::size_t column = 0;
    std::uint64_t line_start = 0;  // where the bad line starts: in the text, or in the file
  };
  // Reads up to count sample lines of num_fields comma-separated fields from
  // [text, end) (blank lines skipped) into column arrays: targets[c][s] receives
  // column c of line s, or nothing when targets[c] is null. Each field is read
  // as every reader of the suite reads one (common::ReadSampleField): a
  // missing field, one that is not a number or not a finite one stops the
  // read there.
  static ParseResult ParseSamples(const char* text, const char* end, std::size_t num_fields,
                                  const std::vector<float*>& targets, std::uint32_t count);
  // Number of lines of [text, end) that hold more than white space.
  static std::uint64_t CountNonBlankLines(const char* text, const char* end);
  // Reads count sample lines of the file from offset on into column arrays;
  // stops at the first bad line, or at the end of the file.
  static ParseResult ReadSamples(ut::File& file, std::uint64_t offset, std::size_t num_fields,
                                 const std::vector<float*>& targets, std::uint32_t count);
  // The 1-based line of the file at offset (a line ends in CR, LF or CR LF).
  static std::uint64_t LineNumberAt(ut::File& file, std::uint64_t offset);

 private:
  std::uint64_t DataOffset = 0;  // file offset just after the names line
  std::size_t LabelColumns = 0;  // 1 when the first column holds row labels
};

}  // namespace fn
