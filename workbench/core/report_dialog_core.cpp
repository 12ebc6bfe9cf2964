/*
 * Supplies the data behind the report dialogs: the content list taken from the engine's section
 * tree, the warning for a missing model file, section and style names, number-format texts, and
 * TFormatDialogState. ReportContentItems builds the list once. RefreshContentItems then numbers
 * and greys it and writes each item's check back into the section settings. TFormatDialogState
 * writes a section's format straight into its setting entry and can restore the values it saw when
 * it was built.
 */
#include "report_dialog_core.h"

#include <algorithm>

#include "cp437.h"
#include "number_format.h"
#include "tesmira/report.h"
#include "tesmira/short_string.h"

namespace tesmira::wb {

namespace {

// Depth-first over the first-child and next-sibling links, stopping after 64 levels. Only titled
// sections below the root get an item. Only those sections, or the root, deepen their children, so
// an untitled section's children stay at its depth.
void Walk(int id, int depth, std::vector<TContentItem>& items, const TRepSections& sections,
          int guard) {
  if (guard > 64) return;
  TRepSectionInfo info{};
  info.sectionId = static_cast<uint8_t>(id);
  // A non-positive answer means there is no such section, so neither it nor its children are
  // listed.
  if (Rep_get_section_info(&info) <= 0) return;
  int childDepth = depth;
  if (info.titled && depth > 0) {
    TContentItem item;
    item.Id = id;
    item.Depth = depth;
    item.Title = Cp437ToUtf8(ShortStringView(info.title));
    item.Checked = sections.IsSectionVisible(id, true);
    items.push_back(item);
  }
  if (info.titled || depth == 0) childDepth = depth + 1;
  for (int c = info.firstChild; c != 0; c = Rep_get_next_section(c))
    Walk(c, childDepth, items, sections, guard + 1);
}

}  // namespace

std::vector<TContentItem> ReportContentItems(const TRepSections& sections) {
  std::vector<TContentItem> items;
  Walk(1, 0, items, sections, 0);
  return items;
}

void RefreshContentItems(std::vector<TContentItem>& items, TRepSections& sections,
                         bool modelEmpty) {
  int greyBelow = -1;  // depth of the unchecked item whose subtree is grey
  for (TContentItem& item : items) {
    // Once an item is unchecked or disabled, every later item deeper than it is greyed, and the
    // next item at its depth or shallower ends the run. With depths 1,2,2,1 and the first item
    // unchecked, both depth-2 items are disabled and the last item is enabled.
    if (greyBelow >= 0 && item.Depth <= greyBelow) greyBelow = -1;
    item.Enabled = greyBelow < 0;
    // With an empty model, items 7, 9 and 12 are disabled whatever their check, and so they also
    // grey their subtrees.
    if (modelEmpty && (item.Id == 7 || item.Id == 9 || item.Id == 12)) item.Enabled = false;
    if (greyBelow < 0 && (!item.Checked || !item.Enabled)) greyBelow = item.Depth;
    // The setting stores the check, not the enabled state, so a greyed item keeps its check.
    sections.SetSectionVisible(item.Id, item.Checked);
  }
  std::vector<int> numbers;
  for (TContentItem& item : items) {
    const std::string indent(static_cast<std::size_t>(2 * item.Depth), ' ');
    // Holds one counter per depth. Resizing to the item's depth drops deeper counters, which
    // restarts them, and adds zeros for new levels. Items have depth at least 1, so back() exists.
    // Depths 1,2,2,1 give 1., 1.1., 1.2., 2.
    numbers.resize(static_cast<std::size_t>(item.Depth), 0);
    if (!item.Checked || !item.Enabled) {
      item.Text = indent + "... " + item.Title;
      continue;
    }
    ++numbers.back();
    std::string number;
    for (int n : numbers) number += std::to_string(n) + ".";
    item.Text = indent + number + " " + item.Title;
  }
}

std::string ContentWarning(bool modelEmpty, const std::string& modelFileName) {
  if (!modelEmpty) return "";
  std::string name = modelFileName;
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.find_last_of('.');
  // The extension goes only when the last dot follows the last slash, so "dir/m.x" gives
  // "dir/m.tsm" and "a.b/m" gives "a.b/m.tsm".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return "Part of the report sections is unavaliable because the input model file was not "
         "found.\rInput filename:\r" +
         name + ".tsm";
}

std::string FormatSectionName(int id) {
  switch (id) {
    case 4: return "Summary Report";
    case 6: return "Formula Distributions";
    case 8: return "Random Variable Descriptions";
    case 13: return "Dependence Structure";
    case 16: return "Sampling Results and Data";
    case 18: return "Product Moment Correlation Matrix";
    case 20: return "Output Percentiles";
    case 22: return "User Defined Quantiles";
    default: return "";
  }
}

std::string FontSectionName(int id) {
  static const char* const kStyles[] = {"Normal", "Heading 1", "Heading 2", "Heading 3",
                                        "Table",  "Symbol",    "Linedraw"};
  static const char* const kSections[] = {"Summary Report Title",
                                          "Summary Report Text",
                                          "Summary Report Table",
                                          "Formula Distributions Title",
                                          "Formula Distributions Table",
                                          "Random Variable Descriptions Title",
                                          "Random Variable Descriptions Text",
                                          "Formula and UDF Title",
                                          "Formula and UDF Text",
                                          "Simulation Data and Results Title",
                                          "Dependence Structure Title",
                                          "Dependence Structure Text",
                                          "Sampling Results and Data Title",
                                          "Sampling Results and Data Text",
                                          "Sampling Results and Data Table",
                                          "Product Moment Correlation Matrix Title",
                                          "Product Moment Correlation Matrix Table",
                                          "Output Percentiles Title",
                                          "Output Percentiles Table",
                                          "User Defined Quantiles Title",
                                          "User Defined Quantiles Table"};
  // Style ids -7..-1 index kStyles by id+7, and section ids 2..22 index kSections by id-2. Any
  // other id gives an empty name.
  if (id >= -7 && id <= -1) return kStyles[id + 7];
  if (id >= 2 && id <= 22) return kSections[id - 2];
  return "";
}

const std::vector<int>& TableSections() {
  static const std::vector<int> kIds = {4, 6, 8, 13, 16, 18, 20, 22};
  return kIds;
}

std::string NumberFormatText(int format, int width, int precision) {
  static const char* const kNames[] = {"tesmira default", "table default", "/",
                                       "scientific",      "fixed",         "general"};
  // Formats -3..2 index kNames at format+3. Only 0..2 append width and precision, so (1, 10, 3)
  // gives "fixed, w:10, p:3".
  if (format < -3 || format > 2) return "";
  std::string text = kNames[format + 3];
  if (format >= 0) text += ", w:" + std::to_string(width) + ", p:" + std::to_string(precision);
  return text;
}

std::string FontText(const TRepFont& font) { return font.name + ", " + std::to_string(font.size); }

// Throws std::logic_error for any id outside the eight table sections. Section 13 takes its values
// from the display settings.
TNumberFormat TableDefaultFormat(int section, const TDisplaySettings& display) {
  switch (section) {
    case 4:
    case 6:
    case 16:
    case 20:
    case 22: return {0, 10, 3};
    case 8: return {0, 8, 3};
    case 13: return {2, display.fpwidth, display.fpprecision};
    case 18: return {0, 5, 2};
    default: throw std::logic_error("unknown table requested format");
  }
}

std::string FormatWord(int format) {
  return format == 1 ? "Fixed" : format == 2 ? "General" : "Scientific";
}

// Holds references to the entry and the display settings, so both must outlive this object. Throws
// through TableDefaultFormat when entry.id is not a table section.
TFormatDialogState::TFormatDialogState(TRepSectionSetting& entry, const TDisplaySettings& display)
    : entry_(entry),
      display_(display),
      table_(TableDefaultFormat(entry.id, display)),
      oldFormat_(entry.format),
      oldWidth_(entry.width),
      oldPrecision_(entry.precision) {}

std::vector<std::string> TFormatDialogState::ListItems() const {
  return {"Table Default (" + FormatWord(table_.Format) + ")",
          "Tesmira Default (" + FormatWord(display_.fpformat) + ")", "Scientific", "Fixed",
          "General"};
}

int TFormatDialogState::Position() const {
  // Gives 0 (table default) for FormatTableDefault, FormatNone and any value it does not
  // recognise, and 2..4 for scientific, fixed and general.
  if (entry_.format == FormatWorkbenchDefault) return 1;
  if (entry_.format >= 0 && entry_.format <= 2) return entry_.format + 2;
  return 0;
}

// Positions 0 and 1 first replace width and precision with the table's or the workbench's defaults
// and pass them back to the caller. Positions 2..4 store the caller's values as given.
// Out-of-range positions change nothing.
void TFormatDialogState::Change(int position, int& width, int& precision) {
  if (position < 0 || position > 4) return;
  if (position == 0) {
    width = table_.Width;
    precision = table_.Precision;
  } else if (position == 1) {
    width = display_.fpwidth;
    precision = display_.fpprecision;
  }
  entry_.format = position == 0   ? FormatTableDefault
                  : position == 1 ? FormatWorkbenchDefault
                                  : position - 2;
  entry_.width = width;
  entry_.precision = precision;
}

void TFormatDialogState::Cancel() {
  entry_.format = oldFormat_;
  entry_.width = oldWidth_;
  entry_.precision = oldPrecision_;
}

// Styles map to a section whose preview uses that style. Any other id previews itself.
int PreviewSectionOf(int id) {
  switch (id) {
    case StyleNormal: return 3;
    case StyleHeading1: return 2;
    case StyleHeading2: return 12;
    case StyleHeading3: return 6;
    case StyleTable: return 4;
    case StyleSymbol: return 8;
    case StyleLinedraw: return 4;
    default: return id;
  }
}

}  // namespace tesmira::wb
