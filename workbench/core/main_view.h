// The main window's pure pieces: its caption and application title, the
// decoding of the central refresh mask into ordered steps, the recent-file
// list, the Save button's enabling and the texts of the two object lists.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "report_sections.h"

namespace tesmira::wb {

// "Tesmira v" + the program version with one decimal ("Tesmira v2.2").
std::string VersionCaption();

struct TWindowTitles {
  std::string Caption;  // the window's caption
  std::string Title;    // the application title (task bar)
};
// fileKind: 2/5 input, 3 output, 4 sample file, else "?"; modelType 2 is a
// formula model, anything else a ZoziVor model.
TWindowTitles BuildWindowTitles(bool fileOpen, const std::string& fileName, int fileKind,
                                int modelType);

// The steps of UpdateView, in the order they run.
enum class TViewStep {
  Caption,          // 0x001
  VariableList,     // 0x004
  FormulaList,      // 0x008
  Dependence,       // 0x010
  LinkManager,      // 0x020
  EnsureSelection,  // 0x080
  ChoosePanel,      // 0x100
  GraphRebuild,     // 0x400
  GraphState,       // 0x200
};
std::vector<TViewStep> DecodeViewMask(unsigned mask);
// Whether a rebuilt list selects its first item (0x001 set, 0x040 clear).
bool ViewSelectsFirstItem(unsigned mask);

// Puts name at the top of the four recent files (a name already there, in
// any letter case, moves up; otherwise the last falls off). An empty name
// changes nothing and answers false.
bool AddToRecentFiles(std::array<std::string, 4>& entries, const std::string& name);

// The toolbar's Save button.
bool SaveButtonEnabled(bool fileOpen, int fileKind, bool modified, bool hasFileName,
                       TReportTag reportTag);

// What Save As writes: the report shown on the report panel (its office
// document when it was written as one), else the model when the file is a
// model; Nothing when neither is there to save.
enum class TSaveAsTarget { Report, ReportDocument, Model, Nothing };
TSaveAsTarget SaveAsTarget(bool reportPanel, TReportTag reportTag, bool hasReportDocument,
                           int fileKind);
// What Save As says when there is nothing to save.
inline constexpr char kNoReportToSave[] =
    "There is no report to save. Generate one with Report|Generate first.";

// The "#" column: number padded on the left to the digit count of the
// number of objects of the kind (1 up to 9, 2 up to 99, 3 up to 999, else 4).
std::string FormatIndexCaption(int kind, int number);

class TSavedDescriptions;

// The text of a cell of the variable (kind 1) or formula (kind 6) list, row
// 0-based, columns "#", "Name", "Distribution"/"Formula", "Description",
// "Link File"; UTF-8. shown: the descriptions saved around a simulation,
// which a variable's "Description" shows while the dialog is open.
std::string ObjectListCell(int kind, int row, int column,
                           const TSavedDescriptions* shown = nullptr);
}  // namespace tesmira::wb
