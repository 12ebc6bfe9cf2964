/*
 * Keeps a window-less grid's state: per-column cell texts and tags, merged header cells built from
 * "|"-split titles, and layout metrics that map row and column indices to screen pixels and back.
 * Structural setters change the data, then BuildHeader or Recalculate refreshes sizes, scroll
 * ranges and bars through the host, and then they ask the host to repaint. Cell writes and
 * selection changes repaint only the affected pixels. Between BeginUpdate and EndUpdate, updating_
 * suppresses most repaints, and EndUpdate rebuilds and repaints once. The caret flag is file-wide,
 * so every grid instance shares it.
 */
#include "nice_grid_core.h"

#include <algorithm>

namespace tesvane {

namespace {

// One flag for all grids. HideEditor clears it and repaints the current cell so the caret
// disappears.
bool caretShown = false;

// Splits at every '|' and keeps empty pieces, so "A||B" gives "A", "" and "B". A title without a
// bar gives one piece, so the result is never empty, which lines.back() in BuildNiceHeader relies
// on.
std::vector<std::string> SplitTitle(const std::string& title) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t bar = title.find('|', start);
    if (bar == std::string::npos) {
      lines.push_back(title.substr(start));
      return lines;
    }
    lines.push_back(title.substr(start, bar - start));
    start = bar + 1;
  }
}

}  // namespace

// Walks visible columns left to right and, for each header level, either extends an open record or
// starts a new one. Example with two levels and titles "Year|Q1" and "Year|Q2": column 0 adds
// "Year" {0,0,0,0} and "Q1" {0,1,0,1}. Column 1 widens "Year" to Right 1 and adds "Q2" {1,1,1,1}.
std::vector<THeaderInfo> BuildNiceHeader(const std::vector<const TNiceColumnData*>& columns,
                                         int headerLine) {
  std::vector<THeaderInfo> header;
  if (headerLine <= 0) return header;
  // Per level the index of the record that a next equal text extends; -1
  // matches no text.
  std::vector<int> open(headerLine, -1);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
    // A hidden column closes every open record, so equal texts on both sides of it are not merged.
    if (!columns[c]->Visible) {
      std::fill(open.begin(), open.end(), -1);
      continue;
    }
    std::vector<std::string> lines = SplitTitle(columns[c]->Title);
    while (static_cast<int>(lines.size()) < headerLine) lines.push_back(lines.back());
    int parent = -1;
    for (int level = 0; level < headerLine; ++level) {
      const std::string& text = lines[level];
      // Vertical merge: the same text as the record used one level up stretches that record down.
      // parent stays unchanged, so further repeats keep stretching it.
      if (parent >= 0 && header[parent].Str == text) {
        TNiceRect& rc = header[parent].Rc;
        // Bottom never passes the last header level.
        rc.Bottom = std::min(std::max(rc.Bottom, level), headerLine - 1);
        continue;
      }
      // Horizontal merge: only the text of the record last opened at this level is compared.
      if (open[level] >= 0 && header[open[level]].Str == text) {
        ++header[open[level]].Rc.Right;
      } else {
        header.push_back({text, {c, level, c, level}});
        open[level] = static_cast<int>(header.size()) - 1;
      }
      parent = open[level];
    }
  }
  return header;
}

// Only a reference to the host is kept, so the host must outlive the core.
TNiceGridCore::TNiceGridCore(TNiceGridHost& host) : host_(host) {}

bool TNiceGridCore::CaretShown() { return caretShown; }
void TNiceGridCore::HideCaret() { caretShown = false; }
void TNiceGridCore::ShowCaret() { caretShown = true; }

// The cell repaint happens only when the caret was shown. The host's editor is asked to hide in
// every case.
void TNiceGridCore::HideEditor() {
  if (caretShown) {
    caretShown = false;
    if (col_ >= 0 && row_ >= 0) InvalidateCell(col_, row_);
  }
  host_.HideEditor();
}

// ---------------------------------------------------------------- columns

void TNiceGridCore::SetColCount(int n) {
  // A negative count is treated as zero.
  n = std::max(n, 0);
  if (n == ColCount()) return;
  while (ColCount() > n) columns_.pop_back();
  while (ColCount() < n) {
    auto column = host_.NewColumn();
    column->Width = defColWidth_;
    columns_.push_back(std::move(column));
  }
  // Scrolling returns to the top-left. BuildHeader also recalculates the layout before the current
  // cell is clamped and the selection collapses to it; an empty grid leaves all of them at -1.
  horzOffset_ = vertOffset_ = 0;
  BuildHeader();
  ClampCurrent();
  anchorCol_ = col_;
  anchorRow_ = row_;
  SetSelectArea({col_, row_, col_, row_});
  host_.InvalidateAll();
  ReportChange();
}

