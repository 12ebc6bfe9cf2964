// The list commands that neither reorder, copy nor change objects: type-ahead,
// the counter, Select Same Value, the Edit menu's enabling and the check of
// the variables' distribution files.
#include "list_commands.h"

#include <algorithm>
#include <functional>

#include "ascii_text.h"
#include "cp437.h"
#include "model_helpers.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/record_checks.h"
#include "tesmira/short_string.h"
#include "undo_items.h"
#include "utilities.h"

namespace tesmira::wb {

// ---- type-ahead -------------------------------------------------------------------

int TypeAheadFind(const std::vector<std::string>& names, std::string& text,
                  const std::string& typed, int start) {
  // Searches cyclically from start for a name beginning with the accumulated text plus typed,
  // ignoring ASCII case; when none matches, it searches again with typed alone. text is left as
  // the search last used, so text "ab" plus typed "x" with no "abx..." name continues from "x". An
  // empty list gives -1.
  const int n = static_cast<int>(names.size());
  std::string search = common::LowerCaseAscii(text + typed);
  if (start < 0 || start >= n) start = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) search = common::LowerCaseAscii(typed);
    text = search;
    for (int k = 0; k < n; ++k) {
      // The index wraps past the end, so start 3 among 5 checks rows 3, 4, 0, 1, 2.
      const int i = (start + k) % n;
      if (common::LowerCaseAscii(names[static_cast<std::size_t>(i)]).starts_with(search)) return i;
    }
  }
  return -1;
}

// ---- counter ----------------------------------------------------------------------

std::string CounterCaption(int selectedCount, int selectedRow, int total) {
  const std::string tail = " of " + std::to_string(std::max(total, 0)) + " total";
  // For example, nothing selected among 12 gives "none of 12 total", and a negative total shows as
  // 0.
  if (selectedCount <= 0 || total <= 0) return "none" + tail;
  // One selection shows its 1-based row, so row 4 gives "5 of 12 total". Several show the count
  // between bars, as in "|3| of 12 total".
  if (selectedCount == 1) return std::to_string(selectedRow + 1) + tail;
  // Appended: GCC 12 at -O3 warns wrongly (-Wrestrict) about "|" + string.
  return std::string("|").append(std::to_string(selectedCount)).append("|").append(tail);
}

// ---- selection ------------------------------------------------------------------

std::vector<char> SelectSameValue(int kind, int reference, int column) {
  // Gives one mark per object. The reference row is always marked, and an out-of-range reference
  // marks nothing.
  const int n = Get_TSMObjectsNumber(kind);
  std::vector<char> marks(static_cast<std::size_t>(std::max(n, 0)), 0);
  if (reference < 0 || reference >= n) return marks;
  const bool refLinked = IsLinkedTSMObject(reference + 1, kind) > 0;
  // Column c compares sort key c + 1; the reference's key 4 is taken once for the link column.
  const std::string refLink = SortKey(kind, reference, 4);
  // For any kind other than formulas, column 1 compares distribution types read through the
  // variable record.
  auto distType = [kind](int row) {
    return static_cast<const TExtendedRandomVariable*>(Get_TSMObject(row + 1, kind))
        ->distribution.distType;
  };
  for (int i = 0; i < n; ++i) {
    bool same = i == reference;
    switch (column) {
      case 0: same = same || SameName(SortKey(kind, i, 1), SortKey(kind, reference, 1)); break;
      case 1:
        same = same || (kind == ObjFormula ? SortKey(kind, i, 2) == SortKey(kind, reference, 2)
                                           : distType(i) == distType(reference));
        break;
      case 2:
        same = same || CompareText(SortKey(kind, i, 3), SortKey(kind, reference, 3)) == 0;
        break;
      case 3: {
        const bool linked = IsLinkedTSMObject(i + 1, kind) > 0;
        // For a linked reference, linked rows with an equal link key match. For a reference of the
        // model's own, every unlinked row matches.
        same = same ||
               (refLinked ? linked && CompareText(SortKey(kind, i, 4), refLink) == 0 : !linked);
        break;
      }
      // Any other column marks only the reference.
      default: break;
    }
    marks[static_cast<std::size_t>(i)] = same ? 1 : 0;
  }
  return marks;
}

