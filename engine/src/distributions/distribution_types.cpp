/*
 * Quantile functions for the parametric types, with parameters read at fixed byte offsets of the
 * record, plus tabulation into tables of N + 1 entries. TabulateQuantiles sends the file types to
 * ReadQuantileFile. That resolves the stored, length-prefixed name through ResolveDistributionFile
 * and parses the file with ReadQuantileFilePath. Every other valid type is sampled through
 * DistributionQuantile at N + 1 probabilities. The resolution behind N is read from the model
 * store on each call.
 */
#include "distributions/distribution_types.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "distributions/special_functions.h"
#include "find_file.h"
#include "model/quantile_order.h"
#include "model/store.h"

namespace tesmira {

namespace {

double Param(const TDistribution& d, int k) {
  double v;
  // Parameter k is 1-based, and consecutive parameters are 8 bytes apart. memcpy reads them
  // without needing the record's double fields to be aligned.
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&d) + 34 + 8 * (k - 1), sizeof v);
  return v;
}

bool IsQuantileFileType(int type) {
  return type == DistFile100 || type == DistFile1000 || type == DistFile10000;
}

// This walks the pairs, adding absolute probabilities, and returns the first value whose running
// total reaches u within 1e-6. For probabilities 0.3, 0.7 and values 1, 2: u = 0.3 gives 1 and u =
// 0.5 gives 2. A u beyond the total gives the last value, and a count below 1 gives 0.
long double DiscreteQuantile(const TDistribution& d, long double u) {
  int k = d.u.discrete.count;
  if (k < 1) return 0;
  if (k > DiscretePairs) k = DiscretePairs;
  long double c = 0;
  for (int j = 0; j < k; ++j) {
    float p, v;
    std::memcpy(&p, &d.u.discrete.pairs[j].probability, sizeof p);
    std::memcpy(&v, &d.u.discrete.pairs[j].value, sizeof v);
    c += std::fabs(static_cast<long double>(p));
    if (u < c + 0.000001L) return v;
  }
  float last;
  std::memcpy(&last, &d.u.discrete.pairs[k - 1].value, sizeof last);
  return last;
}

}  // namespace

// The resolution is the model's (reset to 100 with every new model).
int TableResolution() {
  int r = Resolution();
  // A resolution below 1 falls back to 100.
  return r >= 1 ? r : 100;
}

void SetTableResolution(int resolution) {
  if (resolution == 100 || resolution == 1000 || resolution == 10000) SetResolution(resolution);
}

int QuantileTableSize(const TDistribution& d, int resolution) {
  switch (d.distType) {
    case DistFile100: return 100;
    case DistFile1000: return 1000;
    case DistFile10000: return 10000;
    default: return resolution;
  }
}

int QuantileTableSize(const TDistribution& d) { return QuantileTableSize(d, TableResolution()); }

long double DistributionQuantile(const TDistribution& d, long double u) {
  switch (d.distType) {
    case DistConstant: return Param(d, 1);
    case DistUniform: {
      long double a = Param(d, 1), b = Param(d, 2);
      return a + u * (b - a);
    }
    case DistLogUniform: {
      long double la = std::log(static_cast<long double>(Param(d, 1)));
      long double lb = std::log(static_cast<long double>(Param(d, 2)));
      return std::exp(u * (lb - la) + la);
    }
    case DistNormal: return Param(d, 1) + Param(d, 2) * InverseNormal(u);
    case DistLogNormal: {
      // Parameter 2 acts as the factor reached at the 95th percentile. At u = 0.95,
      // InverseNormal(u)/z95 is 1, giving Param 1 times Param 2; at u = 0.5 the result is Param 1.
      long double z95 = InverseNormal(0.95L);
      return Param(d, 1) *
             std::exp(InverseNormal(u) * std::log(static_cast<long double>(Param(d, 2))) / z95);
    }
    // Parameter 1 is the rate and parameter 4 the shift, so u = 0 returns the shift.
    case DistExponential: return Param(d, 4) - std::log(1 - u) / Param(d, 1);
    case DistGamma:
      return ChiSquareQuantile(2.0L * Param(d, 1), u) / (2.0L * Param(d, 2)) + Param(d, 4);
    case DistWeibull:
      return Param(d, 4) + Param(d, 3) * Power(-std::log(1 - u), 1.0L / Param(d, 2));
    case DistBeta: {
      long double a = Param(d, 3), b = Param(d, 4);
      return a + (b - a) * BetaQuantile(Param(d, 1), Param(d, 2), u);
    }
    case DistTriangular: {
      long double a = Param(d, 3), m = Param(d, 2), b = Param(d, 4);
      // The branch changes at (m - a)/(b - a). With a = 0, m = 1, b = 4 the change is at u = 0.25,
      // where sqrt(0.25 * 1 * 4) = 1 = m, so both branches meet at the mode.
      if (u >= 0 && u <= (m - a) / (b - a)) return a + std::sqrt(u * (m - a) * (b - a));
      return b - std::sqrt((b - m) * (1 - u) * (b - a));
    }
    case DistDiscrete: return DiscreteQuantile(d, u);
    default: return 0;
  }
}