void TNiceGridCore::SetRowCount(int n) {
  n = std::max(n, 0);
  if (n == rowCount_) return;
  rowCount_ = n;
  ClampCurrent();
  anchorCol_ = col_;
  anchorRow_ = row_;
  // With RowSelect the selection spans every column of the current row.
  if (RowSelect)
    SetSelectArea({0, row_, ColCount() - 1, row_});
  else
    SetSelectArea({col_, row_, col_, row_});
  Recalculate();
  host_.InvalidateAll();
  ReportChange();
}

// The returned reference stays valid while the column remains in columns_.
TNiceColumnData& TNiceGridCore::AddColumn() {
  auto column = host_.NewColumn();
  column->Width = defColWidth_;
  columns_.push_back(std::move(column));
  ColumnsChanged();
  return *columns_.back();
}

void TNiceGridCore::SetColumnTitle(int i, const std::string& title) {
  // Column uses at(), so a bad index throws std::out_of_range. An unchanged title returns before
  // any rebuild or repaint.
  if (Column(i).Title == title) return;
  Column(i).Title = title;
  ColumnsChanged();
}

void TNiceGridCore::SetColumnWidth(int i, int width) {
  if (Column(i).Width == width) return;
  Column(i).Width = width;
  ColumnsChanged();
}

void TNiceGridCore::SetColumnVisible(int i, bool visible) {
  if (Column(i).Visible == visible) return;
  Column(i).Visible = visible;
  // The toggled column is protected from shrinking in the next fit pass of RecalculateOnce, which
  // resets forcedColumn_ to -1.
  forcedColumn_ = i;
  ColumnsChanged();
}

void TNiceGridCore::ColumnLookChanged(int i) {
  if (i < 0 || i >= ColCount()) return;
  // x is the column's screen left edge. The 3-pixel margins take in the border lines, and the full
  // client height covers header, cells and footer. A hidden column repaints only that margin.
  int x = GetColCoord(i) + fixedWidth_ - horzOffset_;
  int w = Column(i).Visible ? Column(i).Width : 0;
  host_.Invalidate({x - 3, 0, x + w + 3, host_.ClientHeight()});
}

void TNiceGridCore::ColumnsChanged() {
  BuildHeader();
  host_.InvalidateAll();
}

// ---------------------------------------------------------------- cells

bool TNiceGridCore::InGrid(int col, int row) const {
  return col >= 0 && col < ColCount() && row >= 0 && row < rowCount_;
}

void TNiceGridCore::CheckIndex(int col, int row) const {
  // Throws ENiceGridError with kCellIndexOutOfBound.
  if (!InGrid(col, row)) throw ENiceGridError(kCellIndexOutOfBound);
}

// Only grows: for row 4 with two stored strings, Strings becomes 5 long and Objects at least 5.
// Afterwards both index row safely.
void TNiceGridCore::Pad(TNiceColumnData& column, int row) const {
  size_t need = static_cast<size_t>(row) + 1;
  if (column.Strings.size() < need) column.Strings.resize(need);
  if (column.Objects.size() < column.Strings.size()) column.Objects.resize(column.Strings.size());
}

std::string TNiceGridCore::Cell(int col, int row) const {
  CheckIndex(col, row);
  return SafeGetCell(col, row);
}

// Never throws. Rows past the stored strings read as empty, and rows are not checked against
// RowCount.
std::string TNiceGridCore::SafeGetCell(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0) return {};
  const auto& strings = columns_[col]->Strings;
  return static_cast<size_t>(row) < strings.size() ? strings[row] : std::string();
}

void TNiceGridCore::SetCell(int col, int row, const std::string& text) {
  // An empty grid ignores the write instead of throwing. No events are fired and ReadOnly is not
  // checked.
  if (ColCount() == 0 || rowCount_ == 0) return;
  CheckIndex(col, row);
  StoreCell(col, row, text, false);
}

int TNiceGridCore::Object(int col, int row) const {
  CheckIndex(col, row);
  const auto& objects = columns_[col]->Objects;
  // Tag 0 when the row is beyond either vector.
  return static_cast<size_t>(row) < objects.size() &&
                 static_cast<size_t>(row) < columns_[col]->Strings.size()
             ? objects[row]
             : 0;
}

