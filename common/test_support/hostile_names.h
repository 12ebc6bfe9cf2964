// Sets of variable names that are hard to tell apart, for the tests of
// every list, picker, caption and reader: names alike but for one letter at
// their start, in their middle or at their end, with accented capitals, a
// letter outside Latin, and apostrophes, double quotes and commas inside
// them; 1 to 64 letters. Drawn from a seed, so a failure is repeated from
// the seed its message gives. Plain C++ (UTF-8 strings), for the tests of
// the non-graphical libraries as for the window tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace common::test {

// Where the names of a group differ.
enum class TNamePlace { Start, Middle, End, Mixed };

struct THostileNameOptions {
  int Count = 30;
  // Letters (Unicode code points) per name, 1 to 64; 0 draws it. A count
  // of names that the differing letters cannot tell apart at this length
  // lengthens the names.
  int Letters = 0;
  // Mixed: groups of names, each alike but for its own place.
  TNamePlace Place = TNamePlace::Mixed;
  // Whether names may hold commas (a names line without quoting, as some
  // readers take it, cannot hold them).
  bool Commas = true;
};

struct THostileNames {
  std::vector<std::string> Names;  // UTF-8, all distinct, no two alike but for ASCII case
  int Letters = 0;                 // of every name
  // A line for a failure message: the seed, the length and the names.
  std::string Describe;
};

// The letters at the place where names of a group differ: a name is one
// of these away from its group's neighbours (two or three of them when the
// group is larger than this alphabet).
const std::vector<std::string>& HostileDifferingLetters();

THostileNames HostileNames(uint64_t seed, const THostileNameOptions& options = {});

// The seeds a generated test runs: from TESMIRA_NAME_SEED (else 1) on,
// TESMIRA_NAME_SEEDS of them (else ciCount), so that a sweep takes many
// more, and fresh ones, than CI does.
std::vector<uint64_t> HostileNameSeeds(uint64_t ciCount);

// A comma-separated sample file's names line for the names, joined by
// ", ": a name that holds a comma, or begins with a quote, is put in double
// quotes, a double quote inside doubled.
std::string HostileNamesLine(const std::vector<std::string>& names);

// The value of sample `row` of column `column` in WriteHostileSampleFile:
// from 1e-9 to 1e12 in size across the columns, negative in some; in a
// row, the values of any two of the first 9000 columns differ by more than
// a hundredth of a percent, far more than single precision rounds (a
// column read under another's name shows).
double HostileValue(int column, int row);

// Writes a comma-separated sample file of `rows` samples of the names (its
// names line HostileNamesLine); false when it cannot be written.
bool WriteHostileSampleFile(const std::string& path, const std::vector<std::string>& names,
                            int rows);

}  // namespace common::test
