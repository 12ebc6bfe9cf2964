/*
 * Guesses a quantile file's distribution type from the number of non-blank lines it holds, after
 * checking that its leading lines each hold two numbers. FallingQuantileLine then reads the file
 * as that type into a table and reports the line returned by ReadQuantileFilePath, or 0.
 * FindFallingQuantile is the exported entry: it resolves a stored file name against the model
 * folder, and any failure gives 0.
 */
#include "simulation/distribution_probe.h"

#include <fstream>
#include <string_view>
#include <vector>

#include "distributions/distribution_types.h"
#include "model/export_guard.h"
#include "model/file_names.h"
#include "model/store.h"
#include "tesmira/distributions.h"
#include "tesmira/records.h"
#include "text/value_text.h"

namespace tesmira {
namespace {

std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\n";
  std::size_t a = s.find_first_not_of(blanks);
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find_last_not_of(blanks);
  return s.substr(a, b - a + 1);
}

// Two numbers separated by blanks (or, failing that, a tab).
bool HoldsPair(std::string_view line) {
  // The split is at the first blank, or at the first tab if the line has no blank; both halves
  // must parse as numbers.
  std::size_t sep = line.find(' ');
  if (sep == std::string_view::npos) sep = line.find('\t');
  if (sep == std::string_view::npos) return false;
  double a = 0, b = 0;
  return ParseNumberField(line.substr(0, sep), a) && ParseNumberField(line.substr(sep + 1), b);
}

}  // namespace

int ProbeDistributionFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::string line;
  long lines = 0;
  bool checking = true;
  while (std::getline(in, line)) {
    std::string_view t = Trim(line);
    if (checking) {
      // Checking stops once 101 non-blank lines have passed or at the first trimmed line under six
      // letters; after that, lines are only counted.
      if (lines >= 101 || t.size() < 6) {
        checking = false;
      } else if (!HoldsPair(t)) {
        return 0;
      }
    }
    if (!t.empty()) ++lines;
  }
  if (in.bad()) return 0;
  // The line count decides the resolution, whatever the line ends are.
  long n = lines <= 100 ? 101 : lines;
  if (n >= 100 && n <= 199) return 11;
  if (n >= 1000 && n <= 1999) return 14;
  if (n >= 10000 && n <= 19999) return 15;
  return 0;
}

int FallingQuantileLine(const std::string& path) {
  TDistribution d{};
  d.distType = static_cast<uint8_t>(ProbeDistributionFile(path));
  if (d.distType == 0) return 0;
  // The table holds one entry more than QuantileTableSize for the probed type.
  std::vector<double> table(static_cast<std::size_t>(QuantileTableSize(d)) + 1);
  int line = 0;
  return ReadQuantileFilePath(table.data(), static_cast<int>(table.size()) - 1, path, &line) ? line
                                                                                             : 0;
}

}  // namespace tesmira

int32_t FindFallingQuantile(const char* storedName) {
  return tesmira::Guarded<int32_t>(0, [&]() -> int32_t {
    // A missing or empty name gives 0 without opening any file.
    if (storedName == nullptr || *storedName == 0) return 0;
    return tesmira::FallingQuantileLine(
        tesmira::ResolveDistributionFile(storedName, tesmira::ModelFolderText()));
  });
}
