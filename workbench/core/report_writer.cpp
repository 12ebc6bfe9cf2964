/*
 * Writes the plain-text report: a title block, an optional contents list and the sections of the
 * engine's section tree, in 60-line pages with a page header. Lines collect in lines_ as code page
 * 437 with marker bytes around file names; Flush converts them to UTF-8 for the target.
 * WalkSection runs in two modes: mode 1 lists the contents and mode 2 writes the body, appending
 * page numbers to the contents lines through contentsCursor_. Tables become per-output lists,
 * object descriptions or framed grids split into blocks that fit textWidth_. A nonzero
 * PreviewedSection writes only the sections related to it, with shortened tables.
 */
#include "report_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cp437.h"
#include "model_helpers.h"
#include "number_format.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/structures.h"
#include "utilities.h"

namespace tesmira::wb {
namespace {

constexpr int kPageLines = 60;
const std::string kWall = "\xB3";  // code page 437 box characters

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Splits a line at width columns after a tab, blank, ',', '-' or '.'.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
  std::vector<std::string> out;
  std::string rest = text;
  while (rest.size() > width) {
    size_t cut = 0;
    for (size_t i = width; i > 0; --i) {
      const char c = rest[i - 1];
      if (c == '\t' || c == ' ' || c == ',' || c == '-' || c == '.') {
        cut = i;
        break;
      }
    }
    if (cut == 0) cut = width;
    out.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
  }
  out.push_back(rest);
  return out;
}

}  // namespace

std::string RepeatedChar(char c, int n) {
  return std::string(static_cast<size_t>(std::max(n, 0)), c);
}

// 11, 12 and 13 get "th". For example 1 gives "st", 22 "nd" and 23 "rd".
const char* DaySuffix(int day) {
  if (day % 10 == 1 && day != 11) return "st";
  if (day % 10 == 2 && day != 12) return "nd";
  if (day % 10 == 3 && day != 13) return "rd";
  return "th";
}

