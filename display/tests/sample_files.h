/*
 * Builds the sample and settings files that the reader and settings tests load. TempDir gives each
 * test a private folder under the system's temporary folder and writes files into it. SamText,
 * SaeText and SamhdrText render a Table of doubles in the three sample formats with ValueText's
 * fixed-form values, and FloatBytes produces the binary columns that a header points at.
 * TestPicker stands in for the variable picker that each SampleData is built with.
 */
#pragma once

// Sample files written the way the workbench writes them, for the reader tests.

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "fn/sample_data.h"

namespace testfiles {

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    // A single counter shared by every TempDir, together with the process id, keeps the folders of
    // one run apart from each other and from parallel runs.
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("tesplore_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned. Binary mode writes "\r\n" unchanged. A failed write is not reported.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return File(name);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole content of a file (empty when it cannot be read).
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unopened stream yields an empty string.
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The workbench's 11-character value text: " 1.2345E+02", "-3.0000E-01".
inline std::string ValueText(double v) {
  char buf[32];
  // Only the magnitude is formatted, and the sign or a blank is added by hand. For example, 12.5
  // becomes "1.2500e+01", then " 1.2500E+01".
  auto r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v, std::chars_format::scientific, 4);
  std::string s(buf, r.ptr);
  for (char& c : s) c = c == 'e' ? 'E' : c;
  return (v < 0 ? "-" : " ") + s;
}

// samples[s][c]: sample s of column c (inputs, then outputs).
using Table = std::vector<std::vector<double>>;

inline std::string SamText(const std::vector<std::string>& inputs,
                           const std::vector<std::string>& outputs, const Table& samples) {
  std::string t;
  // The remark lines are written only when there are no outputs.
  if (outputs.empty()) t += "; Remarks for those who are going to update this file\r\n;    \r\n";
  t += std::to_string(inputs.size()) + "  ; Number of input variables";
  t += inputs.empty() ? "\r\n" : " (array of names goes next)\r\n";
  for (const auto& n : inputs) t += n + "\r\n";
  t += std::to_string(outputs.size()) + "  ; Number of output variables";
  t += outputs.empty() ? "\r\n" : " (array of names goes next)\r\n";
  for (const auto& n : outputs) t += n + "\r\n";
  // After the count, values follow one per line, all variables of sample 0 first, then those of
  // sample 1.
  t += std::to_string(samples.size()) + "    ;* Number of samples per variable\r\n";
  for (const auto& row : samples) {
    for (double v : row) t += ValueText(v) + "\r\n";
  }
  return t;
}

inline std::string SaeText(const std::vector<std::string>& names, const Table& samples) {
  std::string t;
  // Names and values are separated by ", ", so the readers must trim the blank after each comma.
  for (std::size_t i = 0; i < names.size(); ++i) t += (i ? ", " : "") + names[i];
  t += "\r\n";
  for (const auto& row : samples) {
    for (std::size_t i = 0; i < row.size(); ++i) t += (i ? ", " : "") + ValueText(row[i]);
    t += "\r\n";
  }
  return t;
}

// Little-endian 4-byte floats.
inline std::string FloatBytes(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  for (std::size_t i = 0; i < values.size(); ++i) {
    unsigned char b[4];
    std::memcpy(b, &values[i], 4);
    for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<char>(b[k]);  // little-endian host
  }
  return bytes;
}

// type and functional default to 0, so a brace list of three strings describes an input of type 0.
struct HeaderVariable {
  std::string name, file, description;
  int type = 0;
  int functional = 0;
};

inline std::string SamhdrText(long long samples, const std::vector<HeaderVariable>& vars) {
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  t += "<pellian_modular_sample_header version=\"1\">\n";
  t += "  <number_of_samples>" + std::to_string(samples) + "</number_of_samples>\n";
  for (const auto& v : vars) {
    t += "  <random_variable>\n    <name>" + v.name + "</name>\n";
    t += "    <binary_sample_filename>" + v.file + "</binary_sample_filename>\n";
    t += "    <description>" + v.description + "</description>\n";
    t += "    <type>" + std::to_string(v.type) + "</type>\n";
    t += "    <is_functional>" + std::to_string(v.functional) + "</is_functional>\n";
    t += "  </random_variable>\n";
  }
  t += "</pellian_modular_sample_header>\n";
  return t;
}

// A picker that answers as told and remembers its calls.
class TestPicker : public fn::RandVarPicker {
 public:
  TestPicker(bool answer, ut::SizeTSet choice, int* calls)
      : answer_(answer), choice_(std::move(choice)), calls_(calls) {}
  // Counts each call when given a counter, and checks that every call offers more than 20
  // variables with a limit of 69. It fills chosen only when it answers true.
  bool PickVariables(const std::vector<std::unique_ptr<fn::CTesploreVar>>& variables,
                     std::uint32_t limit, ut::SizeTSet& chosen) override {
    if (calls_) ++*calls_;
    EXPECT_EQ(limit, 69u);
    EXPECT_GT(variables.size(), 20u);
    if (answer_) chosen = choice_;
    return answer_;
  }

 private:
  bool answer_;
  ut::SizeTSet choice_;
  int* calls_;
};

// The picker answers false to every request; the caller receives a newly allocated object.
inline fn::RandVarPicker* Cancelling(int* calls = nullptr) {
  return new TestPicker(false, {}, calls);
}

}  // namespace testfiles
