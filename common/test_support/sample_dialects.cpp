/*
 * Generates seeded comma-separated sample files in the dialects of data frame tools, spreadsheets,
 * statistics programs and the suite's own .sae writers. Each file comes with what a reader should
 * make of it: the names as UTF-8, each column's values from the rows read whole, and the count and
 * first line, name and cause of the rows left out. RandomDialectFile draws the dialect first and
 * derives from it the line ends, the missing-value text, the quoting, the label column and the
 * names' single-byte letters. DialectSeeds lists the seeds a test sweeps, and Describe repeats the
 * seed so that a failure can be rerun.
 */
#include "sample_dialects.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "cp437_text.h"

namespace common::test {

namespace {

// Names as analysts give them: blanks, apostrophes, accents, Greek and
// Cyrillic letters, a comma. A single-byte dialect takes those its letters
// hold.
const char* const kNames[] = {"Limite \xC3\xA9lastique (MPa)",
                              "\xCF\x83_y \xCE\xB1\xC3\x9F",
                              "\xD0\x94\xD0\xB0\xD0\xB2\xD0\xBB\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5",
                              "Taux d'int\xC3\xA9r\xC3\xAAt",
                              "x",
                              "\xC3\x84nderung %",
                              "Co\xC3\xBBt total, \xE2\x82\xAC",
                              "temp_\xC3\xB8",
                              "r\xC3\xA9sistance",
                              "load 2",
                              "Y"};

// The Latin-1 bytes of a UTF-8 text whose letters are all below U+0100.
std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += utf8[i];
    } else {
      // Each byte from 0x80 is taken as the lead of a two-byte sequence: its low five bits and the
      // next byte's low six make the letter. For example, C3 A9 gives (3 << 6) | 0x29 = 0xE9,
      // which is é; the increment then skips the continuation byte.
      out +=
          static_cast<char>(((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      ++i;
    }
  }
  return out;
}

bool FitsLatin1(const std::string& utf8) {
  // Lead bytes C2 and C3 carry U+0080 to U+00FF, and continuation bytes stay below 0xC0, so any
  // byte from 0xC4 up marks a letter beyond Latin-1, such as the CF of σ or the E2 of €.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0xC4) return false;
  return true;
}

// A name fits when its round trip through code page 437 gives back the same UTF-8; a letter the
// code page lacks comes back changed.
bool FitsCp437(const std::string& utf8) { return Cp437ToUtf8(Utf8ToCp437(utf8)) == utf8; }

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

const char* DialectName(TDialect dialect) {
  static const char* const kNamesOf[] = {"data frame",         "data frame, every field quoted",
                                         "data frame, na_rep", "data frame with its index",
                                         "spreadsheet",        "statistics program",
                                         "suite's .sae",       "earlier suite's .sae"};
  // The table is indexed by the enum value, so its order follows TDialect's, and dialect must lie
  // below Count.
  return kNamesOf[static_cast<int>(dialect)];
}

TDialectFile RandomDialectFile(uint64_t seed) {
  // The seed is scrambled so that neighbouring seeds start the generator far apart; pick(n) gives
  // 0 to n - 1.
  std::mt19937_64 gen(seed * 0x9E3779B97F4A7C15ull + 17);
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<uint64_t>(n)); };
  TDialectFile f;
  f.Dialect = static_cast<TDialect>(pick(static_cast<int>(TDialect::Count)));
  const TDialect d = f.Dialect;
  const bool suite = d == TDialect::SuiteSae || d == TDialect::SuiteSaeCp437;
  f.Extension = suite ? ".sae" : ".csv";
  const bool quoteAll = d == TDialect::DataFrameQuoteAll;
  const bool labels = d == TDialect::DataFrameIndex || d == TDialect::Statistics;
  // Spreadsheet and suite files always end their lines with CR LF; the other dialects do so one
  // time in four.
  const bool crlf = d == TDialect::Spreadsheet || suite || pick(4) == 0;
  const std::string eol = crlf ? "\r\n" : "\n";
  const char* const naReps[] = {"NULL", "N/A", "#N/A"};
  // A missing field is written as NA for the statistics program, one of three markers for na_rep,
  // an empty quoted field when every field is quoted, and as nothing otherwise.
  const std::string missing = d == TDialect::Statistics       ? "NA"
                              : d == TDialect::DataFrameNaRep ? naReps[pick(3)]
                              : quoteAll                      ? "\"\""
                                                              : "";
  // Names: 2 to 6 distinct ones, a comma only where the dialect quotes.
  std::vector<int> chosen;
  const int columns = 2 + pick(5);
  // Draws until the chosen names are distinct and number columns. A draw is rejected if it is a
  // repeat, holds a comma where the dialect leaves names unquoted, or holds a letter the dialect's
  // single-byte letters lack.
  while (static_cast<int>(chosen.size()) < columns) {
    const int k = pick(static_cast<int>(std::size(kNames)));
    bool taken = false;
    for (int c : chosen) taken = taken || c == k;
    const std::string name = kNames[k];
    const bool quoted = quoteAll || d == TDialect::Statistics || d == TDialect::DataFrame ||
                        d == TDialect::DataFrameIndex || d == TDialect::DataFrameNaRep;
    if (taken || (!quoted && name.find(',') != std::string::npos) ||
        (d == TDialect::Spreadsheet && !FitsLatin1(name)) ||
        (d == TDialect::SuiteSaeCp437 && !FitsCp437(name)))
      continue;
    chosen.push_back(k);
  }
  // Half the time, a spreadsheet's file begins with a UTF-8 byte order mark.
  std::string text = d == TDialect::Spreadsheet && pick(2) ? "\xEF\xBB\xBF" : "";
  // The label column's name is empty, or quoted empty for the statistics program.
  if (labels) text += d == TDialect::Statistics ? "\"\"," : ",";
  for (int c = 0; c < columns; ++c) {
    std::string name = kNames[chosen[static_cast<size_t>(c)]];
    // Names keeps the UTF-8 name while the text gets the dialect's bytes, so a reader matches only
    // if it turns Latin-1 or code page 437 back into the same name.
    f.Names.push_back(name);
    if (d == TDialect::Spreadsheet) name = Latin1(name);
    if (d == TDialect::SuiteSaeCp437) name = Utf8ToCp437(name);
    // Data frame tools quote a name that holds the separator; the others
    // every name, or none.
    const bool quote =
        quoteAll || d == TDialect::Statistics || (name.find(',') != std::string::npos);
    text += (c ? (suite ? ", " : ",") : "") + (quote ? Quoted(name) : name);
  }
  text += eol;
  // Rows: values exact in single precision, some missing, now and then a
  // field of text.
  f.Columns.assign(static_cast<size_t>(columns), {});
  const int rows = 1 + pick(30);
  const bool withMissing = pick(3) != 0;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    if (labels)
      line +=
          d == TDialect::Statistics ? Quoted(std::to_string(r + 1)) + "," : std::to_string(r) + ",";
    std::vector<double> values;
    std::string firstCause;
    int firstColumn = -1;
    for (int c = 0; c < columns; ++c) {
      // Values run from -125 to 125 in steps of 1/8, which is exact in single precision and
      // printed exactly by both formats.
      const double v = (pick(2001) - 1000) / 8.0;
      std::string field;
      std::string cause;
      const int draw = pick(40);
      // In files drawn with missing values, one field in forty is missing, never in a suite file;
      // one in 120 is nan or text. The first such field in a row gives the cause the reader must
      // name.
      if (withMissing && draw == 0 && !suite) {
        field = missing;
        cause = "is missing";
      } else if (draw == 1 && pick(3) == 0) {
        field = pick(2) ? "nan" : "n/a?";
        cause = field == "nan" ? "is not a finite number" : "is not a number";
      } else {
        char buf[40];
        std::snprintf(buf, sizeof buf, suite ? "%.6E" : "%.17g", v);
        field = buf;
        values.push_back(v);
      }
      if (!cause.empty() && firstColumn < 0) {
        firstColumn = c;
        firstCause = cause;
      }
      // A missing field in a quote-all file is already the quoted empty field, so it is not quoted
      // again.
      if (quoteAll && !(cause == "is missing")) field = Quoted(field);
      line += (c ? (suite ? ", " : ",") : "") + field;
    }
    text += line + eol;
    if (firstColumn >= 0) {
      if (f.LeftOutRows++ == 0) {
        f.FirstLine = r + 2;
        f.FirstName = f.Names[static_cast<size_t>(firstColumn)];
        f.FirstCause = firstCause;
      }
      continue;
    }
    // This is reached only by a row of numbers, where values holds one entry per column.
    for (int c = 0; c < columns; ++c)
      f.Columns[static_cast<size_t>(c)].push_back(values[static_cast<size_t>(c)]);
  }
  // At least one whole row: a file of none is refused for other reasons.
  if (f.Columns[0].empty()) {
    // If every drawn row was left out, a row of 0.5 is added after them, so FirstLine still holds.
    std::string line;
    if (labels) line += d == TDialect::Statistics ? "\"0\"," : "0,";
    for (int c = 0; c < columns; ++c) {
      line += (c ? "," : "") + std::string(quoteAll ? "\"0.5\"" : "0.5");
      f.Columns[static_cast<size_t>(c)].push_back(0.5);
    }
    text += line + eol;
  }
  if (pick(3) == 0) text += eol;  // a blank line at the end
  f.Text = text;
  f.Describe = "seed " + std::to_string(seed) + ", " + DialectName(d) + ":\n" + text;
  return f;
}

std::vector<uint64_t> DialectSeeds(uint64_t ciCount) {
  auto env = [](const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
  };
  // The first seed and how many follow come from the environment, or else 1 and ciCount; strtoull
  // reads text it cannot parse as 0.
  const uint64_t first = env("TESMIRA_DIALECT_SEED", 1),
                 count = env("TESMIRA_DIALECT_SEEDS", ciCount);
  std::vector<uint64_t> seeds;
  for (uint64_t s = first; s < first + count; ++s) seeds.push_back(s);
  return seeds;
}

}  // namespace common::test