std::string ReportDateTime(const std::tm& t) {
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  char buf[96];
  // The day is zero-padded to two digits before its suffix, and the year is tm_year + 1900.
  std::snprintf(buf, sizeof buf, "%s %02d%s, %04d %02d:%02d:%02d", kMonths[t.tm_mon % 12],
                t.tm_mday, DaySuffix(t.tm_mday), t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

TReporter::TReporter(IReportTarget& target, TReportContext context)
    : target_(target), ctx_(std::move(context)) {}

// Width counts follow ReportTextWidth, so markers and multibyte names count as shown. Centring
// puts the odd blank on the right: d=3 gives one blank before and two after. Text at or over width
// comes back whole.
std::string TReporter::AlignText(const std::string& text, int width, char mode) {
  const int n = ReportTextWidth(text);
  if (n >= width) return text;
  const int d = width - n;
  if (mode == 'c') return RepeatedChar(' ', d / 2) + text + RepeatedChar(' ', d - d / 2);
  if (mode == 'r') return RepeatedChar(' ', d) + text;
  return text + RepeatedChar(' ', d);
}

int TReporter::MeasureText(const std::string& text) { return static_cast<int>(text.size()); }

void TReporter::WriteLine(const std::string& text, int reserve) {
  std::vector<std::string> pieces;
  // Reserve -1 keeps the text as one unwrapped piece and then acts as 0. Otherwise the text wraps
  // at 73 columns with the line-break option and at 132 without it. Pieces become one entry joined
  // by CR LF, but pageLines_ grows by one per call, not per piece.
  if (reserve == -1) {
    pieces.push_back(text);
    reserve = 0;
  } else {
    const bool breaks = ctx_.sections && ctx_.sections->LineBreaks;
    pieces = Wrap(text, breaks ? 73 : 132);
  }
  const int lineCount = static_cast<int>(pieces.size());
  totalLines_ += lineCount;
  pageLines_ += 1;
  // A page starts before the first line, or when the count with reserve more lines to come lands
  // on a different 60-line page than the count before this line. For example, at pageLines_ 59
  // with reserve 2, (59+2-1)/60 is 1 and (59-1-1)/60 is 0, so a break comes; with reserve 0 both
  // are 0.
  const bool newPage = firstLine_ || (pageLines_ + reserve - 1) / kPageLines !=
                                         (pageLines_ - lineCount - 1) / kPageLines;
  if (newPage) {
    if (!firstLine_) {
      lines_.push_back("\f");
      // The form feed counts as 2 in textLength_.
      textLength_ += 2;
    }
    firstLine_ = false;
    ++page_;
    // The header and its blank line count as the page's first two lines, even in a preview, where
    // no header is written.
    pageLines_ = 2;
    if (PreviewedSection == 0) {
      const std::string left = " -- Page " + std::to_string(page_) + " --";
      const std::string line =
          left + AlignText(titleLine_, 72 - static_cast<int>(left.size()), 'r');
      lines_.push_back(line);
      lines_.push_back("");
      textLength_ += static_cast<int64_t>(ReportTextWidth(line)) + 2;
    }
  }
  std::string joined;
  for (size_t i = 0; i < pieces.size(); ++i) joined += (i ? "\r\n" : "") + pieces[i];
  // textLength_ adds the shown width plus one per entry; MarkPreviewedSection records it as the
  // caret position.
  textLength_ += static_cast<int64_t>(ReportTextWidth(joined)) + 1;
  lines_.push_back(std::move(joined));
}

void TReporter::WriteRawLine(const std::string& text, int reserve) { WriteLine(text, reserve); }

void TReporter::SelectStyle(int) {}

void TReporter::MarkPreviewedSection() {
  previewCaret_ = textLength_;
  previewLine_ = static_cast<int>(lines_.size());
}

void TReporter::BeginTableRow() {}

void TReporter::AddTableCell(int, char) {}

// rowReserve_ lets WriteGridTable keep section 4 rows unwrapped (-1).
void TReporter::EndTableRow(const std::string& rowText) { WriteLine(rowText, rowReserve_); }

void TReporter::EndTable() {}

void TReporter::WriteFrameLine(const std::string& line, int reserve) { WriteLine(line, reserve); }

std::string TReporter::TableRowStart() const { return kWall + " "; }

std::string TReporter::TableCell(const std::string& text, int width, char alignment, int, int) {
  return AlignText(text, width, alignment) + " " + kWall;
}

// Level 1 gets "***" and level 3 "*"; level 4 and deeper get none. Reserve 2 moves the heading to
// a new page unless the blank line after it fits too.
void TReporter::WriteHeading(const std::string& text, int level) {
  const std::string stars = RepeatedChar('*', 4 - level);
  const std::string line = stars + " " + TrimBlanks(text) + " " + stars;
  WriteLine("", 0);
  WriteLine(AlignText(line, 73, 'c'), 2);
  WriteLine("", 0);
}

void TReporter::WriteRule() { WriteLine(RepeatedChar(kReportHorizontal, 73), 0); }

void TReporter::WritePartHeader() {
  // Reserve 4 keeps the blank line together with the rule, part line and rule. sectionNumbers_[1]
  // is the top-level number set by WalkSection.
  WriteLine("", 4);
  WriteRule();
  const std::string part = "Part: " + std::to_string(sectionNumbers_[1]);
  WriteLine(titleLine_ + AlignText(part, 72 - ReportTextWidth(titleLine_), 'r'), 0);
  WriteRule();
}

void TReporter::WriteBlank(int flags) {
  // Only bit 1 writes a line, so WriteBlank(2) writes nothing and WriteBlank(3) writes one blank
  // line.
  if (flags & 1) WriteLine("", 0);
}

void TReporter::WriteContents() {
  int counter = 0;
  WalkSection(1, 0, true, counter, 1, 1);
}

// A preview writes the previewed section plus its related sections from this list, so previewing
// 12 also writes 11 and 13. Ids outside the list show only themselves.
bool TReporter::InPreviewScope(int id) const {
  const int p = PreviewedSection;
  if (id == p) return true;
  auto in = [&](std::initializer_list<int> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  switch (p) {
    case 2: return in({2, 3});
    case 3:
    case 4: return in({2, 3, 4});
    case 5:
    case 6: return in({5, 6});
    case 7:
    case 8: return in({7, 8});
    case 11: return in({11, 12});
    case 12: return in({11, 12, 13});
    case 13: return in({12, 13});
    case 14: return in({14, 15});
    case 15:
    case 16: return in({14, 15, 16});
    case 17:
    case 18: return in({17, 18});
    case 19:
    case 20: return in({19, 20});
    case 21:
    case 22: return in({21, 22});
    default: return false;
  }
}

// Depth first: sectionNumbers_[1..5] hold the numbers of the current branch and [0] the last info
// result. A full report includes a section when its parent is included and its setting is visible;
// a preview uses InPreviewScope alone. Returns whether the section was included, so only included
// siblings are numbered.
bool TReporter::WalkSection(int id, int depth, bool parentIncluded, int& titleCounter, int mode,
                            int siblingNumber) {
  if (depth > 0 && depth <= 5) sectionNumbers_[depth] = siblingNumber;
  TRepSectionInfo info{};
  info.sectionId = static_cast<uint8_t>(id);
  const int r = Rep_get_section_info(&info);
  sectionNumbers_[0] = r;
  currentSection_ = id;
  if (r <= 0) return false;
  const bool full = PreviewedSection == 0;
  const bool bySettings =
      full && parentIncluded && (!ctx_.sections || ctx_.sections->IsSectionVisible(id, false));
  const bool included = full ? bySettings : InPreviewScope(id);
  if (info.titled) {
    ++titleCounter;
    // bySettings is false in a preview, so part headers appear only in a full report.
    if (depth == 1 && mode == 2 && bySettings) WritePartHeader();
    if ((mode == 1 || mode == 2) && included) {
      std::string line = RepeatedChar(' ', 2 * depth);
      for (int d = 1; d <= depth && d <= 5; ++d) line += std::to_string(sectionNumbers_[d]) + ".";
      line += " " + ShortText(info.title);
      if (mode == 1) {
        WriteLine(line, depth);
        // Remembers the first contents line; the body pass fills the lines in this same order.
        if (contentsCursor_ == -1) contentsCursor_ = static_cast<int>(lines_.size()) - 1;
      } else {
        if (id == PreviewedSection) MarkPreviewedSection();
        WriteHeading(line, depth);
        // Each body heading completes the next contents line with dots up to 70 columns and then
        // the page. A 60-byte line on page 3 gets 9 dots and "3". The check starts at 1, so a
        // cursor still at -1 or at 0 never fills anything.
        if (contentsCursor_ >= 1 && contentsCursor_ < static_cast<int>(lines_.size())) {
          std::string& c = lines_[contentsCursor_];
          const std::string number = std::to_string(page_);
          c +=
              RepeatedChar('.', 70 - static_cast<int>(c.size()) - static_cast<int>(number.size())) +
              number;
          ++contentsCursor_;
        }
      }
    }
  }
  if (info.firstChild) {
    int n = 0;
    for (int c = info.firstChild; c != 0; c = Rep_get_next_section(c))
      if (WalkSection(c, depth + 1, included, titleCounter, mode, n + 1)) ++n;
    // The children's walks changed currentSection_; it is set back for anything this section
    // writes after them.
    currentSection_ = id;
  } else if (mode == 2 && included) {
    if (id == PreviewedSection) MarkPreviewedSection();
    try {
      for (int k = 1; k <= info.count; ++k) {
        if (info.kind == RepText) {
          TRepObjectData d{};
          d.sectionId = static_cast<uint8_t>(id);
          d.row = k;
          d.column = 1;
          if (Rep_get_object_data(&d) == 1) WriteLine(MarkSummaryFileName(ShortText(d.text)), 0);
        } else if (info.kind == RepTable) {
          WriteTable(id, k);
        }
      }
    } catch (const std::exception&) {
      // The section loses its remaining items; the report goes on.
    }
  }
  return included;
}

std::string TReporter::FormatCell(const TRepObjectData& d, int format, int width, int precision) {
  // A negative format, meaning a default or none set, picks per-kind defaults: statistics
  // scientific 10.3, percentiles scientific 11.4, correlations fixed 5.2.
  const bool byDefault = format < 0;
  switch (d.cellKind) {
    case RepCellText: return ShortText(d.text);
    case 5: return std::string(1, d.character);
    case RepCellInteger: return AlignText(std::to_string(d.integer), 8, 'r');
    case RepCellStatistic:
      return byDefault ? FormatNumberAs(d.number, 0, 10, 3)
                       : FormatNumberAs(d.number, format, width, precision);
    case 8: return "*";
    case RepCellPercentHeader: return AlignText(std::to_string(d.integer), 2, 'r') + "%";
    case RepCellPercentile:
      return byDefault ? FormatNumberAs(d.number, 0, 11, 4)
                       : FormatNumberAs(d.number, format, width, precision);
    case RepCellCorrelation:
      return byDefault ? FormatNumberAs(d.number, 1, 5, 2)
                       : FormatNumberAs(d.number, format, width, precision);
    case 12: return ShortText(d.text) + AlignText(std::to_string(d.integer), 6, 'r');
    default: return std::string();
  }
}

void TReporter::WriteTable(int sectionId, int tableNumber) {
  currentSection_ = sectionId;
  TRepTableInfo info{};
  info.sectionId = static_cast<uint8_t>(sectionId);
  info.selectedOutput = tableNumber;
  if (Rep_get_table_info(&info) <= 0 || info.rows <= 0) return;
  // Table kinds 2 and 4 are written as text blocks per row, sections 8, 10 and 13 as object
  // descriptions, and the rest as grids.
  if (info.tableKind == 2 || info.tableKind == 4) {
    WritePerOutputTable(sectionId, info);
  } else if (sectionId == 8 || sectionId == 10 || sectionId == 13) {
    objectKind_ = sectionId == 8    ? ObjRandomVariable
                  : sectionId == 10 ? ObjFormula
                                    : ObjDependenceNode;
    char title[256] = {};
    GetDatatypeTitle(objectKind_, title);
    int rows = info.rows;
    // A preview describes only the first object.
    if (PreviewedSection != 0) rows = std::min(rows, 1);
    for (int j = 1; j <= rows; ++j) {
      if (j == 1) {
        WriteLine("", 0);
        WriteLine("Total " + TrimBlanks(title) + "s: " + std::to_string(info.rows), 0);
        WriteLine("", 0);
      }
      WriteObjectDescription(j);
    }
  } else {
    WriteGridTable(sectionId, info);
  }
}

void TReporter::TakeCounts() {
  nVariables_ = Get_TSMObjectsNumber(ObjRandomVariable);
  nFormulas_ = Get_TSMObjectsNumber(ObjFormula);
  nNodes_ = Get_TSMObjectsNumber(ObjDependenceNode);
}

std::string TReporter::RowName(int s, int k) const {
  // Only sections 4, 6, 20 and 22 name rows, by formula k. Model type 3, k < 1 or k past the
  // formulas give an empty name, so the cell is then fetched by row number.
  if (GetHeaderModelType() == 3 || k < 1) return std::string();
  auto formula = [](int n) {
    const auto* f = static_cast<const TUdf*>(Get_TSMObject(n, ObjFormula));
    return f ? ShortText(f->name) : std::string();
  };
  if (s == 4 || s == 22 || s == 6 || s == 20)
    return nFormulas_ > 0 && k <= nFormulas_ ? formula(k) : std::string();
  return std::string();
}

// Input labels I1.. go in order of the variable's index, inputs that are not variables follow in
// list order, and composite dependence nodes are dropped; model type 3 keeps plain list order.
// Output labels O1.. follow. dataRow is the list position plus one, row 1 being the header. With
// inputs [X, Y], where Y is variable 1 and X variable 2, I1 is Y at row 3 and I2 is X at row 2.
std::vector<TReporter::TSampleRow> TReporter::SampleRows() const {
  std::vector<TSampleRow> rows;
  const auto* d = static_cast<const TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, nullptr));
  if (!d) return rows;
  const int nIn = std::clamp<int>(d->inputs.count, 0, MaxSampleListEntries);
  const int nOut = std::clamp<int>(d->outputs.count, 0, MaxSampleListEntries);
  const bool byLists = GetHeaderModelType() == 3;
  // Inputs: a variable's by the variable's place, the others after them.
  std::vector<std::pair<int, int>> inputs;  // (order, list position)
  for (int k = 1; k <= nIn; ++k) {
    const std::string name = ShortText(d->inputs.entries[k - 1].name);
    if (!byLists && IsCompositeNode(Fetch_dep_node(0, name.c_str()))) continue;
    const int variable = byLists ? 0 : Variable_exists(name.c_str());
    // Non-variables get MaxSampleListEntries + k, which sorts them after every variable;
    // stable_sort keeps equal keys in list order.
    inputs.emplace_back(variable > 0 ? variable : MaxSampleListEntries + k, k);
  }
  std::stable_sort(inputs.begin(), inputs.end());
  for (size_t i = 0; i < inputs.size(); ++i)
    rows.push_back({std::string("I").append(std::to_string(i + 1)), inputs[i].second + 1});
  for (int k = 1; k <= nOut; ++k)
    rows.push_back({std::string("O").append(std::to_string(k)), nIn + k + 1});
  return rows;
}

int TReporter::FetchCell(TRepObjectData& d, int s, int selectedOutput, int row, int column,
                         const std::string& name) {
  d = TRepObjectData{};
  d.sectionId = static_cast<uint8_t>(s);
  d.selectedOutput = selectedOutput;
  d.row = name.empty() ? row : 0;
  d.column = column;
  if (!name.empty()) {
    const size_t n = std::min<size_t>(name.size(), 255);
    d.text[0] = static_cast<unsigned char>(n);
    std::memcpy(d.text + 1, name.data(), n);
  }
  return Rep_get_object_data(&d);
}

// Row 1 is the header. Sections 4 and 16 get an extra first column: "Nr.", then row numbers for 4
// or sample labels for 16. Sections 16 and 18 have one row per sample entry. In 18, column c >= 3
// is entry c-3, headed by its label and fetched at its dataRow+1. Cells the engine does not fill
// stay empty.
TReporter::TGrid TReporter::GridCells(int s, const TRepTableInfo& info, int columns) {
  int format = FormatNone, width = 0, precision = 0;
  if (ctx_.sections) format = ctx_.sections->GetNumberFormat(s, width, precision);
  const bool sampled = s == 16 || s == 18;
  const int extra = (s == 4 || s == 16) ? 1 : 0;
  // Sections 16 and 18 name each entry of the sample lists once; the
  // matrix's columns are its rows.
  std::vector<TSampleRow> entries;
  if (sampled) {
    entries = SampleRows();
    // The matrix has at most two leading columns plus one per entry.
    if (s == 18) columns = std::min(columns, 2 + static_cast<int>(entries.size()));
  }
  const int rows = sampled ? 1 + static_cast<int>(entries.size()) : info.rows;
  TGrid grid(static_cast<size_t>(rows));
  for (int r = 1; r <= rows; ++r) {
    auto& row = grid[static_cast<size_t>(r - 1)];
    row.resize(static_cast<size_t>(columns));
    const TSampleRow* entry = sampled && r >= 2 ? &entries[static_cast<size_t>(r - 2)] : nullptr;
    const int dataRow = entry ? entry->dataRow : r;
    const std::string name = !sampled && r >= 2 ? RowName(s, r - 1) : std::string();
    for (int c = 1; c <= columns; ++c) {
      TGridCell& cell = row[static_cast<size_t>(c - 1)];
      if (extra && c == 1) {
        cell.text = r == 1 ? "Nr." : s == 4 ? std::to_string(r - 1) : entry->label;
        continue;
      }
      if (s == 18 && c == 1 && entry) {
        cell.text = entry->label;
        continue;
      }
      int column = c - extra;
      if (s == 18 && c >= 3) {
        const TSampleRow& other = entries[static_cast<size_t>(c - 3)];
        if (r == 1) {
          cell.text = other.label;
          continue;
        }
        column = other.dataRow + 1;
      }
      TRepObjectData d;
      if (FetchCell(d, s, info.selectedOutput, dataRow, column, name) != 1) continue;
      cell.text = FormatCell(d, format, width, precision);
      // Non-text cells are right-aligned when written.
      cell.number = d.cellKind != RepCellText;
    }
  }
  return grid;
}

// In section 18, grid row r and column index r belong to the same entry. The name in column 1 of
// that row decides, through the check lists, whether the entry's row and its column are shown.
void TReporter::FilterMatrix(const TGrid& grid, std::vector<bool>& rowShown,
                             std::vector<bool>& colShown) const {
  if (!ctx_.isSampleChecked) return;
  const int rows = static_cast<int>(grid.size());
  const int columns = static_cast<int>(colShown.size());
  for (int r = 2; r <= rows; ++r) {
    const std::string name = TrimBlanks(grid[static_cast<size_t>(r - 1)][1].text);
    rowShown[static_cast<size_t>(r - 1)] = ctx_.isSampleChecked(name, true);
    if (r < columns) colShown[static_cast<size_t>(r)] = ctx_.isSampleChecked(name, false);
  }
}

// Writes one block of columns: top frame, header row, separator, shown rows and bottom frame. A
// preview stops after two data rows. When pageLines_ is at 59, the frame is closed and the header
// repeated before the next row.
void TReporter::WriteGridBlock(int s, const TGrid& grid, const std::vector<int>& block,
                               const std::vector<int>& widths, const std::vector<bool>& rowShown,
                               bool preview) {
  auto frame = [&](char left, char junction, char right, int reserve) {
    std::string line(1, left);
    for (size_t i = 0; i < block.size(); ++i) {
      if (i) line += junction;
      // A row is a bar and a blank, then each cell followed by a blank and a bar. The first border
      // segment is therefore 2 wider and the others 1 wider, so junctions sit under the bars.
      line +=
          RepeatedChar(kReportHorizontal, widths[static_cast<size_t>(block[i])] + (i == 0 ? 2 : 1));
    }
    WriteFrameLine(line + right, reserve);
  };
  auto row = [&](int r) {
    BeginTableRow();
    std::string line = TableRowStart();
    for (int c : block) {
      const TGridCell& cell = grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
      AddTableCell(widths[static_cast<size_t>(c)], s == 18 && c >= 2 ? 'r' : 'l');
      line +=
          TableCell(cell.text, widths[static_cast<size_t>(c)], cell.number ? 'r' : 'l', s, c + 1);
    }
    EndTableRow(line);
  };
  auto header = [&] {
    frame('\xDA', '\xC2', '\xBF', 5);
    row(0);
    frame('\xC3', '\xC5', '\xB4', 3);
  };
  header();
  int printed = 1;
  for (int r = 1; r < static_cast<int>(grid.size()); ++r) {
    if (!rowShown[static_cast<size_t>(r)]) continue;
    if (preview && printed >= 3) break;
    if (pageLines_ == 59) {
      frame('\xC0', '\xC1', '\xD9', 0);
      header();
    }
    row(r);
    ++printed;
  }
  frame('\xC0', '\xC1', '\xD9', 0);
  EndTable();
  WriteBlank(3);
}

void TReporter::WriteGridTable(int s, const TRepTableInfo& info) {
  const bool preview = PreviewedSection != 0;
  int columns = info.columns + ((s == 4 || s == 16) ? 1 : 0);
  // A preview fetches at most 100 columns.
  if (preview) columns = std::min(columns, 100);
  TGrid grid = GridCells(s, info, columns);
  if (grid.empty()) return;
  columns = static_cast<int>(grid[0].size());
  const int rows = static_cast<int>(grid.size());
  // Section 18: the rows and columns the check lists show.
  std::vector<bool> rowShown(static_cast<size_t>(rows), true);
  std::vector<bool> colShown(static_cast<size_t>(columns), true);
  if (s == 18) FilterMatrix(grid, rowShown, colShown);
  std::vector<int> widths(static_cast<size_t>(columns), 0);
  MeasureInTableFont();
  for (int r = 0; r < rows; ++r) {
    if (!rowShown[static_cast<size_t>(r)]) continue;
    for (int c = 0; c < columns; ++c)
      widths[static_cast<size_t>(c)] =
          std::max(widths[static_cast<size_t>(c)],
                   MeasureText(grid[static_cast<size_t>(r)][static_cast<size_t>(c)].text));
  }
  if (ShortText(info.header).size() > 0) {
    WriteLine(ShortText(info.header), 0);
    WriteLine("", 0);
  }
  // Leading columns repeated at the start of every block: two for sections 4, 16 and 18, otherwise
  // one.
  const int fixed = (s == 4 || s == 16 || s == 18) ? 2 : 1;
  const bool oneBlock =
      (s == 4 || s == 16) && !SplitsWideTables() && !(ctx_.sections && ctx_.sections->LineBreaks);
  std::vector<int> rest;
  for (int c = fixed; c < columns; ++c)
    if (colShown[static_cast<size_t>(c)]) rest.push_back(c);
  if (rest.empty() && columns > fixed) return;  // no column of the matrix is shown
  // Reserve -1 keeps each section 4 row on one unwrapped line.
  rowReserve_ = s == 4 ? -1 : 0;
  SelectStyle(104);
  // The fixed columns begin every block; the others fill it up to the text width.
  size_t next = 0;
  do {
    std::vector<int> block;
    int sum = 0;
    for (int c = 0; c < fixed && c < columns; ++c) {
      block.push_back(c);
      sum += widths[static_cast<size_t>(c)] + CellPadding();
    }
    bool took = false;
    while (next < rest.size()) {
      const int w = widths[static_cast<size_t>(rest[next])];
      // A writer that splits wide tables keeps whole cells within the width.
      const int needed = SplitsWideTables() ? w + CellPadding() : w;
      // A block always takes at least one further column, so a column wider than textWidth_ is
      // still written.
      if (!oneBlock && took && sum + needed > textWidth_) break;
      block.push_back(rest[next++]);
      sum += w + CellPadding();
      took = true;
    }
    WriteGridBlock(s, grid, block, widths, rowShown, preview);
  } while (next < rest.size() && !preview);
  rowReserve_ = 0;
}

// Writes one paragraph per row from 2: a title from the header, the variable number and the first
// cell. Section 6 then lists quantiles 5%..95% from columns 2..20. Other sections write columns 2
// and 3, then up to 33 lines of three pairs from columns 4 to 102, each value after its row 1
// header cell. A preview stops at 7 columns and 3 rows.
void TReporter::WritePerOutputTable(int s, const TRepTableInfo& info) {
  int format = FormatNone, width = 0, precision = 0;
  if (ctx_.sections) format = ctx_.sections->GetNumberFormat(s, width, precision);
  const bool preview = PreviewedSection != 0;
  const int maxColumn = preview ? 7 : info.columns;
  std::string name;
  auto cell = [&](int r, int c) {
    if (c > maxColumn) return std::string();
    TRepObjectData d;
    // Data rows are fetched by the row's formula name when it has one, and row 1 by number.
    return FetchCell(d, s, 0, r, c, r >= 2 ? name : std::string()) == 1
               ? FormatCell(d, format, width, precision)
               : std::string();
  };
  int rows = info.rows;
  if (preview) rows = std::min(rows, 3);
  for (int j = 2; j <= rows; ++j) {
    name = RowName(s, j - 1);
    const std::string title = ShortText(info.header) + "for " + "Variable " +
                              std::to_string(j - 1) + ": " + TrimBlanks(cell(j, 1));
    WriteLine("", 0);
    SelectStyle(103);
    WriteLine(title, 0);
    ReleaseStyle();
    WriteLine("", 0);
    if (s == 6) {
      WriteLine(" Quantile      Value", 0);
      for (int c = 2; c <= std::min(20, maxColumn); ++c)
        WriteLine(
            "  " + AlignText(std::to_string(5 * (c - 1)), 2, 'r') + "% " + ":     " + cell(j, c),
            0);
    } else {
      WriteLine(cell(1, 2) + cell(j, 2), 0);
      WriteLine(cell(1, 3) + cell(j, 3), 0);
      WriteLine("", 0);
      for (int k = 1; k <= 33; ++k) {
        std::string line;
        for (int p : {k, k + 33, k + 66})
          if (p + 3 <= maxColumn) line += cell(1, p + 3) + cell(j, p + 3) + "  ";
        // A full report writes all 33 lines, empty or not; a preview drops the empty ones.
        if (!preview || !line.empty()) WriteLine(line, 0);
      }
    }
  }
}

// Works on a copy, because each operation writes its texts and values into it. The operations run
// in order: the distribution title, the column titles, then per column its labels and values.
// Values default to fixed 8.3, else use the section's format. Types 11, 12, 14 and 15 show one
// text in row 1 only. Missing values stay empty.
std::vector<TReporter::TParameterColumn> TReporter::ParameterTable(
    const TExtendedRandomVariable& rv, std::string& typeTitle) {
  int format = FormatNone, width = 0, precision = 0;
  if (ctx_.sections) format = ctx_.sections->GetNumberFormat(currentSection_, width, precision);
  TExtendedRandomVariable copy = rv;
  std::vector<TParameterColumn> columns;
  const int titles = Process_extended_random_variable(&copy, DistributionTitleOp);
  typeTitle = ShortText(copy.text[0]);
  if (titles < 1) return columns;
  const int count = Process_extended_random_variable(&copy, RepresentationTitlesOp);
  for (int i = 1; i <= count && i <= TextLines; ++i)
    columns.push_back({ShortText(copy.text[i - 1]), {}, {}});
  const int type = rv.distribution.distType;
  const bool byFile = type == 11 || type == 12 || type == 14 || type == 15;
  for (int i = 1; i <= static_cast<int>(columns.size()); ++i) {
    TParameterColumn& col = columns[static_cast<size_t>(i - 1)];
    // The column number is copied raw into the start of representation before its labels are asked
    // for.
    std::memcpy(&copy.representation, &i, sizeof i);
    const int labels = Process_extended_random_variable(&copy, ValueLabelsOp);
    for (int r = 1; r <= labels && r <= TextLines; ++r)
      col.labels.push_back(MarkReportSymbols(ShortText(copy.text[r - 1])));
    const int values = Process_extended_random_variable(&copy, DistributionValueTextsOp);
    for (int r = 1; r <= static_cast<int>(col.labels.size()); ++r) {
      std::optional<std::string> v;
      if (byFile) {
        if (r == 1) v = ShortText(copy.text[0]);
      } else if (r <= values && r <= ValueSlots) {
        double x;
        std::memcpy(&x, &copy.values[r - 1], sizeof x);
        if (!IsMissingValue(x))
          v = format < 0 ? FormatNumberAs(x, 1, 8, 3) : FormatNumberAs(x, format, width, precision);
      }
      col.values.push_back(v);
    }
  }
  return columns;
}

void TReporter::WriteObjectDescription(int n) {
  if (objectKind_ == ObjRandomVariable) {
    auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(n, ObjRandomVariable));
    if (!rv) return;
    char title[256] = {};
    GetDatatypeTitle(ObjRandomVariable, title);
    WriteLine((TrimBlanks(title) + " name: ").substr(0, 39) + ShortText(rv->distribution.name) +
                  "     index: " + std::to_string(n),
              0);
    const std::string description = ShortText(rv->description);
    if (!TrimBlanks(description).empty())
      WriteLine(("Description: " + description).substr(0, 113), 0);
    std::string typeTitle;
    const auto columns = ParameterTable(*rv, typeTitle);
    WriteLine(TrimRight("Distribution type: " + typeTitle), 0);
    if (columns.empty()) return;
    // Columns are placed at multiples of the first title's width, at least 1.
    const int w = std::max<int>(1, static_cast<int>(columns[0].title.size()));
    // Writes rows 0 (titles) to 20. A row where the first column has a label but no value is
    // skipped. Empty rows are dropped, except row 20.
    for (int r = 0; r <= 20; ++r) {
      std::string line;
      bool suppressed = false;
      for (size_t i = 0; i < columns.size(); ++i) {
        const TParameterColumn& col = columns[i];
        if (r == 0) {
          line += col.title;
        } else if (static_cast<size_t>(r) <= col.labels.size()) {
          const auto& v = col.values[static_cast<size_t>(r - 1)];
          if (!v) {
            if (i == 0) suppressed = true;
          } else {
            line += " " + col.labels[static_cast<size_t>(r - 1)] + " = " + *v;
          }
        }
        const int edge = static_cast<int>(i + 1) * w;
        if (static_cast<int>(line.size()) < edge)
          line += RepeatedChar(' ', edge - static_cast<int>(line.size()));
      }
      line = TrimRight(line);
      if (!suppressed && (!line.empty() || r == 20)) WriteLine(line, 0);
    }
  } else if (objectKind_ == ObjFormula) {
    auto* f = static_cast<TUdf*>(Get_TSMObject(n, ObjFormula));
    if (!f) return;
    // With ten or more formulas, numbers 1-9 get a leading blank and descriptions are indented by
    // it too.
    const std::string lead = GetNumberOfFormulas() > 9 ? " " : "";
    WriteLine((n < 10 ? lead : "") + std::to_string(n) + ". " + ShortText(f->name) + ": " +
                  ShortText(f->text),
              0);
    const std::string description = ShortText(f->description);
    if (!TrimBlanks(description).empty()) WriteLine(lead + "     Description: " + description, 0);
    WriteLine("", 0);
  } else if (objectKind_ == ObjDependenceNode) {
    // Every dependence structure is drawn once, on the first row.
    if (n == 1 && nNodes_ > 0) WriteDependenceStructures();
  }
}