bool TabulateQuantiles(double* table, const TDistribution& d, int resolution,
                       std::string_view folder) {
  int type = d.distType;
  if (IsQuantileFileType(type)) return ReadQuantileFile(table, d, folder);
  // Codes out of range and the sample-file type cannot be tabulated.
  if (type < DistConstant || type > DistFile10000 || type == DistSampleFile) return false;
  int n = QuantileTableSize(d, resolution);
  if (n < 1) return false;
  bool shifted = type == DistUniform || (type >= DistNormal && type <= DistBeta);
  for (int i = 0; i <= n; ++i) {
    long double u = static_cast<long double>(i) / n;
    // These types have unbounded or steep ends. For N = 100 the end entries use u = 0.0025 and
    // 0.9975 instead of 0 and 1.
    if (shifted && i == 0) u = 0.25L / n;
    if (shifted && i == n) u = 1 - 0.25L / n;
    // Entries 0..n are written, so table must hold n + 1 doubles.
    table[i] = static_cast<double>(DistributionQuantile(d, u));
  }
  return true;
}

bool TabulateQuantiles(double* table, const TDistribution& d, std::string_view folder) {
  return TabulateQuantiles(table, d, TableResolution(), folder);
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Parses one real at text[pos..end) after blanks; a leading '+' is allowed.
bool ParseReal(const char* p, const char* end, const char*& next, double& value) {
  while (p < end && IsBlank(*p)) ++p;
  if (p < end && *p == '+') ++p;
  // from_chars accepts no leading '+', which is why it is skipped above. The isfinite test rejects
  // the infinities and NaN that from_chars can parse.
  auto r = std::from_chars(p, end, value);
  if (r.ec != std::errc() || !std::isfinite(value)) return false;
  next = r.ptr;
  return true;
}

}  // namespace

bool ReadQuantileFilePath(double* table, int n, const std::string& path, int* fallingLine) {
  if (fallingLine) *fallingLine = 0;
  if (n < 1) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text;
  int i = 0, lineNumber = 0;
  // Blank lines are skipped; every other line holds a label and a value.
  while (i <= n && std::getline(in, text)) {
    ++lineNumber;
    std::string_view line(text);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const char* p = line.data();
    const char* end = p + line.size();
    const char* q = p;
    while (q < end && IsBlank(*q)) ++q;
    if (q == end) continue;
    double label, value;
    const char* next;
    if (!ParseReal(p, end, next, label)) return false;
    // The label must end at a blank or at the end of the line, so "1.5x 2" fails the whole file.
    if (next < end && !IsBlank(*next)) return false;
    if (!ParseReal(next, end, next, value)) return false;
    if (next < end && !IsBlank(*next)) return false;
    // Only the first falling line is recorded, and only if the caller asked for it.
    if (fallingLine && *fallingLine == 0 && i > 0 && !QuantilesInOrder(table[i - 1], value, false))
      *fallingLine = lineNumber;
    table[i++] = value;
  }
  if (in.bad()) return false;
  // A short file returns false with the entries read so far already written into table.
  return i == n + 1;
}

std::string ResolveDistributionFile(std::string_view storedName, std::string_view folder) {
  std::string name(storedName);
  for (char& c : name)
    if (c == '\\') c = '/';
  std::string path = name;
  // An empty name, a name starting with '/', or an empty folder is used as it stands. The folder
  // is non-empty here, so f.back() below is valid.
  if (!name.empty() && name[0] != '/' && !folder.empty()) {
    std::string f(folder);
    for (char& c : f)
      if (c == '\\') c = '/';
    if (f.back() != '/') f += '/';
    path = f + name;
  }
  const std::string found = common::FindFileNoCase(path);
  // When no case-insensitive match is found, the constructed path is returned unchanged.
  return found.empty() ? path : found;
}

bool ReadQuantileFile(double* table, const TDistribution& d, std::string_view folder) {
  if (!IsQuantileFileType(d.distType)) return false;
  int n = QuantileTableSize(d);
  // fileName is length-prefixed: byte 0 holds the length, capped so that it never reaches past the
  // buffer.
  std::string_view stored(reinterpret_cast<const char*>(d.u.fileName + 1),
                          std::min<std::size_t>(d.u.fileName[0], sizeof d.u.fileName - 1));
  if (stored.empty()) return false;
  return ReadQuantileFilePath(table, n, ResolveDistributionFile(stored, folder));
}

std::string_view DistributionTitle(int type) {
  static const char* const kTitles[16] = {"",
                                          " Constant    ",
                                          " Uniform     ",
                                          " LogUniform  ",
                                          " Normal      ",
                                          " LogNormal   ",
                                          " Exponential ",
                                          " Gamma       ",
                                          " Weibull     ",
                                          " Beta        ",
                                          " Triangular  ",
                                          " Distr. File ",
                                          " Sample File ",
                                          " Discrete    ",
                                          " Distr. File ",
                                          " Distr. File "};
  // The table has 16 entries with an empty title at index 0, so only codes 1..15 return text.
  if (type < 1 || type > 15) return {};
  return kTitles[type];
}

}  // namespace tesmira
