// Sample files as other tools write them, for the tests that open one file
// with every program of the suite: data frame tools with their defaults,
// every field quoted, a chosen text for missing values, a column of row
// labels; a spreadsheet's export (byte order mark, CR LF, single-byte
// names); a statistics program's (quoted names, row labels, "NA"); and the
// suite's own ".sae", as it writes it (UTF-8) and as its earlier versions did
// (code page 437). Names hold blanks, apostrophes, accents, Greek and
// Cyrillic letters and commas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace common::test {

enum class TDialect {
  DataFrame,          // empty field for a missing value, LF
  DataFrameQuoteAll,  // every field quoted, "" for a missing value
  DataFrameNaRep,     // a chosen text ("NULL", "N/A", "#N/A") for a missing value
  DataFrameIndex,     // a first column of row labels without a name
  Spreadsheet,        // byte order mark, CR LF, names in Latin-1, "" missing
  Statistics,         // quoted names, quoted row labels, "NA", LF
  SuiteSae,           // ", " between fields, CR LF, exponent form
  SuiteSaeCp437,      // as SuiteSae, names in code page 437 (an earlier engine's)
  Count
};

const char* DialectName(TDialect dialect);

// A file and what every reader must make of it.
struct TDialectFile {
  TDialect Dialect = TDialect::DataFrame;
  std::string Text;                          // the file's bytes
  std::string Extension;                     // ".csv", or ".sae" for the suite's
  std::vector<std::string> Names;            // as read, UTF-8
  std::vector<std::vector<double>> Columns;  // the rows with every value, per column
  // The rows left out for a field that is no number, the first of them (its
  // line of the file, counted from 1 for the names line), the name of its
  // first such column and why ("is missing", "is not a number", ...).
  int64_t LeftOutRows = 0;
  int64_t FirstLine = 0;
  std::string FirstName, FirstCause;
  std::string Describe;  // seed and dialect, for a failure message
};

// A random file of the seed, in the dialect the seed draws.
TDialectFile RandomDialectFile(uint64_t seed);

// The seeds a generated test runs: from TESMIRA_DIALECT_SEED (else 1) on,
// TESMIRA_DIALECT_SEEDS of them (else ciCount).
std::vector<uint64_t> DialectSeeds(uint64_t ciCount);

}  // namespace common::test