std::string MarkReportSymbols(std::string text) {
  // kReportBeta is turned into a UTF-8 beta by ReportLineToUtf8.
  std::replace(text.begin(), text.end(), '\xE1', kReportBeta);
  return text;
}

// Marked bytes are counted by ReportTextWidth per UTF-8 character and converted by MixedTextToUtf8
// instead of Cp437ToUtf8.
std::string MarkFileName(std::string_view bytes) {
  std::string out(1, kReportFileName);
  out += bytes;
  out += kReportFileName;
  return out;
}

std::string MarkSummaryFileName(const std::string& text) {
  // The engine's summary names the model by its file name.
  constexpr std::string_view kLead = "Input model file name: ";
  if (!text.starts_with(kLead)) return text;
  return std::string(kLead) + MarkFileName(std::string_view(text).substr(kLead.size()));
}

// Markers count zero, and inside a name continuation bytes (10xxxxxx) count zero, so a two-byte
// character between markers has width 1.
int ReportTextWidth(std::string_view line) {
  int width = 0;
  bool name = false;
  for (const char ch : line) {
    if (ch == kReportFileName) {
      name = !name;
    } else if (!name || (static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
      ++width;
    }
  }
  return width;
}

std::string ReportLineToUtf8(std::string_view line) {
  std::string out;
  bool name = false;
  // Inside a name only the file-name marker ends a part. The loop runs while from equals the size,
  // so the last part is always converted; from then passes the end.
  for (std::size_t from = 0; from <= line.size();) {
    const std::size_t mark = std::min(
        line.find_first_of(name ? std::string_view("\x03") : std::string_view("\x02\x03"), from),
        line.size());
    const std::string_view part = line.substr(from, mark - from);
    out += name ? MixedTextToUtf8(part) : Cp437ToUtf8(part);
    if (mark < line.size() && line[mark] == kReportBeta) out += "\xCE\xB2";  // UTF-8 beta
    if (mark < line.size() && line[mark] == kReportFileName) name = !name;
    from = mark + 1;
  }
  return out;
}

void TReporter::Flush() {
  std::vector<std::string> utf8;
  utf8.reserve(lines_.size());
  // Lines are converted only here, so lines_ stays in code page 437 while pages and widths are
  // counted.
  for (const std::string& line : lines_) utf8.push_back(ReportLineToUtf8(line));
  target_.AppendLines(utf8);
  lines_.clear();
}

// Drops the folders and the last extension, so "d/case.v1.tsm" gives "case.v1".
std::string TReporter::ModelFileBaseName() const {
  const std::string& file = ctx_.modelFileName;
  const size_t slash = file.find_last_of("/\\");
  std::string base = file.substr(slash == std::string::npos ? 0 : slash + 1);
  if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  return base;
}

std::string TReporter::ModelBaseName() const {
  const std::string base = ModelFileBaseName();
  return base.empty() ? base : MarkFileName(base);
}

// Resets the page state and writes the title block. A full report then adds CONTENTS and the
// contents pass. The body pass follows, and a full report ends with END. TakeCounts runs first,
// because row names, matrices and pictures use the counts.
void TReporter::WriteCommonPart() {
  TakeCounts();
  totalLines_ = pageLines_ = page_ = 0;
  firstLine_ = true;
  // The report's lines are code page 437; the file name is the user's UTF-8.
  const std::string file = ctx_.modelFileName.empty() ? "" : MarkFileName(ctx_.modelFileName);
  char version[16];
  std::snprintf(version, sizeof version, "%3.1f", GetVelnarVersion());
  titleLine_ = std::string("Tesmira v") + version + " Report: " + ModelBaseName();
  const TTsmFileHeader* header = CurrentFileHeader();
  WriteRule();
  WriteLine("Model File: " + file, 0);
  WriteLine(
      ("Model Type: " + (header ? ShortText(header->modelTypeName) : std::string())).substr(0, 44),
      0);
  // An output file's description names its model by the file's own letters.
  const std::string description = header ? ShortText(header->description) : std::string();
  WriteLine("Case Description: " + (description.empty() ? description : MarkFileName(description)),
            0);
  std::tm now{};
  // ctx_.clock, when set, supplies the time in place of the local clock.
  if (ctx_.clock) {
    now = ctx_.clock();
  } else {
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &now);
  }
  WriteLine("Current Date and Time: " + ReportDateTime(now), 0);
  WriteRule();
  const bool full = PreviewedSection == 0;
  if (full) {
    WriteBlank(2);
    WriteHeading("CONTENTS", ContentsHeadingLevel());
    WriteContents();
  }
  int counter = 0;
  WalkSection(1, 0, true, counter, 2, 1);
  if (full) WriteHeading("END", ContentsHeadingLevel());
}

void TReporter::Generate() {
  // A report pane is hidden while the lines are written, then shown with the caret at the start.
  if (ctx_.targetIsReportPanel) target_.SetVisible(false);
  WriteCommonPart();
  Flush();
  target_.SetVisible(true);
  target_.SetCaret(0);
}

void TDOSReporter::Generate() {
  // Sets the block width to 73 and sets the contents cursor to -1 so the contents pass records its
  // first line. The target is cleared before writing.
  textWidth_ = 73;
  contentsCursor_ = -1;
  target_.Clear();
  TReporter::Generate();
}

}  // namespace tesmira::wb
