/*
 * Reads a two-column table file into a DisTable and evaluates it as a step function of its second
 * column. ReadDisTable fills both columns and the ascending flag that Value relies on. FindDisFile
 * only builds the path and leaves the case-insensitive match to common::FindFileNoCase.
 */
#include "formula/dis_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "find_file.h"

namespace tesmira::formula {

double DisTable::Value(double x) const {
  int rows = Rows();
  if (rows < 2) return 0;
  int k = 0;
  if (std::isnan(x)) {
    // No row is at most x: row 0.
  } else if (ascending) {
    // With column 2 = {0,1,2,3,4} and x = 2.5, upper_bound points at row 3, so k is 2 and the
    // result is column1[2] / 4.
    auto it = std::upper_bound(column2.begin(), column2.end(), x);
    k = it == column2.begin() ? 0 : static_cast<int>(it - column2.begin()) - 1;
  } else {
    // Unsorted tables are scanned from the end; row 0 is never tested and stays the fallback.
    for (int i = rows - 1; i > 0; --i)
      if (column2[static_cast<std::size_t>(i)] <= x) {
        k = i;
        break;
      }
  }
  return column1[static_cast<std::size_t>(k)] / (rows - 1);
}

static bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

static bool ReadReal(const char*& p, const char* end, double& v) {
  while (p < end && IsSpace(*p)) ++p;
  // from_chars accepts no leading plus sign, so it is skipped here.
  if (p < end && *p == '+') ++p;
  auto [ptr, ec] = std::from_chars(p, end, v, std::chars_format::general);
  // p moves only on success, and text such as inf or nan is refused.
  if (ec != std::errc() || !std::isfinite(v)) return false;
  p = ptr;
  return true;
}

bool ReadDisTable(const std::string& path, DisTable& table) {
  // Far more than any table of MaxTableRows lines needs.
  constexpr std::uintmax_t kMaxFileSize = 16u << 20;
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileSize) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // A failure on a later line leaves the table holding the rows read so far.
  table.column1.clear();
  table.column2.clear();
  std::string line;
  while (std::getline(in, line)) {
    const char* p = line.data();
    const char* end = p + line.size();
    const char* q = p;
    while (q < end && IsSpace(*q)) ++q;
    if (q == end) continue;
    double a = 0, b = 0;
    if (!ReadReal(p, end, a) || !ReadReal(p, end, b)) return false;
    if (table.Rows() >= MaxTableRows) return false;
    table.column1.push_back(a);
    table.column2.push_back(b);
  }
  if (in.bad() || table.Rows() < 2) return false;
  table.ascending = std::is_sorted(table.column2.begin(), table.column2.end());
  return true;
}

std::string FindDisFile(std::string_view folder, std::string_view name) {
  std::string path(folder);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(name).append(".DIS");
  return common::FindFileNoCase(path);
}

}  // namespace tesmira::formula