void TNiceGridCore::SetObject(int col, int row, int tag) {
  CheckIndex(col, row);
  Pad(*columns_[col], row);
  columns_[col]->Objects[row] = tag;
}

void TNiceGridCore::WriteCellWithEvents(int col, int row, const std::string& text) {
  if (ColCount() == 0 || rowCount_ == 0) return;
  CheckIndex(col, row);
  // A ReadOnly column drops the write silently. The grid-wide ReadOnly flag is not consulted here.
  if (columns_[col]->ReadOnly) return;
  StoreCell(col, row, text, true);
}

void TNiceGridCore::StoreCell(int col, int row, const std::string& text, bool events) {
  TNiceColumnData& column = *columns_[col];
  Pad(column, row);
  // Unchanged text returns before any event fires.
  if (column.Strings[row] == text) return;
  std::string str = text;
  if (events) {
    bool canChange = true;
    // OnCellChanging can veto. OnCellChange can rewrite str, and the rewritten text is what gets
    // stored.
    if (OnCellChanging) OnCellChanging(col, row, canChange);
    if (!canChange) return;
    if (OnCellChange) OnCellChange(col, row, str);
  }
  column.Strings[row] = str;
  if (!updating_) InvalidateCell(col, row);
}

void TNiceGridCore::BeginUpdate() {
  // A single flag, not a counter: the first EndUpdate ends every nested BeginUpdate.
  updating_ = true;
  HideEditor();
}

void TNiceGridCore::EndUpdate() {
  updating_ = false;
  // Rebuilds the header and layout that changes made while updating, then repaints once.
  BuildHeader();
  host_.InvalidateAll();
}

void TNiceGridCore::SetColWidth(int i, int width) {
  // Ignored while widths are automatic, because RecalculateOnce would overwrite them.
  if (autoColWidth_) return;
  SetColumnWidth(i, width);
}

// RowCount stays the same. The emptied rows read back as "" through SafeGetCell and 0 through
// Object.
void TNiceGridCore::Clear() {
  for (auto& column : columns_) {
    column->Strings.clear();
    column->Objects.clear();
  }
  InvalidateCellArea();
}

int TNiceGridCore::AddRow() {
  HideEditor();
  for (auto& column : columns_) {
    // The vectors can already reach this index, because DeleteRow keeps their length. So the slot
    // is cleared explicitly instead of relying on Pad's new blanks.
    Pad(*column, rowCount_);
    column->Strings[rowCount_].clear();
    column->Objects[rowCount_] = 0;
  }
  ++rowCount_;
  Recalculate();
  if (!updating_) host_.InvalidateAll();
  return rowCount_ - 1;
}

void TNiceGridCore::InsertRow(int row) {
  HideEditor();
  // Only inserts before an existing row. Appending goes through AddRow.
  if (row < 0 || row >= rowCount_) return;
  for (auto& column : columns_) {
    // Padding to row - 1 makes Strings at least row long, so begin() + row is a valid insert
    // position.
    if (row > 0) Pad(*column, row - 1);
    column->Strings.insert(column->Strings.begin() + row, std::string());
    // Objects are padded only as far as the insert needs, so they may stay shorter than Strings.
    if (column->Objects.size() < static_cast<size_t>(row)) column->Objects.resize(row);
    column->Objects.insert(column->Objects.begin() + row, 0);
  }
  ++rowCount_;
  Recalculate();
  if (!updating_) host_.InvalidateAll();
}

void TNiceGridCore::DeleteRow(int row) {
  HideEditor();
  if (row < 0 || row >= rowCount_) return;
  for (auto& column : columns_) {
    auto& strings = column->Strings;
    // A column whose stored strings don't reach the row has nothing to shift.
    if (strings.size() <= static_cast<size_t>(row)) continue;
    // Makes Objects at least as long as Strings, so both shifts can use strings.size() as their
    // bound.
    Pad(*column, static_cast<int>(strings.size()) - 1);
    // Shifts the later rows up and blanks the last slot, keeping the length: {a, b, c} minus row 1
    // gives {a, c, ""}.
    std::move(strings.begin() + row + 1, strings.end(), strings.begin() + row);
    strings.back().clear();
    auto& objects = column->Objects;
    std::move(objects.begin() + row + 1, objects.begin() + strings.size(), objects.begin() + row);
    objects[strings.size() - 1] = 0;
  }
  // Deleting the last row moves the current row up. With a single row it becomes -1.
  if (row_ == rowCount_ - 1) --row_;
  --rowCount_;
  Recalculate();
  if (!updating_) host_.InvalidateAll();
}