// ---- Edit menu -----------------------------------------------------------------------

TEditMenuState EditMenuState(const TEditMenuInput& in) {
  TEditMenuState s;
  // List commands need an open file and the list panel. Paste also needs the focus to fit the
  // clipboard: the private list format for the list, or text for an edit box.
  const bool list = in.FileOpen && in.ListPanel;
  s.Cut = s.Copy = s.Delete = list && in.ListSelection;
  s.SelectAll = s.InvertSelection = list;
  s.SelectSameValue = list && in.ListSelection;
  s.Paste = list && ((in.ListFocused && in.ClipboardHasListFormat) ||
                     (in.EditFocused && in.ClipboardHasText));
  s.RestoreVisible = in.VariablesPanel;
  // In the graph panel, Delete follows the graph selection and overrides the list result.
  if (in.FileOpen && in.GraphPanel) s.Delete = in.GraphSelection;
  return s;
}

// ---- distribution-file check -----------------------------------------------------------

namespace {

// A "Yes to All" or "No to All" answer holds for the remaining variables of one check.
enum class TRelinkMode { Ask, YesToAll, NoToAll };

const char* const kGrave = "`";

// What the check carries from one variable to the next.
struct TFileCheck {
  std::string model, modelFolder;
  TRelinkMode mode = TRelinkMode::Ask;
  std::string log;                                         // files relinked by "Yes to All"
  std::vector<std::pair<std::string, std::string>> pairs;  // expected, located (lower case)
};

enum class TFileProblem { None, Set, Locate, Replace };

struct TFileFinding {
  TFileProblem problem = TFileProblem::None;
  std::string message, replacement;
};

// Where a missing file may be found now: in a folder the user chose for the
// same expected folder, then in any folder chosen, then in the model's folder.
// Empty when none holds it.
std::string RelocatedFile(const TFileCheck& check, const std::string& expanded,
                          const std::string& bare) {
  const std::string folder = common::LowerCaseAscii(ExtractFileFolder(expanded));
  // Candidates come first from folders chosen for the same expected folder, then from every chosen
  // folder in the order chosen. The first existing file wins.
  std::vector<std::string> candidates;
  for (const auto& [expected, located] : check.pairs)
    if (expected == folder) candidates.push_back(located + bare);
  for (const auto& pair : check.pairs) candidates.push_back(pair.second + bare);
  for (const std::string& c : candidates)
    if (FileExists(c)) return c;
  const std::string beside = check.modelFolder + bare;
  // The model's folder is the last resort and is tried only when the model name has a folder.
  return !check.modelFolder.empty() && FileExists(beside) ? beside : std::string();
}

// The problem of a variable's file, with the message that names it.
TFileFinding DiagnoseFile(const TFileCheck& check, const std::string& label,
                          const std::string& stored, const std::string& expanded, bool found,
                          bool interactive) {
  TFileFinding f;
  // An unset name is reported even when found is true; found matters only once a name exists.
  if (stored.empty()) {
    f.problem = TFileProblem::Set;
    f.message = label + " is not specified." + "\n\r";
    if (interactive) f.message += "Do you want to set it now?";
    return f;
  }
  const std::string bare = ExtractFileName(stored);
  if (found) return f;
  // After "No to All" no replacement is searched for, so the finding becomes Locate.
  if (check.mode != TRelinkMode::NoToAll) f.replacement = RelocatedFile(check, expanded, bare);
  if (!f.replacement.empty()) {
    f.problem = TFileProblem::Replace;
    f.message = "\"" + expanded + "\" is not found.\n\r";
    if (interactive) f.message += "Do you want to use \"" + f.replacement + "\" instead?";
  } else {
    f.problem = TFileProblem::Locate;
    f.message = label + "\"" + bare + "\" is not found.\n\r";
    if (interactive) f.message += "Do you want to locate it manually?";
  }
  return f;
}

// Offers the replacement found for a variable's file ("Yes/No to All"
// remembered) and puts it in with an undo step; after "No", offers to set
// the name by hand.
TAnswer OfferReplacement(TWorkbench& wb, IVariableEditor& editor, TFileCheck& check, int row,
                         const TExtendedRandomVariable& rv, const std::string& stored,
                         const TFileFinding& f, const std::function<void()>& locate) {
  // Under "Yes to All" nothing is asked, and the replacement is taken and added to the log.
  const bool fromMode = check.mode == TRelinkMode::YesToAll;
  TAnswer a = fromMode ? TAnswer::Yes
                       : wb.Prompt().Ask(TMessageKind::Confirmation, f.message,
                                         BtnYesNoCancel | BtnNoToAll | BtnYesToAll);
  if (a == TAnswer::NoToAll) {
    check.mode = TRelinkMode::NoToAll;
    a = TAnswer::No;
  } else if (a == TAnswer::YesToAll) {
    check.mode = TRelinkMode::YesToAll;
    a = TAnswer::Yes;
  }
  if (a == TAnswer::Yes) {
    // The replacement is stored relative to the model when a model name is known, else as found.
    const std::string relative =
        check.model.empty() ? f.replacement : RelativeToModel(f.replacement, "", check.model);
    TExtendedRandomVariable copy = rv;
    SetDistributionFileName(copy, relative);
    CurrentUndoGroup group(wb.Undo);
    // The undo item keeps the variable as it was, and the update then writes the changed copy.
    group.AddItem(std::make_unique<TUndoRanVar>(UndoDistParams, row + 1, rv));
    TExtendedRandomVariable* out = nullptr;
    Update_extended_random_variable(&copy, &out, "", false);
    group.Push();
    SetModified(wb, true);
    editor.ShowVariable(row);
    if (fromMode) check.log += "\n\r" + stored + " -> " + relative;
  } else if (a == TAnswer::No) {
    // Declining the replacement, "No to All" included, still offers to pick the file by hand. That
    // answer is returned, so Cancel here ends the check.
    a = wb.Prompt().Ask(TMessageKind::Confirmation, "Do you want to set file name manually?",
                        BtnYesNoCancel);
    if (a == TAnswer::Yes) locate();
  }
  return a;
}

}  // namespace

