// Clipboard texts (tab-separated, CR LF) and the CSV export of the result
// grid.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "nice_grid_core.h"
#include "replacing_file.h"

namespace tesvane {

namespace {

// Each semicolon in a column title becomes a space before the title enters a copied header or the
// CSV header, so the length stays the same.
std::string TitleText(const std::string& title) {
  std::string s = title;
  std::replace(s.begin(), s.end(), ';', ' ');
  return s;
}

// A field holding the separator, a quote or a line break would shift the
// columns of the file; such a field is quoted with its quotes doubled.
std::string CsvQuoted(const std::string& text) {
  // For example, 5"x,3 contains a comma, so it becomes "5""x,3": the inner quote is doubled and
  // the whole field is wrapped in quotes.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// Breaks at CR LF, a lone CR or a lone LF, each counting as one break. A trailing break adds no
// empty line, so "a\r\nb\r\n" gives two lines and empty text gives none.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// An empty line gives one empty field, and n tabs give n + 1 fields: "a\t\tb" gives a, an empty
// field and b.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    // When no tab is left, npos as the length takes the rest of the line.
    fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

// Produces tab-separated rows of the selected rectangle, clipped to the grid, each ending in CR
// LF, with hidden columns left out. An unset selection, with a negative corner, gives empty text.
std::string TNiceGridCore::CopyText() const {
  const TNiceRect& s = selectArea_;
  std::string text;
  if (s.Left < 0 || s.Top < 0) return text;
  for (int r = s.Top; r <= s.Bottom && r < rowCount_; ++r) {
    for (int c = s.Left; c <= s.Right && c < ColCount(); ++c) {
      if (!columns_[c]->Visible) continue;
      if (c != s.Left) text += '\t';
      text += SafeGetCell(c, r);
    }
    text += "\r\n";
  }
  return text;
}

// The header row puts a tab before each title, so the titles line up above the cell columns that
// follow the gutter text. Each grid row then gives its gutter text, when there is one, and every
// column, hidden ones included.
std::string TNiceGridCore::CopyAllText() const {
  std::string text;
  for (const auto& column : columns_) text += '\t' + TitleText(column->Title);
  text += "\r\n";
  for (int r = 0; r < rowCount_; ++r) {
    if (static_cast<size_t>(r) < gutterStrings_.size()) text += gutterStrings_[r];
    for (int c = 0; c < ColCount(); ++c) text += '\t' + SafeGetCell(c, r);
    text += "\r\n";
  }
  return text;
}

void TNiceGridCore::CopyToClipboard() {
  if (selectArea_.Left < 0 || selectArea_.Top < 0) return;
  host_.SetClipboardText(CopyText());
}

void TNiceGridCore::CopyAllToClipboard() { host_.SetClipboardText(CopyAllText()); }

void TNiceGridCore::CutToClipboard() {
  if (selectArea_.Left < 0 || selectArea_.Top < 0) return;
  host_.SetClipboardText(CopyText());
  // The clipboard is filled before ClearSelection runs, so it holds the cell texts as they were
  // before the cut.
  ClearSelection();
}

void TNiceGridCore::PasteFromClipboard() {
  std::string text;
  // Nothing is pasted when the host reports no clipboard text.
  if (!host_.ClipboardText(text)) return;
  PasteText(text);
}

void TNiceGridCore::PasteText(const std::string& text) {
  if (!InGrid(col_, row_)) return;
  const TNiceRect s = selectArea_;
  if (s.Left < 0 || s.Top < 0) return;
  // The editor is hidden before any cell is written. updating_ is held set during the writes and
  // then restored to its earlier value, so an update already in progress stays in effect; the cell
  // area is redrawn once at the end.
  HideEditor();
  const bool wasUpdating = updating_;
  updating_ = true;
  std::vector<std::vector<std::string>> lines;
  // Every line is padded with empty fields to the width of the widest line. fieldCount starts at
  // 1, so the modulo below never divides by zero.
  size_t fieldCount = 1;
  for (const auto& line : SplitLines(text)) {
    lines.push_back(SplitFields(line));
    fieldCount = std::max(fieldCount, lines.back().size());
  }
  for (auto& fields : lines) fields.resize(fieldCount);

  // For a single selected cell, the text is laid out from the current cell to the right and
  // downwards, skipping hidden columns and dropping whatever falls past the last column or row.
  if (s.Left == s.Right && s.Top == s.Bottom) {
    for (size_t n = 0; n < lines.size() && row_ + static_cast<int>(n) < rowCount_; ++n) {
      int c = col_;
      for (const auto& field : lines[n]) {
        while (c < ColCount() && !columns_[c]->Visible) ++c;
        if (c >= ColCount()) break;
        WriteCellWithEvents(c, row_ + static_cast<int>(n), field);
        ++c;
      }
    }
  } else if (!lines.empty()) {
    for (int r = s.Top; r <= s.Bottom && r < rowCount_; ++r) {
      const auto& fields = lines[(r - s.Top) % lines.size()];
      size_t f = 0;
      for (int c = s.Left; c <= s.Right && c < ColCount(); ++c) {
        if (!columns_[c]->Visible) continue;
        WriteCellWithEvents(c, r, fields[f]);
        f = (f + 1) % fieldCount;
      }
    }
  }
  updating_ = wasUpdating;
  InvalidateCellArea();
}

// The header is "Id" followed by the titles, and each row starts with its 1-based number. Fields
// are joined by a comma and a space and are quoted by CsvQuoted where needed.
std::string TNiceGridCore::CsvText() const {
  std::string text = "Id";
  for (const auto& column : columns_) text += ", " + CsvQuoted(TitleText(column->Title));
  text += "\r\n";
  for (int r = 0; r < rowCount_; ++r) {
    text += std::to_string(r + 1);
    for (int c = 0; c < ColCount(); ++c) text += ", " + CsvQuoted(SafeGetCell(c, r));
    text += "\r\n";
  }
  return text;
}

void TNiceGridCore::ExportToCsv(const std::string& fileName) const {
  // The text is built in full before the file is opened. errno is read straight after the failed
  // open so the message names the cause, and a failed Commit raises with the reason it reported.
  const std::string text = CsvText();
  common::TReplacingFile file(fileName);
  if (!file.IsOpen())
    throw ENiceGridError("Cannot create file " + fileName + ": " + std::strerror(errno));
  file.Stream().write(text.data(), static_cast<std::streamsize>(text.size()));
  std::string error;
  if (!file.Commit(error)) {
    throw ENiceGridError("Cannot write file " + fileName + (error.empty() ? "." : ": " + error));
  }
}

}  // namespace tesvane