void TNiceGridCore::SelectRow(int row) {
  // The row is not checked against RowCount.
  if (row == row_) return;
  HideEditor();
  row_ = row;
  anchorRow_ = row;
  anchorCol_ = col_;
  typing_.clear();
  SetSelectArea({0, row, ColCount() - 1, row});
  // Repaints everything below the header band.
  if (!updating_) host_.Invalidate({0, fixedHeight_, host_.ClientWidth(), host_.ClientHeight()});
  ReportChange();
}

void TNiceGridCore::SetSelectArea(const TNiceRect& area, bool force) {
  // force repaints even when the area is unchanged.
  if (area == selectArea_ && !force) return;
  HideEditor();
  TNiceRect old = selectArea_;
  selectArea_ = area;
  if (updating_) return;
  if (ColCount() == 0 || rowCount_ == 0) {
    host_.InvalidateAll();
    return;
  }
  // Repaints the union of the old and new blocks with a 3-pixel margin, so both the old and the
  // new selection frames are redrawn.
  TNiceRect a = BlockScreenRect(old), b = BlockScreenRect(area);
  host_.Invalidate({std::min(a.Left, b.Left) - 3, std::min(a.Top, b.Top) - 3,
                    std::max(a.Right, b.Right) + 3, std::max(a.Bottom, b.Bottom) + 3});
  // The gutter pointer marks the selected row, so the gutter strip is repainted too.
  if (gutterKind_ == gkPointer) InvalidateGutter();
}

void TNiceGridCore::ClampCurrent() {
  if (ColCount() == 0 || rowCount_ == 0) {
    col_ = row_ = -1;
    return;
  }
  col_ = std::clamp(col_, 0, ColCount() - 1);
  row_ = std::clamp(row_, 0, rowCount_ - 1);
}

void TNiceGridCore::ReportChange() {
  if (OnColRowChanged) OnColRowChanged(col_, row_);
}

// ---------------------------------------------------------------- properties

void TNiceGridCore::SetDefRowHeight(int v) {
  // At least 1, because row math divides by this height (VisibleRows, RowAtY, CellAt and the
  // maxVert_ rounding).
  v = std::max(v, 1);
  if (v == defRowHeight_) return;
  defRowHeight_ = v;
  // Line step is one row, page step five rows.
  host_.SetScrollSteps(v, 5 * v);
  Recalculate();
  host_.InvalidateAll();
}

void TNiceGridCore::SetHeaderLine(int v) {
  // 0 means no header band; BuildNiceHeader then returns no cells.
  v = std::max(v, 0);
  if (v == headerLine_) return;
  headerLine_ = v;
  BuildHeader();
  host_.InvalidateAll();
}

void TNiceGridCore::SetGutterKind(TGutterKind v) {
  if (v == gutterKind_) return;
  // Between two visible kinds the gutter width stays the same, so only its strip is redrawn.
  // Switching to or from gkNone moves every column, so everything is repainted.
  bool stripOnly = v != gkNone && gutterKind_ != gkNone;
  gutterKind_ = v;
  Recalculate();
  if (stripOnly)
    InvalidateGutter();
  else
    host_.InvalidateAll();
}

void TNiceGridCore::SetGutterWidth(int v) {
  if (v == gutterWidth_) return;
  gutterWidth_ = v;
  Recalculate();
  host_.InvalidateAll();
}

void TNiceGridCore::SetGutterStrings(const std::vector<std::string>& v) {
  gutterStrings_ = v;
  GutterStringsChanged();
}

void TNiceGridCore::GutterStringsChanged() {
  if (gutterKind_ == gkString) InvalidateGutter();
}

std::string TNiceGridCore::GutterCaption(int row) const {
  switch (gutterKind_) {
    // Numbers are 1-based: row 0 shows "1".
    case gkNumber: return std::to_string(row + 1);
    case gkString:
      // Rows past the list get an empty caption. gkNone, gkBlank and gkPointer always get one.
      return row >= 0 && static_cast<size_t>(row) < gutterStrings_.size() ? gutterStrings_[row]
                                                                          : std::string();
    default: return {};
  }
}

