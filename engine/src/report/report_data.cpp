// The report-data interface over the blocks of the last run.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "model/export_guard.h"
#include "model/short_string.h"
#include "model/sim_blocks.h"
#include "simulation/run_state.h"
#include "tesmira/model.h"
#include "tesmira/objects.h"
#include "tesmira/report.h"

namespace tesmira {
namespace {

// A node of the report's section tree, indexed by section id: firstChild is the id of its first
// child and next the id of the following sibling, 0 ending either chain, so section 2 leads to 3
// and then 4, and section 1's chain runs 2, 5, 7, 9, 11.
struct SectionShape {
  uint8_t firstChild;
  const char* title;  // nullptr: untitled
  int32_t count;      // -1: the number of outputs
  uint8_t kind;
  uint8_t next;
};

// clang-format off
constexpr SectionShape kSections[23] = {
    {0, nullptr, 0, 0, 0},                                       // 0
    {2, nullptr, 5, RepHeading, 0},                              // 1
    {3, "Summary Report", 2, RepHeading, 5},                     // 2
    {0, nullptr, 3, RepText, 4},                                 // 3
    {0, nullptr, 1, RepTable, 0},                                // 4
    {6, "Formula Distributions", 1, RepHeading, 7},              // 5
    {0, nullptr, 1, RepTable, 0},                                // 6
    {8, "Random Variable Descriptions", 1, RepHeading, 9},       // 7
    {0, nullptr, 1, RepTable, 0},                                // 8
    {10, "Formula And User-Defined Functions", 1, RepHeading, 11},  // 9
    {0, nullptr, 1, RepTable, 0},                                // 10
    {12, "Simulaton Data And Results", 4, RepHeading, 0},        // 11
    {13, "Dependence Structure", 1, RepHeading, 14},             // 12
    {0, nullptr, 1, RepTable, 0},                                // 13
    {15, "Sampling Results And Data", 2, RepHeading, 17},        // 14
    {0, nullptr, 5, RepText, 16},                                // 15
    {0, nullptr, 1, RepTable, 0},                                // 16
    {18, "Correlation matrix", 1, RepHeading, 19},               // 17
    {0, nullptr, 1, RepTable, 0},                                // 18
    {20, "Output Percentiles", 1, RepHeading, 21},               // 19
    {0, nullptr, 1, RepTable, 0},                                // 20
    {22, "User-defined Quantiles", 1, RepHeading, 0},            // 21
    {0, nullptr, -1, RepTable, 0},                               // 22
};
// clang-format on

void SetShort(unsigned char* s, std::string_view text) {
  // The first byte holds the length, so text is cut to 255 bytes, and s must have room for n + 1
  // bytes.
  const size_t n = std::min<size_t>(text.size(), 255);
  s[0] = static_cast<unsigned char>(n);
  std::memcpy(s + 1, text.data(), n);
}

// The text of a short string field, never longer than the field holds: the
// length byte may come from a damaged file.
template <std::size_t N>
std::string GetShort(const unsigned char (&s)[N]) {
  return std::string(ShortStringView(s));
}

// Never shortens: a string already at or over width is returned unchanged.
std::string PadRight(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string PadLeft(std::string s, size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Centres only strings of up to 8 letters, putting (10 - size) / 2 blanks in front, so "Mean"
// becomes three blanks, "Mean", then three more; strings of 9 or 10 letters stay left-aligned, and
// longer ones are not cut.
std::string Centre10(std::string s) {
  if (s.size() + 2 <= 10) s.insert(0, (10 - s.size()) / 2, ' ');
  return PadRight(std::move(s), 10);
}

// The results of the last run, nullptr when there are none.
const TSampleData* Results() {
  // A requested count of 0 means no run has filled the block, so callers treat it as having no
  // results.
  const TSampleData* d = SampleDataBlock();
  return d && d->requested != 0 ? d : nullptr;
}

int InCount(const TSampleData& d) {
  // The counts come from the data block and are clamped so that loops and entry indexes stay
  // inside the lists' fixed arrays.
  return std::clamp<int>(d.inputs.count, 0, MaxSampleListEntries);
}
int OutCount(const TSampleData& d) {
  return std::clamp<int>(d.outputs.count, 0, MaxSampleListEntries);
}

std::string EntryName(const TSampleListEntry& e) {
  // The name is length-prefixed: the text starts after the length byte and is cut to 32 letters.
  return std::string(reinterpret_cast<const char*>(e.name + 1), std::min<int>(e.name[0], 32));
}

// Name of variable k (0-based, inputs then outputs).
std::string VariableName(const TSampleData& d, int k) {
  // For example, with 3 inputs, k = 4 selects outputs[1]; k must be below the input count plus the
  // output count.
  const int nIn = InCount(d);
  return k < nIn ? EntryName(d.inputs.entries[k]) : EntryName(d.outputs.entries[k - nIn]);
}

// The name cell: "Variable" in row 1, else the name, padded to 10.
std::string NameCell(std::string name) { return PadRight(std::move(name), 10); }

// Quantile at p of variable k (0-based, inputs then outputs); none without a
// table (the inputs of an opened output file have none).
std::optional<double> QuantileOf(const TSampleData& d, int k, double p) {
  const int nIn = InCount(d);
  const bool output = k >= nIn;
  const int index = output ? k - nIn : k;
  const DistributionSlots* slots = DistributionSlotArray(output);
  if (!slots || index < 0 || index >= MaxSampleListEntries) return std::nullopt;
  const auto& table = slots->tables[index];
  // The table entry is the nearest to resolution * p, so with resolution 1000 and p = 0.95 it is
  // entry 950.
  const long entry = std::lround(d.resolution * p);
  // A table shorter than the entry, including an empty one, gives no value rather than reading
  // past its end.
  if (entry < 0 || static_cast<size_t>(entry) >= table.size()) return std::nullopt;
  return table[static_cast<size_t>(entry)];
}

// Entry of an output's table; none without a table (one that an output file
// could not give).
std::optional<double> TableEntry(int output, long entry) {
  // Unlike QuantileOf, this reads only the outputs' tables, and output is 0-based.
  const DistributionSlots* slots = DistributionSlotArray(true);
  if (!slots || output < 0 || output >= MaxSampleListEntries) return std::nullopt;
  const auto& table = slots->tables[output];
  if (entry < 0 || static_cast<size_t>(entry) >= table.size()) return std::nullopt;
  return table[static_cast<size_t>(entry)];
}

// Mean and variance of column k; none without the sample results.
std::optional<double> MeanOf(int k) {
  // The results are indexed by column, the inputs first and then the outputs, the same k as
  // VariableName.
  const TSampleResults* r = SampleResultsBlock();
  if (!r || k < 0 || k >= MaxSampleColumns) return std::nullopt;
  return r->means[k];
}

std::optional<double> VarianceOf(int k) {
  const TSampleResults* r = SampleResultsBlock();
  if (!r || k < 0 || k >= MaxSampleColumns) return std::nullopt;
  return r->variances[k];
}

// Header of the percentile columns: the percentage in two characters.
std::string PercentHeader(int column, const char* suffix) {
  // Columns 2, 3 and 4 give 5, 50 and 95, padded to two letters, so " 5" + "%-quant." fills ten
  // letters exactly.
  const double p = 0.05 + 0.45 * (column - 2);
  return PadLeft(std::to_string(std::lround(p * 100)), 2) + suffix;
}

// output is 1-based, as selectedOutput is; anything outside 1..number of outputs gives nullptr.
const TUserQuantileEntry* UserQuantilesOf(const TSampleData& d, int output) {
  const TUserQuantiles* q = UserQuantileTable();
  if (!q || output < 1 || output > OutCount(d)) return nullptr;
  return &q->entries[output - 1];
}

int UserQuantileCount(const TUserQuantileEntry& e) {
  return std::clamp<int>(e.validCount, 0, UserQuantileTargets);
}

// Rows 1..5 of the summary text (rows 1..3 shared with section 3).
std::string SummaryLine(const TSampleData& d, int row) {
  switch (row) {
    case 1: {
      std::string line = "Input model file name: " + GetShort(d.modelName);
      // The line is cut to the length LetterCut returns for 31.
      return line.substr(0, LetterCut(line, 31));
    }
    case 2: {
      std::string line = "Number of Samples used: " + std::to_string(d.accepted) + ", of " +
                         std::to_string(d.requested) + " samples total";
      // A negative seed marks the last of repeated simulations; the count is
      // known only for a run made in this session.
      const RunSettings& s = Settings();
      if (d.seed < 0 && s.runs != 0 && s.numberOfSimulations > 1)
        line += " (last simulation of " + std::to_string(s.numberOfSimulations) + " total)";
      return line;
    }
    // The sign only marks the last of repeated simulations, so just the magnitude is shown.
    case 3: return "Random Seed: " + std::to_string(std::abs(static_cast<int>(d.seed)));
    case 4: {
      // Kinds other than 1 and 2 fall back to the plain word.
      const char* kind = d.correlationKind == 1   ? "Product Moment Correlation"
                         : d.correlationKind == 2 ? "Rank Correlation"
                                                  : "Correlation";
      return std::string("Output Options: ") + kind;
    }
    case 5: return "Quantile Options: " + std::to_string(d.resolution) + " percentiles generated";
    default: return std::string();
  }
}

// These are exactly the ids that kSections marks RepTable; a new table section must be added in
// both places.
bool IsTableSection(int id) {
  switch (id) {
    case 4:
    case 6:
    case 8:
    case 10:
    case 13:
    case 16:
    case 18:
    case 20:
    case 22: return true;
    default: return false;
  }
}

struct Shape {
  int kind = 0, rows = 0, columns = 0;
};

// Row counts include the header row, as in nOut + 1.
Shape TableShape(const TSampleData& d, int id) {
  const int nIn = InCount(d), nOut = OutCount(d);
  switch (id) {
    case 4: return {1, nOut + 1, 8};
    case 6: return {2, nOut + 1, 20};
    case 8: return {3, GetNumberOfRandomVariables(), 7};
    // Sections 8, 10 and 13 take their row counts from the model's own counts.
    case 10: return {0, GetNumberOfFormulas(), 2};
    case 13: return {0, GetNumberOfDepNodes(false), 2};
    case 16: return {1, nIn + nOut + 1, 6};
    // The two extra columns hold each variable's number and its name, ahead of one column per
    // variable.
    case 18: return {1, nIn + nOut + 1, nIn + nOut + 2};
    case 20: return {4, nOut + 1, 102};
    // Section 22 gets 0 rows here; TableInfo sets its rows from the selected output's quantiles.
    default: return {5, 0, 3};
  }
}

// A cell's text or number; 1 (filled).
int TextCell(TRepObjectData& o, std::string_view s) {
  // Returns 1, so the cell fillers can return its result directly as "done".
  o.cellKind = RepCellText;
  SetShort(o.text, s);
  return 1;
}

int NumberCell(TRepObjectData& o, uint8_t kind, double v) {
  o.cellKind = kind;
  o.number = v;
  return 1;
}

// A statistic that may be unknown: an unknown one leaves the cell empty.
int StatisticCell(TRepObjectData& o, std::optional<double> v, uint8_t kind = RepCellStatistic) {
  // An unknown value still counts as a filled cell, because the cell lies inside the table: its
  // kind is set to none and its number to 0.
  if (!v) {
    o.cellKind = RepCellNone;
    o.number = 0.0;
    return 1;
  }
  return NumberCell(o, kind, *v);
}

// The summary statistics of the outputs: three quantiles, mean, median,
// variance and the error factor.
int SummaryCell(const TSampleData& d, TRepObjectData& o) {
  // Rows run from the header to one row per output, and columns from the name to the error factor;
  // anything outside gives 0.
  const int row = o.row, col = o.column;
  if (row < 1 || row > OutCount(d) + 1 || col < 1 || col > 8) return 0;
  if (row == 1) {
    static const char* const kHeads[] = {"Mean", "Median", "Variance", "Err.Factor"};
    if (col == 1) return TextCell(o, NameCell("Variable"));
    if (col <= 4) return TextCell(o, Centre10(PercentHeader(col, "%-quant.")));
    return TextCell(o, Centre10(kHeads[col - 5]));
  }
  // Row 2 is the first output, k = nIn, because k counts the inputs first.
  const int k = InCount(d) + row - 2;
  switch (col) {
    case 1: return TextCell(o, NameCell(VariableName(d, k)));
    case 2:
    case 3:
    // Columns 2, 3 and 4 hold the 5 %, 50 % and 95 % quantiles.
    case 4: return StatisticCell(o, QuantileOf(d, k, 0.05 + 0.45 * (col - 2)));
    case 5: return StatisticCell(o, MeanOf(k));
    case 6: return StatisticCell(o, QuantileOf(d, k, 0.5));
    case 7: return StatisticCell(o, VarianceOf(k));
    default: {
      const std::optional<double> median = QuantileOf(d, k, 0.5), upper = QuantileOf(d, k, 0.95);
      if (!median || !upper) return StatisticCell(o, std::nullopt);
      // The error factor is the 95 % quantile over the median, for example 6 / 2 = 3; a median
      // within 1e-300 of zero gives 0 instead of dividing.
      return NumberCell(o, RepCellStatistic, std::fabs(*median) <= 1e-300 ? 0.0 : *upper / *median);
    }
  }
}

// The 5 % to 95 % quantiles of the outputs.
int QuantilesCell(const TSampleData& d, TRepObjectData& o) {
  const int row = o.row, col = o.column;
  if (row < 1 || row > OutCount(d) + 1 || col < 1 || col > 20) return 0;
  const int k = InCount(d) + row - 2;
  if (col == 1) return TextCell(o, NameCell(row == 1 ? "Variable" : VariableName(d, k)));
  // Columns 2..20 stand for 5..95 % in steps of 5, and the header row carries only this number,
  // with kind RepCellPercentHeader.
  o.integer = 5 * (col - 1);
  if (row == 1) {
    o.cellKind = RepCellPercentHeader;
    return 1;
  }
  return StatisticCell(o, QuantileOf(d, k, o.integer / 100.0));
}

// Mean, variance and three percentiles of every input and output.
int SampleStatisticsCell(const TSampleData& d, TRepObjectData& o) {
  const int row = o.row, col = o.column;
  if (row < 1 || row > InCount(d) + OutCount(d) + 1 || col < 1 || col > 6) return 0;
  if (row == 1) {
    static const char* const kHeads[] = {"Mean", "Variance"};
    if (col == 1) return TextCell(o, NameCell("Variable"));
    if (col <= 3) return TextCell(o, kHeads[col - 2]);
    return TextCell(o, PercentHeader(col - 2, "% Perc"));
  }
  // Here row 2 is the first input, not the first output, since this table lists every variable.
  const int k = row - 2;
  switch (col) {
    case 1: return TextCell(o, NameCell(VariableName(d, k)));
    case 2: return StatisticCell(o, MeanOf(k));
    case 3: return StatisticCell(o, VarianceOf(k));
    // Columns 4, 5 and 6 are the 5 %, 50 % and 95 % quantiles; an input of an opened output file
    // has no table, so its cells stay empty.
    default: return StatisticCell(o, QuantileOf(d, k, 0.05 + 0.45 * (col - 4)));
  }
}

// The sample correlation matrix, inputs and outputs each numbered from 1.
int CorrelationCell(const TSampleData& d, TRepObjectData& o) {
  const int row = o.row, col = o.column;
  const int nIn = InCount(d), n = nIn + OutCount(d);
  if (row < 1 || row > n + 1 || col < 1 || col > n + 2) return 0;
  // Inputs and outputs are each numbered from 1: with 2 inputs, k = 0, 1, 2 gives 1, 2, 1.
  auto ownNumber = [&](int k) { return k < nIn ? k + 1 : k - nIn + 1; };
  if (col == 1)
    return TextCell(
        o, row == 1 ? std::string(" Nr.") : PadLeft(std::to_string(ownNumber(row - 2)), 4));
  if (col == 2) return TextCell(o, NameCell(row == 1 ? "Variable" : VariableName(d, row - 2)));
  if (row == 1) return TextCell(o, PadLeft(std::to_string(ownNumber(col - 3)), 5));
  // A row that the output file could not give leaves its cells empty.
  const double r = Get_sample_correlation(row - 1, col - 2);
  if (r == CorrUnavailable) return StatisticCell(o, std::nullopt);
  return NumberCell(o, RepCellCorrelation, r);
}

// Minimum, maximum and the percentiles 0.01 to 0.99 of the outputs' tables.
int PercentilesCell(const TSampleData& d, TRepObjectData& o) {
  // Column 2 is the minimum, at entry 0, and column 3 is the maximum, at entry resolution; columns
  // 4..102 give the percentiles 1..99.
  const int row = o.row, col = o.column;
  if (row < 1 || row > OutCount(d) + 1 || col < 1 || col > 102) return 0;
  if (col == 1)
    return TextCell(o, NameCell(row == 1 ? "Variable" : VariableName(d, InCount(d) + row - 2)));
  if (row == 1) {
    if (col == 2) return TextCell(o, "MINIMUM SAMPLE VALUE:");
    if (col == 3) return TextCell(o, "MAXIMUM SAMPLE VALUE:");
    const int pc = col - 3;
    // pc is 1..99 here, so its two digits give labels from "perc. 0.01:" to "perc. 0.99:".
    return TextCell(o, std::string("perc. 0.") + char('0' + pc / 10) + char('0' + pc % 10) + ":");
  }
  // The entry is computed in long; with resolution 1000, column 4 (pc 1) gives entry 10.
  const long entry = col == 2   ? 0
                     : col == 3 ? d.resolution
                                : static_cast<long>(col - 3) * d.resolution / 100;
  // row - 2 is the 0-based output, as TableEntry expects.
  return StatisticCell(o, TableEntry(row - 2, entry), RepCellPercentile);
}

// The user-defined quantiles of the selected output; -1 when it has none.
int UserQuantilesCell(const TSampleData& d, TRepObjectData& o) {
  const int row = o.row, col = o.column;
  const TUserQuantileEntry* e = UserQuantilesOf(d, o.selectedOutput);
  // An unknown or out-of-range selected output makes the whole request unknown (-1), not a cell
  // outside the table (0).
  if (!e) return -1;
  const int count = UserQuantileCount(*e);
  if (row < 1 || row > count + 1 || col < 1 || col > 3) return 0;
  if (row == 1) {
    static const char* const kHeads[] = {"Quantile", " P^(X<=x) ", "     x    "};
    return TextCell(o, kHeads[col - 1]);
  }
  // Row 2 takes the first pair; the row count was bounded by the clamped valid count.
  const TUserQuantilePair& pair = e->pairs[row - 2];
  if (col == 1) {
    o.cellKind = RepCellInteger;
    // The first column numbers the quantiles from 1.
    o.integer = row - 1;
    return 1;
  }
  return NumberCell(o, RepCellStatistic, col == 2 ? pair.target : pair.value);
}

// Fills one cell; 1 done, 0 outside the table, -1 unknown.
int32_t FillCell(const TSampleData& d, TRepObjectData& o) {
  const int id = o.sectionId, row = o.row, col = o.column;
  switch (id) {
    case 3:
    case 15: {
      // Text sections have one cell per row: section 3 has rows 1..4, and 15 has rows 1..6, where
      // row 6 falls to SummaryLine's default and is empty.
      const int last = id == 3 ? 4 : 6;
      if (row < 1 || row > last) return 0;
      // Row 4 of section 3 is a blank line; its rows 1..3 repeat those of section 15.
      if (id == 3 && row == 4) return TextCell(o, "");
      return TextCell(o, SummaryLine(d, row));
    }
    case 4: return SummaryCell(d, o);
    case 6: return QuantilesCell(d, o);
    case 8:
    case 10:
    case 13: {
      // These sections count their variables, formulas or dependence nodes from the model; section
      // 13 allows two rows beyond the node count.
      const int rows = id == 8    ? GetNumberOfRandomVariables() + 1
                       : id == 10 ? GetNumberOfFormulas() + 1
                                  : GetNumberOfDepNodes(true) + 2;
      const int cols = id == 8 ? 7 : 2;
      if (row < 1 || row > rows || col < 1 || col > cols) return 0;
      // Only the cell's kind is set here, and no text or number is filled in.
      o.cellKind = id == 8 ? RepCellRandomVariable : id == 10 ? RepCellFormula : RepCellDepNode;
      return 1;
    }
    case 16: return SampleStatisticsCell(d, o);
    case 18: return CorrelationCell(d, o);
    case 20: return PercentilesCell(d, o);
    case 22: return UserQuantilesCell(d, o);
    default: return -1;
  }
}

}  // namespace
}  // namespace tesmira

using namespace tesmira;

// Returns -1 for a missing pointer or an id past 22, 0 when there are no results or for id 0, and
// 1 for a section to show.
static int32_t SectionInfo(TRepSectionInfo* info) {
  if (!info) return -1;
  const TSampleData* d = Results();
  if (!d) return 0;
  info->firstChild = 0;
  info->title[0] = 0;
  info->titled = 0;
  info->count = 0;
  info->kind = 0;
  const int id = info->sectionId;
  if (id == 0) return 0;
  if (id > 22) return -1;
  const SectionShape& s = kSections[id];
  info->firstChild = s.firstChild;
  info->kind = s.kind;
  // A count of -1 in the table becomes the number of outputs, one user-quantile table per output.
  info->count = s.count < 0 ? OutCount(*d) : s.count;
  if (s.title) {
    info->titled = 1;
    std::string title = s.title;
    // The correlation heading names the kind of correlation the run produced.
    if (id == 17) {
      if (d->correlationKind == 1) title = "Product Moment " + title;
      if (d->correlationKind == 2) title = "Rank " + title;
    }
    SetShort(info->title, title);
  }
  // The fields are already filled, but section 17 is reported absent unless the correlation kind
  // is 1 or 2.
  if (id == 17 && d->correlationKind != 1 && d->correlationKind != 2) return 0;
  // Section 21 is present only when user-defined quantiles were requested.
  if (id == 21 && d->userQuantiles == 0) return 0;
  return 1;
}

static int32_t TableInfo(TRepTableInfo* info) {
  if (!info) return -1;
  const int id = info->sectionId;
  // Ids that are not tables are refused before any field is touched.
  if (!IsTableSection(id)) return -1;
  info->rows = 0;
  info->columns = 0;
  info->header[0] = 0;
  const TSampleData* d = Results();
  if (!d) return 0;
  const Shape shape = TableShape(*d, id);
  info->tableKind = static_cast<uint8_t>(shape.kind);
  info->rows = shape.rows;
  info->columns = shape.columns;
  switch (id) {
    case 4:
      SetShort(info->header,
               "               Main quantiles,    Location estimates,  Estimates of spread");
      break;
    case 6: SetShort(info->header, "Uncertainty Distributions "); break;
    case 20: SetShort(info->header, "Output Distribution "); break;
    case 22:
      // UserQuantilesOf checks that selectedOutput is in range, which keeps the entries index
      // below valid.
      if (const TUserQuantileEntry* e = UserQuantilesOf(*d, info->selectedOutput)) {
        const int count = UserQuantileCount(*e);
        if (count >= 1) {
          // With no valid quantiles, the row count stays at the 0 given by TableShape.
          info->rows = count + 1;
          const std::string name = EntryName(d->outputs.entries[info->selectedOutput - 1]) + " :";
          SetShort(info->header, name.substr(0, 34));
        }
      }
      break;
    default: break;
  }
  return 1;
}

// On entry, text may hold a variable's name to look up; the fields are reset first, so every path
// returns a defined cell.
static int32_t ObjectData(TRepObjectData* data) {
  if (!data) return -1;
  data->number = 0;
  data->integer = 0;
  data->cellKind = RepCellNone;
  data->character = ' ';
  const TSampleData* d = Results();
  const int id = data->sectionId;
  const bool known = id == 3 || id == 15 || IsTableSection(id);
  if (d && data->text[0] != 0) {
    const std::string name = GetShort(data->text);
    // From the mapping below, a negative position names an input and a positive one an output.
    int found = SampleListsPosition(&d->inputs, &d->outputs, name);
    if (id == 22 && data->selectedOutput == 0) {
      data->selectedOutput = found;
    } else if (data->row == 0) {
      int r = found;
      // In sections 16 and 18 the inputs come first: with 3 inputs, -2 maps to row 3 and +1 maps
      // to row 5; other tables list only outputs, so only a positive position sets the row.
      if (id == 16 || id == 18) r = found < 0 ? -found : found > 0 ? InCount(*d) + found : 0;
      if (r > 0) data->row = r + 1;
    }
  }
  // The text field also returns a cell's text, so the looked-up name is cleared before filling.
  data->text[0] = 0;
  // Unknown sections give -1 even without results; known ones give 0 when there are no results.
  if (!known) return -1;
  if (!d) return 0;
  return FillCell(*d, *data);
}

static int32_t NextSection(int32_t sectionId) {
  // Only the low seven bits name the section, so 0x85 is read as section 5 and gives 7; ids past
  // 22 give 0, the end of the chain.
  const int id = sectionId & 0x7f;
  return id <= 22 ? kSections[id].next : 0;
}

// A failed allocation (the texts are built as strings) ends the call as an
// invalid request instead of crossing the C interface.
TESMIRA_API int32_t Rep_get_section_info(TRepSectionInfo* info) {
  return Guarded<int32_t>(-1, [&] { return SectionInfo(info); });
}

TESMIRA_API int32_t Rep_get_table_info(TRepTableInfo* info) {
  return Guarded<int32_t>(-1, [&] { return TableInfo(info); });
}

TESMIRA_API int32_t Rep_get_object_data(TRepObjectData* data) {
  return Guarded<int32_t>(-1, [&] { return ObjectData(data); });
}

TESMIRA_API int32_t Rep_get_next_section(int32_t sectionId) {
  // Any failure gives 0, which callers read as "no further section".
  return Guarded<int32_t>(0, [&] { return NextSection(sectionId); });
}