bool CheckDistributionFiles(TWorkbench& wb, IVariableEditor& editor, bool interactive,
                            int selectedRow) {
  const int n = Get_TSMObjectsNumber(ObjRandomVariable);
  TFileCheck check;
  check.model = wb.CurrentFileName;
  check.modelFolder = ExtractFileFolder(check.model);
  bool allFine = true;
  // An interactive check starts after the selected row and wraps, so selected row 2 among 5 checks
  // rows 3, 4, 0, 1, 2; otherwise it starts at row 0.
  const int first = interactive && selectedRow >= 0 && selectedRow < n ? selectedRow + 1 : 0;
  bool cancelled = false;
  for (int k = 0; k < n && !cancelled; ++k) {
    const int row = (first + k) % n;
    auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(row + 1, ObjRandomVariable));
    if (rv == nullptr) continue;
    const int type = rv->distribution.distType;
    // Every quantile file the run reads (100, 1000 or 10000 quantiles).
    const bool quantiles = type == DistFile100 || type == DistFile1000 || type == DistFile10000;
    // Only quantile files and sample files are checked.
    if (!quantiles && type != DistSampleFile) continue;
    const std::string label = quantiles ? "Distribution file " : "Sample file ";
    const std::string stored = MixedTextToUtf8(GetDistributionFileName(*rv));
    const std::string expanded = AbsoluteFromModel(stored, "", check.model);
    // A distribution file is found where the run reads it (FindDistributionFile):
    // a file of that name in the current folder is not read.
    char path[1024];
    // A quantile file counts only where FindDistributionFile finds it. A sample file also counts
    // when its bare name exists relative to the current folder.
    const bool found = quantiles ? FindDistributionFile(GetDistributionFileName(*rv).c_str(), path,
                                                        sizeof path) > 0
                                 : FileExists(expanded) || FileExists(ExtractFileName(stored));
    TFileFinding f = DiagnoseFile(check, label, stored, expanded, found, interactive);
    const std::string name = Cp437ToUtf8(ShortStringView(rv->distribution.name));
    // The prefix is cut to 70 characters before the closing grave is added.
    std::string prefix =
        ("Random Variable check has failed for " + std::string(kGrave) + name).substr(0, 70);
    if (f.problem == TFileProblem::None) {
      // Found: the run samples a file whose quantiles decrease as it stands
      // and says so; the check says it before.
      const int line =
          quantiles && interactive ? FindFallingQuantile(GetDistributionFileName(*rv).c_str()) : 0;
      if (line > 0) {
        allFine = false;
        editor.ShowVariable(row);
        wb.Prompt().Show(TMessageKind::Warning, prefix + kGrave + ":\n\r" +
                                                    "Decreasing quantiles in the distribution "
                                                    "file " +
                                                    stored + " at line " + std::to_string(line));
      }
      continue;
    }
    f.message = prefix + kGrave + ":\n\r" + f.message;
    // A non-interactive check stops at the first problem, switching to the variables panel. This
    // is the only way the function returns false.
    if (!interactive) {
      // Any missing file stops the run, whether or not a replacement exists.
      wb.Prompt().Show(TMessageKind::Warning, f.message + "Simulation is canceled" + "\n\r" +
                                                  "Please update the variable" + kGrave +
                                                  "s definition");
      wb.Ui().ChangePanel(TPanel::Variables);
      return false;
    }
    // A linked variable gets the warning appended but is still offered the fix.
    if (IsLinkedTSMObject(row + 1, ObjRandomVariable) > 0)
      f.message += std::string("\n\r\n\r") +
                   "Warning: This random variable is linked from another file." + "\n\r" +
                   "Any change you make will not be persistent.\n\r" +
                   "It is advisable to change link in original file instead.";
    allFine = false;
    editor.ShowVariable(row);
    // locate pairs the expected folder with the folder the user picked, so later missing files
    // from that folder are looked for there first.
    auto locate = [&] {
      if (!editor.Browse()) return;
      auto* now = static_cast<TExtendedRandomVariable*>(Get_TSMObject(row + 1, ObjRandomVariable));
      if (now == nullptr) return;
      const std::string chosen =
          AbsoluteFromModel(MixedTextToUtf8(GetDistributionFileName(*now)), "", check.model);
      check.pairs.emplace_back(common::LowerCaseAscii(ExtractFileFolder(expanded)),
                               common::LowerCaseAscii(ExtractFileFolder(chosen)));
    };
    TAnswer a = TAnswer::None;
    switch (f.problem) {
      case TFileProblem::Set:
        a = wb.Prompt().Ask(TMessageKind::Confirmation, f.message, BtnYesNoCancel);
        // An unset name is browsed for without recording a folder pair.
        if (a == TAnswer::Yes) editor.Browse();
        break;
      case TFileProblem::Locate:
        a = wb.Prompt().Ask(TMessageKind::Information, f.message, BtnYesNoCancel);
        if (a == TAnswer::Yes) locate();
        break;
      case TFileProblem::Replace:
        a = OfferReplacement(wb, editor, check, row, *rv, stored, f, locate);
        break;
      case TFileProblem::None: break;
    }
    // Cancel ends the loop, but the function still returns true.
    if (a == TAnswer::Cancel) cancelled = true;
  }
  if (interactive) {
    if (!check.log.empty())
      wb.Prompt().Show(TMessageKind::Information,
                       "Following files were automatically relinked:\n\r" + check.log);
    // The relink log is shown even after a cancel. "OK" is shown only when no variable had a
    // problem or a falling-quantile warning.
    if (allFine) wb.Prompt().Show(TMessageKind::Information, "Random Variable check OK.");
  }
  return true;
}

}  // namespace tesmira::wb