void TNiceGridCore::SetFitToWidth(bool v) {
  if (v == fitToWidth_) return;
  fitToWidth_ = v;
  // Filling the width may remove horizontal scrolling, so the offset starts again from 0.
  horzOffset_ = 0;
  Recalculate();
  host_.InvalidateAll();
}

void TNiceGridCore::SetAutoColWidth(bool v) {
  if (v == autoColWidth_) return;
  autoColWidth_ = v;
  Recalculate();
  host_.InvalidateAll();
}

void TNiceGridCore::SetShowFooter(bool v) {
  if (v == showFooter_) return;
  showFooter_ = v;
  Recalculate();
  host_.InvalidateAll();
}

void TNiceGridCore::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  host_.InvalidateAll();
}

// ---------------------------------------------------------------- layout

void TNiceGridCore::BuildHeader() {
  // These raw pointers are only used for the duration of the BuildNiceHeader call.
  std::vector<const TNiceColumnData*> columns;
  columns.reserve(columns_.size());
  for (const auto& c : columns_) columns.push_back(c.get());
  header_ = BuildNiceHeader(columns, headerLine_);
  Recalculate();
}

void TNiceGridCore::Recalculate() {
  // The host may change the layout while it runs (a scroll bar shown resizes
  // the client, which may widen the gutter); the layout is then computed
  // again with the new values, a few times at most.
  if (inRecalculate_) {
    // A nested call made from inside a host callback only asks for another pass of the running
    // loop.
    recalculateAgain_ = true;
    return;
  }
  inRecalculate_ = true;
  // Clears inRecalculate_ on every exit, including when a pass throws.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inRecalculate_};
  // At most three passes. A request still pending after the third is not honoured.
  for (int pass = 0; pass < 3; ++pass) {
    recalculateAgain_ = false;
    RecalculateOnce();
    if (!recalculateAgain_) break;
  }
}

void TNiceGridCore::RecalculateOnce() {
  bool anyVisible =
      std::any_of(columns_.begin(), columns_.end(), [](const auto& c) { return c->Visible; });
  // Without a visible column, everything is zeroed and both bars are hidden.
  if (!anyVisible) {
    fixedWidth_ = fixedHeight_ = bodyWidth_ = bodyHeight_ = 0;
    actualWidth_ = actualHeight_ = footerTop_ = 0;
    horzOffset_ = vertOffset_ = maxHorz_ = maxVert_ = 0;
    cellBox_ = {};
    horzBar_ = vertBar_ = false;
    host_.ShowHideScrollBar(false, false);
    return;
  }
  // Width is the widest stored text plus 7, with a minimum of 20 and of defColWidth_. Strings past
  // RowCount count too; titles are not measured.
  if (autoColWidth_) {
    for (auto& column : columns_) {
      int w = 0;
      for (const auto& s : column->Strings) w = std::max(w, host_.TextWidth(s));
      column->Width = std::max({w + 7, 20, defColWidth_});
    }
  }
  const int h = defRowHeight_;
  const int footer = showFooter_ ? h : 0;
  fixedWidth_ = gutterKind_ == gkNone ? 0 : gutterWidth_;
  // Every row shares one height. With h 18, two header levels and 10 rows, fixedHeight_ is 36 and
  // bodyHeight_ is 180.
  fixedHeight_ = headerLine_ * h;
  bodyHeight_ = rowCount_ * h;
  bodyWidth_ = 0;
  for (const auto& c : columns_)
    if (c->Visible) bodyWidth_ += c->Width;

  int clientW = host_.ClientWidth(), clientH = host_.ClientHeight();
  const int availW = clientW - fixedWidth_;
  const int availH = clientH - fixedHeight_ - footer;

  // One pixel per resizable column and pass, from the left, so the leftmost
  // columns take the remainder.
  auto fit = [this](int availW) {
    // Example: availW 203 and two resizable 100-pixel columns. The first pass adds one pixel to
    // each (202), the second adds one to the first (203).
    while (bodyWidth_ < availW) {
      bool added = false;
      for (auto& c : columns_) {
        if (bodyWidth_ >= availW) break;
        if (c->Visible && c->CanResize) {
          ++c->Width;
          ++bodyWidth_;
          added = true;
        }
      }
      if (!added) break;
    }
    // Shrinking skips forcedColumn_ and stops each column at zero width. It gives up when no
    // column can give a pixel.
    while (bodyWidth_ > availW) {
      bool taken = false;
      for (int i = 0; i < ColCount(); ++i) {
        if (bodyWidth_ <= availW) break;
        TNiceColumnData& c = *columns_[i];
        if (c.Visible && c.CanResize && i != forcedColumn_ && c.Width > 0) {
          --c.Width;
          --bodyWidth_;
          taken = true;
        }
      }
      if (!taken) break;
    }
  };
  if (fitToWidth_) fit(availW);
  // The protection of a just-toggled column lasts only this pass.
  forcedColumn_ = -1;

  // Content that fits scrolls back to its start.
  if (bodyWidth_ < availW) horzOffset_ = 0;
  if (bodyHeight_ < availH) vertOffset_ = 0;
  horzBar_ = availW < bodyWidth_;
  // The footer counts against the height available for rows.
  vertBar_ = availH < bodyHeight_;
  host_.ShowHideScrollBar(horzBar_, vertBar_);
  // A scroll bar shown or hidden changes the width the columns fill; they
  // fill the new one, so that none reaches under the gutter or past the
  // edge when the grid is scrolled.
  if (fitToWidth_ && host_.ClientWidth() != clientW) {
    fit(host_.ClientWidth() - fixedWidth_);
    horzBar_ = host_.ClientWidth() - fixedWidth_ < bodyWidth_;
    host_.ShowHideScrollBar(horzBar_, vertBar_);
  }
  // Reads the client size again, because the scroll bars just shown or hidden may have changed it.
  clientW = host_.ClientWidth();
  clientH = host_.ClientHeight();

  maxHorz_ = std::max(0, bodyWidth_ + fixedWidth_ - clientW);
  maxVert_ = std::max(0, bodyHeight_ + fixedHeight_ - clientH + footer);
  // Rounded up to whole rows, so row-aligned offsets can still reach the last row: with h 18 a raw
  // 40 becomes 54.
  maxVert_ = (maxVert_ + h - 1) / h * h;
  if (showFooter_)
    footerTop_ = vertBar_ ? (clientH / h - 1) * h - 1 : (headerLine_ + rowCount_) * h - 1;
  else
    footerTop_ = 0;

  // Offsets are clamped into the new ranges and the bars are given both the range and the
  // position.
  horzOffset_ = std::clamp(horzOffset_, 0, maxHorz_);
  vertOffset_ = std::clamp(vertOffset_, 0, maxVert_);
  host_.SetScrollBar(false, maxHorz_, horzOffset_);
  host_.SetScrollBar(true, maxVert_, vertOffset_);

  // The painted extent, never larger than the client.
  actualWidth_ = std::min(clientW, bodyWidth_ + fixedWidth_);
  actualHeight_ = std::min(clientH, bodyHeight_ + fixedHeight_ + footer);
  // Screen area of the cells; its bottom stops at the footer when the footer is shown.
  cellBox_ = {fixedWidth_, fixedHeight_, clientW, showFooter_ ? footerTop_ : clientH};
}

int TNiceGridCore::GetColCoord(int col) const {
  int x = 0;
  // Hidden columns add no width. A col past the end yields the total width.
  for (int i = 0; i < col && i < ColCount(); ++i)
    if (columns_[i]->Visible) x += columns_[i]->Width;
  return x;
}

TNiceRect TNiceGridCore::GetCellRect(int col, int row) const {
  if (col < 0 || row < 0 || col >= ColCount()) return {};
  int left = GetColCoord(col);
  int width = columns_[col]->Visible ? columns_[col]->Width : 0;
  // Left and top start one pixel out, so neighbouring cells share a border line. For col 1 after
  // an 80-wide column, row 2 and h 18, the result is {79, 35, 80 + width, 54}.
  return {left - 1, row * defRowHeight_ - 1, left + width, (row + 1) * defRowHeight_};
}

TNiceRect TNiceGridCore::CellScreenRect(int col, int row) const {
  TNiceRect r = GetCellRect(col, row);
  // Converts content coordinates to screen: the fixed gutter and header are added and the scroll
  // offsets subtracted.
  int dx = fixedWidth_ - horzOffset_, dy = fixedHeight_ - vertOffset_;
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

TNiceRect TNiceGridCore::BlockScreenRect(const TNiceRect& block) const {
  if (ColCount() == 0 || rowCount_ == 0) return {};
  // Indices past the grid are clamped, so a block may reach outside it.
  auto cc = [&](int c) { return std::clamp(c, 0, ColCount() - 1); };
  auto cr = [&](int r) { return std::clamp(r, 0, rowCount_ - 1); };
  TNiceRect a = CellScreenRect(cc(block.Left), cr(block.Top));
  TNiceRect b = CellScreenRect(cc(block.Right), cr(block.Bottom));
  return {a.Left, a.Top, b.Right, b.Bottom};
}

void TNiceGridCore::VisibleRows(const TNiceRect& pixels, int& first, int& last) const {
  const int h = defRowHeight_;
  // Content y of the exposed band; a row's rectangle reaches one pixel above
  // its own top.
  long top = static_cast<long>(pixels.Top) - fixedHeight_ + vertOffset_;
  long bottom = static_cast<long>(pixels.Bottom) - fixedHeight_ + vertOffset_;
  // Example: fixedHeight_ 18, vertOffset_ 36, h 18 and a band from 18 to 54 give content y 36 to
  // 72, so rows 2 to 4. A band entirely above the content gives last -1, which is less than first.
  first = top < 0 ? 0 : static_cast<int>(top / h);
  last = static_cast<int>(std::min<long>(rowCount_ - 1, bottom < 0 ? -1 : bottom / h));
}

// ---------------------------------------------------------------- scrolling

void TNiceGridCore::SetVertOffset(int v, bool round) {
  v = std::clamp(v, 0, maxVert_);
  // Rounds down to a whole row: 50 with h 18 becomes 36. The bar is set even when the offset does
  // not change, so a dragged thumb snaps to the rounded position.
  if (round) v -= v % defRowHeight_;
  host_.SetScrollBar(true, maxVert_, v);
  if (v == vertOffset_) return;
  vertOffset_ = v;
  host_.Invalidate({0, fixedHeight_, host_.ClientWidth(), host_.ClientHeight()});
}

void TNiceGridCore::SetHorzOffset(int v) {
  v = std::clamp(v, 0, maxHorz_);
  if (v == horzOffset_) return;
  horzOffset_ = v;
  host_.SetScrollBar(false, maxHorz_, v);
  // Repaints right of the gutter, header included.
  host_.Invalidate({fixedWidth_, 0, host_.ClientWidth(), host_.ClientHeight()});
}

void TNiceGridCore::SetBothOffsets(int h, int v) {
  horzOffset_ = std::clamp(h, 0, maxHorz_);
  v = std::clamp(v, 0, maxVert_);
  // Vertical position rounded to whole rows, as in SetVertOffset; one full repaint covers both
  // moves.
  vertOffset_ = v - v % defRowHeight_;
  host_.SetScrollBar(false, maxHorz_, horzOffset_);
  host_.SetScrollBar(true, maxVert_, vertOffset_);
  host_.InvalidateAll();
}

void TNiceGridCore::ScrollTo(bool vertical, int position) {
  HideEditor();
  if (vertical)
    SetVertOffset(position, true);
  else
    SetHorzOffset(position);
}

void TNiceGridCore::Wheel(int delta) {
  HideEditor();
  // A positive delta scrolls up. The result is not rounded to whole rows.
  int v = std::clamp(vertOffset_ - delta, 0, maxVert_);
  if (v == vertOffset_) return;
  vertOffset_ = v;
  host_.SetScrollBar(true, maxVert_, v);
  host_.InvalidateAll();
}

void TNiceGridCore::EnsureVisible(int col, int row) {
  if (col < 0 || row < 0 || col >= ColCount()) return;
  const int clientW = host_.ClientWidth(), clientH = host_.ClientHeight();
  // When the grid is smaller than the client in both directions, there is nothing to scroll.
  if (actualWidth_ < clientW && actualHeight_ < clientH) return;
  const int h = defRowHeight_;
  int v = vertOffset_;
  int top = vertOffset_ / h;
  // Distance from the top row to the last fully shown row, one less with a footer. Example:
  // clientH 200, fixedHeight_ 18 and h 18 give 182 / 18 - 1 = 9. A row below it is scrolled up
  // until it becomes that last row.
  int f = (clientH - fixedHeight_) / h - (showFooter_ ? 2 : 1);
  if (row < top)
    v = row * h;
  else if (row > top + f)
    v = (row - f) * h;

  int hz = horzOffset_;
  int left = GetColCoord(col);
  int width = columns_[col]->Visible ? columns_[col]->Width : 0;
  int x = left + fixedWidth_ - hz;
  // A left edge under the gutter scrolls left by the hidden amount.
  if (x < fixedWidth_) {
    hz = std::max(0, hz - (fixedWidth_ - x));
    x = left + fixedWidth_ - hz;
  }
  int right = x + width;
  // A right edge past the client scrolls right until it lies one pixel inside, but never beyond
  // maxHorz_.
  if (right > clientW) hz = std::min(maxHorz_, hz + right - clientW + 1);

  int vt = std::clamp(v, 0, maxVert_);
  // Compares the target rounded the same way SetVertOffset rounds it, so a sub-row difference does
  // not count as a change.
  bool vChange = vt - vt % h != vertOffset_;
  bool hChange = hz != horzOffset_;
  if (vChange && hChange)
    SetBothOffsets(hz, v);
  else if (vChange)
    SetVertOffset(v, true);
  else if (hChange)
    SetHorzOffset(hz);
}

// ---------------------------------------------------------------- hit test

int TNiceGridCore::HitTest(int X, int Y) {
  // Content coordinates of the point; x and y are only used for the border and body tests.
  const int x = X + horzOffset_ - fixedWidth_;
  const int y = Y + vertOffset_ - fixedHeight_;
  resizeCol_ = -1;
  bool border = false;
  // No resize border while widths are automatic. The test ignores Y, so borders are found in the
  // header and in the cells alike.
  if (!autoColWidth_) {
    int e = 0;
    for (int i = 1; i <= ColCount(); ++i) {
      if (columns_[i - 1]->Visible) e += columns_[i - 1]->Width;
      // Matches within one pixel of a column's right edge. A hidden column adds no width, so its
      // border is first found at the preceding column, which wins because the loop stops there.
      if (e - 2 < x && x < e + 2) {
        resizeCol_ = i - 1;
        border = columns_[i - 1]->CanResize;
        break;
      }
    }
  }
  if (border) return nhBorder;
  // Strict comparisons leave points exactly on the fixedWidth_ or fixedHeight_ line as nhNone.
  if (X < fixedWidth_ && Y < fixedHeight_) return nhCorner;
  if (X < fixedWidth_ && Y > fixedHeight_ && y < bodyHeight_) return nhGutter;
  if (Y < fixedHeight_ && X > fixedWidth_ && x < bodyWidth_) return nhHeader;
  if (X > fixedWidth_ && Y > fixedHeight_ && x < bodyWidth_ && y < bodyHeight_) return nhCell;
  return nhNone;
}

int TNiceGridCore::ColAtX(int X) const {
  if (X < fixedWidth_) return -1;
  const int x = X + horzOffset_ - fixedWidth_;
  if (x <= 0) return -1;
  int found = -1, left = 0;
  for (int i = 0; i < ColCount(); ++i) {
    if (!columns_[i]->Visible) continue;
    // The result is the last visible column starting left of x, so a point past the body still
    // gives the last visible column. With widths 80 and 80, x 80 gives column 0 and x 81 gives
    // column 1.
    if (left < x) found = i;
    left += columns_[i]->Width;
  }
  return found;
}

int TNiceGridCore::RowAtY(int Y) const {
  if (Y < fixedHeight_) return -1;
  const int y = Y + vertOffset_ - fixedHeight_;
  int r = y / defRowHeight_;
  // -1 in the header band and below the last row.
  return r < rowCount_ ? r : -1;
}

void TNiceGridCore::CellAt(int X, int Y, int& col, int& row) const {
  if (ColCount() == 0 || rowCount_ == 0) {
    col = row = -1;
    return;
  }
  // Points outside the grid are clamped to the nearest cell, as dragging a selection past an edge
  // needs.
  col = std::max(ColAtX(X), 0);
  const int y = Y + vertOffset_ - fixedHeight_;
  row = std::clamp(y < 0 ? -1 : y / defRowHeight_, 0, rowCount_ - 1);
}

// ---------------------------------------------------------------- repainting

void TNiceGridCore::InvalidateCell(int col, int row) {
  if (updating_) return;
  TNiceRect r = CellScreenRect(col, row);
  // A one-pixel margin takes in the border lines shared with neighbouring cells.
  host_.Invalidate({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1});
}

void TNiceGridCore::InvalidateCellArea() {
  if (!updating_) host_.Invalidate(cellBox_);
}

void TNiceGridCore::InvalidateGutter() {
  // Covers the whole height, header corner included, plus one pixel past the gutter edge.
  if (!updating_) host_.Invalidate({0, 0, fixedWidth_ + 1, host_.ClientHeight()});
}

}  // namespace tesvane
