/*
 * Turns the selected random variables into a TVariableView for the editing frame and writes the
 * frame's edits back to the model as undo steps. Show calls ShowSelection, which loads EditRecord
 * from the current row and ANDs into common_ the cells every other selected variable shares;
 * ShowFileLine or ShowColumns and FillColumn then fill the view from engine calls on copies of
 * EditRecord. Each edit opens a CurrentUndoGroup, adds a TUndoRanVar holding the record as it was,
 * changes EditRecord, passes the change to the other selected rows through WriteBack and pushes
 * the group. remembered_ keeps one distribution per type for switching back. Rows are 0-based;
 * model positions are row + 1.
 */
#include "variable_frame_core.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ascii_text.h"
#include "cp437.h"
#include "linked_names.h"
#include "list_order.h"
#include "model_helpers.h"
#include "name_rule.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "undo_items.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

// A DistFile100 variable gets a distribution file; for a DistSampleFile variable the chosen
// probability file goes to every variable reading the same sample file. Cancelling changes
// nothing; otherwise all writes form one undo step.
bool BrowseVariableFile(TWorkbench& wb, int row) {
  auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(row + 1, ObjRandomVariable));
  if (rv == nullptr) return false;
  const bool distributionFile = rv->distribution.distType == DistFile100;
  TFileDialogOptions options;
  options.Title = "Open";
  options.Filter = distributionFile ? "Distribution files (.dis)|*.dis|All files (*.*)|*.*"
                                    : "Probabilistic files (.prb)|*.prb|All files (*.*)|*.*";
  const std::string start = MixedTextToUtf8(distributionFile ? GetDistributionFileName(*rv)
                                                             : GetProbabilityFileName(*rv));
  // The stored name may be relative to the model file, so it is expanded before its folder and
  // name seed the dialog.
  const std::string absolute = AbsoluteFromModel(start, "", wb.CurrentFileName);
  options.InitialName = ExtractFileName(absolute);
  options.InitialFolder = ExtractFileFolder(absolute);
  std::vector<std::string> names;
  if (!wb.Chooser().ChooseOpen(options, names) || names.empty()) return false;
  SetModified(wb, true);
  // A file name keeps the user's own bytes.
  const std::string chosen = wb.CurrentFileName.empty()
                                 ? names.front()
                                 : RelativeToModel(names.front(), "", wb.CurrentFileName);
  CurrentUndoGroup group(wb.Undo);
  // Each target's undo item holds its record before the change; a copy then carries the new name
  // into the engine, the probability file name cut at LetterCut(chosen, 126).
  auto write = [&](int position, TExtendedRandomVariable* target) {
    group.AddItem(std::make_unique<TUndoRanVar>(UndoDistParams, position, *target));
    TExtendedRandomVariable copy = *target;
    if (distributionFile)
      SetDistributionFileName(copy, chosen);
    else
      SetShortString(copy.distribution.u.sample.probabilityFile,
                     std::string_view(chosen).substr(0, LetterCut(chosen, 126)));
    TExtendedRandomVariable* out = nullptr;
    Update_extended_random_variable(&copy, &out, "", false);
  };
  if (distributionFile) {
    write(row + 1, rv);
  } else if (rv->distribution.distType == DistSampleFile) {
    // Only the variables that read the same sample file share its probability file.
    const std::string sample(ShortStringView(rv->distribution.u.sample.sampleFile));
    // The loop covers every variable, rv included, so rv is written here too.
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n) {
      auto* other = static_cast<TExtendedRandomVariable*>(Get_TSMObject(n, ObjRandomVariable));
      if (other->distribution.distType == DistSampleFile &&
          common::SameNameAscii(ShortStringView(other->distribution.u.sample.sampleFile), sample))
        write(n, other);
    }
  }
  group.Push();
  return true;
}

// Types 1 to 11 take list places 0 to 10 and DistDiscrete place 11, so type 5 gives 4; any other
// type gives -1. DistributionOfIndex reverses it, with 0 for an unknown place.
int DistributionIndex(int type) {
  if (type >= 1 && type <= 11) return type - 1;
  if (type == DistDiscrete) return 11;
  return -1;
}

int DistributionOfIndex(int index) {
  if (index >= 0 && index <= 10) return index + 1;
  if (index == 11) return DistDiscrete;
  return 0;
}

// Discrete shows help only; a free height of at least SideBySideHeight shows help and plot side by
// side; a smaller non-negative height shows tabs with the plot for tabIndex 1 and help otherwise;
// a negative height sets nothing.
THelpArea HelpAreaLayout(int freeHeight, bool discrete, int tabIndex) {
  THelpArea area;
  if (discrete) {
    area.Help = true;
  } else if (freeHeight >= SideBySideHeight) {
    area.Help = area.Plot = true;
  } else if (freeHeight >= 0) {
    area.Tabs = true;
    (tabIndex == 1 ? area.Plot : area.Help) = true;
  }
  return area;
}

// Height 130 with pitch 20 gives 6 rows; a non-positive pitch gives 20; the result stays within 1
// to 20.
int DiscreteRowsFit(int height, int rowPitch) {
  return std::clamp(rowPitch > 0 ? height / rowPitch : 20, 1, 20);
}

// Titles come in type order 1 to 15, skipping types DistributionIndex rejects.
std::vector<std::string> DistributionTitles() {
  std::vector<std::string> titles;
  for (int type = 1; type <= 15; ++type) {
    if (DistributionIndex(type) < 0) continue;
    char title[256] = {};
    Get_DistrTitle(type, title);
    titles.push_back(Cp437ToUtf8(title));
  }
  return titles;
}

namespace {

TExtendedRandomVariable* Variable(int row) {
  return static_cast<TExtendedRandomVariable*>(Get_TSMObject(row + 1, ObjRandomVariable));
}

bool Linked(int row) { return IsLinkedTSMObject(row + 1, ObjRandomVariable) > 0; }

// k is 1-based over the engine's text lines; outside 1 to TextLines the text is empty.
std::string Text(const TExtendedRandomVariable& rv, int k) {
  if (k < 1 || k > TextLines) return "";
  return Cp437SymbolsToUtf8(ShortStringView(rv.text[k - 1]));
}

// Trims spaces only, unlike TrimBlanks, which also trims tabs.
std::string Trim(std::string s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Runs one engine operation on a copy for the given column selector.
int Ask(TExtendedRandomVariable& copy, int operation, int column) {
  // The engine reads the column from representation and writes its results into the record's texts
  // and values, so callers pass copies; a negative result -k points at text line k holding the
  // error.
  copy.representation = column;
  return Process_extended_random_variable(&copy, operation);
}

// Marks the cells where other has the values of rv; false when the types differ.
bool MarkCommonCells(const TExtendedRandomVariable& rv, const TExtendedRandomVariable& other,
                     std::array<std::array<bool, 20>, 3>& common) {
  // common is only ANDed, so a cell stays true while every compared variable agrees. File-based
  // types use cell [0][0] for the file names. Otherwise each of three columns needs equal,
  // non-negative label and value-text counts on both sides, and each of the 20 slots the same
  // number or a missing value in both.
  if (rv.distribution.distType != other.distribution.distType) return false;
  const int type = rv.distribution.distType;
  if (IsFileBasedDistribution(type)) {
    common[0][0] = common[0][0] && common::SameNameAscii(GetDistributionFileName(rv),
                                                         GetDistributionFileName(other));
    if (type == DistSampleFile)
      common[0][0] = common[0][0] && common::SameNameAscii(GetProbabilityFileName(rv),
                                                           GetProbabilityFileName(other));
    return true;
  }
  for (int c = 1; c <= 3; ++c) {
    // Fresh copies per column, since Ask overwrites their texts and values.
    TExtendedRandomVariable a = rv, b = other;
    const int la = Ask(a, ValueLabelsOp, c), lb = Ask(b, ValueLabelsOp, c);
    const int va = Ask(a, DistributionValueTextsOp, c), vb = Ask(b, DistributionValueTextsOp, c);
    for (int r = 0; r < 20; ++r) {
      double x, y;
      std::memcpy(&x, &a.values[r], sizeof x);
      std::memcpy(&y, &b.values[r], sizeof y);
      const bool same = la >= 0 && lb >= 0 && la == lb && va >= 0 && vb >= 0 && va == vb &&
                        (x == y || (IsMissingValue(x) && IsMissingValue(y)));
      common[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r)] =
          common[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r)] && same;
    }
  }
  return true;
}

}  // namespace

// remembered_ is indexed by type 1 to 15, slot 0 unused; zeroing makes distType 0 mean nothing
// remembered.
TVariableFrameCore::TVariableFrameCore() {
  std::memset(&EditRecord, 0, sizeof EditRecord);
  Ran_var_init(&EditRecord);
  remembered_.resize(16);
  for (auto& d : remembered_) std::memset(&d, 0, sizeof d);
}

void TVariableFrameCore::Remember() {
  const int type = EditRecord.distribution.distType;
  if (type >= 1 && type <= 15)
    remembered_[static_cast<std::size_t>(type)] = EditRecord.distribution;
}

// A slot holding that type gives its values back under the current name, otherwise the engine's
// defaults apply: a Normal edited, switched to Uniform and back gets its edited values again.
void TVariableFrameCore::Recall(int type) {
  const TDistribution& d = remembered_[static_cast<std::size_t>(type)];
  if (d.distType == type) {
    TDistribution copy = d;
    std::memcpy(copy.name, EditRecord.distribution.name, sizeof copy.name);
    EditRecord.distribution = copy;
  } else {
    EditRecord.distribution.distType = static_cast<uint8_t>(type);
    Process_extended_random_variable(&EditRecord, SetDistributionDefaultsOp);
  }
}

// common_ is reset to all true before ShowSelection ANDs into it. Differing types or a failed
// picture call return before the grid is shown; help takes one engine line for discrete variables,
// up to eight otherwise.
TVariableView TVariableFrameCore::Show(const std::string& modelFileName,
                                       const std::vector<int>& rows, int current, int rowsFit) {
  TVariableView v;
  for (auto& c : common_) c.fill(true);
  if (rows.empty() || Variable(rows.front()) == nullptr) {
    v.Message = "No variable selected";
    return v;
  }
  const bool typesDiffer = ShowSelection(v, rows, current);
  // The layout.
  const int type = EditRecord.distribution.distType;
  v.Discrete = type == DistDiscrete;
  if (v.Discrete) {
    TDisplaySettings s = CurrentDisplaySettings();
    s.quantperdistrib = 2;
    SetCurrentDisplaySettings(s);
  }
  TExtendedRandomVariable copy = EditRecord;
  const int lines = Ask(copy, DistributionPictureOp, EditRecord.representation);
  if (typesDiffer || lines < 0) return v;
  v.HideGrid = false;
  for (int i = 1; i <= std::min(lines, v.Discrete ? 1 : 8); ++i)
    v.HelpLines.push_back(Text(copy, i));
  if (IsFileBasedDistribution(type))
    ShowFileLine(v, modelFileName);
  else
    ShowColumns(v, rowsFit);
  return v;
}

bool TVariableFrameCore::ShowSelection(TVariableView& v, const std::vector<int>& rows,
                                       int current) {
  v.Enabled = true;
  // A current row outside the selection falls back to the first selected row.
  if (std::find(rows.begin(), rows.end(), current) == rows.end()) current = rows.front();
  EditRecord = *Variable(current);
  v.Linked = Linked(current);
  int linkedRow = v.Linked ? current : -1;
  bool typesDiffer = false, descriptionsDiffer = false;
  v.Name = Cp437ToUtf8(ShortStringView(EditRecord.distribution.name));
  for (int r : rows) {
    if (r == current) continue;
    const TExtendedRandomVariable* other = Variable(r);
    if (other == nullptr) continue;
    // MarkCommonCells comes first so that it runs for every row even after typesDiffer is set.
    typesDiffer = !MarkCommonCells(EditRecord, *other, common_) || typesDiffer;
    descriptionsDiffer =
        descriptionsDiffer || !common::SameNameAscii(ShortStringView(other->description),
                                                     ShortStringView(EditRecord.description));
    v.Name += "; " + Cp437ToUtf8(ShortStringView(other->distribution.name));
    if (linkedRow < 0 && Linked(r)) linkedRow = r;
  }
  // Only a single selection stores its distribution for Recall.
  if (rows.size() == 1) Remember();
  v.Linked = linkedRow >= 0;
  v.Description = descriptionsDiffer ? "" : Cp437ToUtf8(ShortStringView(EditRecord.description));
  v.TypeIndex = typesDiffer ? -1 : DistributionIndex(EditRecord.distribution.distType);
  // Renaming needs one unlinked variable; a linked one in the selection locks type, description
  // and values.
  v.NameEnabled = rows.size() == 1 && !v.Linked;
  v.TypeEnabled = v.DescriptionEnabled = !v.Linked;
  v.Editable = !v.Linked;
  if (v.Linked) {
    char file[1024] = {};
    GetLinkedFile(linkedRow + 1, ObjRandomVariable, file);
    v.Message = "Link from: " + ExtractFileName(MixedTextToUtf8(file));
  }
  return typesDiffer;
}

// An empty name shows in colour 128; a name found neither against the model's folder nor as a bare
// name in the current folder shows in colour 255.
void TVariableFrameCore::ShowFileLine(TVariableView& v, const std::string& modelFileName) const {
  const int type = EditRecord.distribution.distType;
  v.HideGrid = true;
  v.FileLine = true;
  const std::string prefix = type == DistSampleFile ? "Prob. File: " : "Distr. File: ";
  if (!common_[0][0]) {
    v.FileText = "File: (multiple files)";
    return;
  }
  const std::string name =
      MixedTextToUtf8(type == DistSampleFile ? GetProbabilityFileName(EditRecord)
                                             : GetDistributionFileName(EditRecord));
  if (name.empty()) {
    v.FileColour = 128;
    v.FileText = prefix + "(not specified)";
  } else if (FileExists(AbsoluteFromModel(name, "", modelFileName)) ||
             FileExists(ExtractFileName(name))) {
    v.FileText = prefix + name;
  } else {
    v.FileColour = 255;
    v.FileText = prefix + "\"" + name + "\" (not found!)";
  }
}

// Columns beyond three are not asked for; a column shows within the engine's title count and takes
// values only within its editable count and while the frame is editable.
void TVariableFrameCore::ShowColumns(TVariableView& v, int rowsFit) const {
  TExtendedRandomVariable copy = EditRecord;
  const int updatable = Ask(copy, EditableRepresentationsOp, 1);
  const int titles = Ask(copy, RepresentationTitlesOp, 1);
  std::vector<std::string> titleTexts;
  for (int c = 1; c <= 3; ++c) titleTexts.push_back(c <= titles ? Text(copy, c) : "");
  for (int c = 1; c <= 3; ++c) {
    TVariableColumn& col = v.Columns[static_cast<std::size_t>(c - 1)];
    col.Shown = c <= titles;
    col.Title = titleTexts[static_cast<std::size_t>(c - 1)];
    col.Updatable = c <= updatable && v.Editable;
    if (col.Shown) FillColumn(v, col, c, rowsFit);
  }
}

// The label copy's slots are all set to MissingValue before labels are asked. A negative value
// result becomes the column's error and the red message. Rows stop at the first empty label, or
// past rowsFit for discrete variables; a cell is blank when the values failed, the selection
// differs there or the value is missing.
void TVariableFrameCore::FillColumn(TVariableView& v, TVariableColumn& col, int c,
                                    int rowsFit) const {
  TExtendedRandomVariable labels = EditRecord;
  for (int r = 0; r < ValueSlots; ++r) {
    const double missing = MissingValue;
    std::memcpy(&labels.values[r], &missing, sizeof missing);
  }
  const int count = Ask(labels, ValueLabelsOp, c);
  TExtendedRandomVariable values = EditRecord;
  const int result = Ask(values, DistributionValueTextsOp, c);
  if (result < 0) {
    col.Error = "(Variable error!): " + Trim(Text(values, -result));
    v.MessageRed = true;
    v.Message = col.Error;
  }
  for (int r = 1; r <= std::min(count, 20); ++r) {
    const std::string label = Trim(Text(labels, r));
    if (label.empty() || (v.Discrete && r > rowsFit)) break;
    col.Labels.push_back(label + "=");
    double x;
    std::memcpy(&x, &values.values[r - 1], sizeof x);
    const bool shown = result >= 0 &&
                       common_[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)] &&
                       !IsMissingValue(x);
    col.Cells.push_back(shown ? FormatNumber(x) : " ");
  }
}

// Every selected row except missing, linked ones and the edited variable itself (found by name)
// gets EditRecord's distribution with with4or8 and its description with with16. The distribution
// is compared and copied from distType to its end, all but the name, with samplePosition too; only
// a differing row gets an undo item, and only when a group is pending. EditRecord is written last
// and read back from the engine's record on success.
void TVariableFrameCore::WriteBack(TWorkbench& wb, const std::vector<int>& rows, bool with4or8,
                                   bool with16) {
  const std::string name(ShortStringView(EditRecord.distribution.name));
  CurrentUndoGroup* group = CurrentUndoGroup::Pending();
  for (int r : rows) {
    TExtendedRandomVariable* other = Variable(r);
    if (other == nullptr || Linked(r) || SameName(ShortStringView(other->distribution.name), name))
      continue;
    TExtendedRandomVariable copy = *other;
    if (with4or8 && (std::memcmp(&copy.distribution.distType, &EditRecord.distribution.distType,
                                 sizeof(TDistribution) - sizeof copy.distribution.name) != 0)) {
      if (group)
        group->AddItem(std::make_unique<TUndoRanVar>(UndoDistType | UndoDistParams, r + 1, copy));
      std::memcpy(&copy.distribution.distType, &EditRecord.distribution.distType,
                  sizeof(TDistribution) - sizeof copy.distribution.name);
      copy.samplePosition = EditRecord.samplePosition;
    }
    if (with16) {
      if (group) group->AddItem(std::make_unique<TUndoRanVar>(UndoDescription, r + 1, copy));
      std::memcpy(copy.description, EditRecord.description, sizeof copy.description);
    }
    TExtendedRandomVariable* out = nullptr;
    Update_extended_random_variable(&copy, &out, "", false);
  }
  TExtendedRandomVariable* out = nullptr;
  if (Update_extended_random_variable(&EditRecord, &out, "", false) > 0 && out) EditRecord = *out;
  (void)wb;
}

namespace {

// The 1-based position of the variable bearing this name, -1 when none does.
int RowOfName(const TExtendedRandomVariable& rv) {
  const std::string name(ShortStringView(rv.distribution.name));
  return ObjectPosition(Fetch_extended_random_variable(0, name.c_str()), ObjRandomVariable);
}

// A linked variable in the editor refuses the edit (with its message); the
// other selected ones that are linked are left out of it.
bool EditsLinked(TWorkbench& wb, const TExtendedRandomVariable& rv) {
  const int row = RowOfName(rv);
  return row > 0 && RefuseLinkedRow(wb, ObjRandomVariable, row - 1);
}

}  // namespace

// Nothing happens for a non-positive type, the same type without reset, or a linked variable.
// Reset also records the description. Reset and DistDiscrete take engine defaults, other types
// Recall's values; Remember after WriteBack keeps the new type's values.
bool TVariableFrameCore::ChangeType(TWorkbench& wb, const std::vector<int>& rows, int type,
                                    bool reset) {
  if (type <= 0 || (type == EditRecord.distribution.distType && !reset)) return false;
  if (EditsLinked(wb, EditRecord)) return false;
  CurrentUndoGroup group(wb.Undo);
  const uint8_t code =
      reset ? (UndoDistType | UndoDistParams | UndoDescription) : (UndoDistType | UndoDistParams);
  group.AddItem(std::make_unique<TUndoRanVar>(code, RowOfName(EditRecord), EditRecord));
  if (reset || type == DistDiscrete) {
    EditRecord.distribution.distType = static_cast<uint8_t>(type);
    Process_extended_random_variable(&EditRecord, SetDistributionDefaultsOp);
  } else {
    Recall(type);
  }
  SetModified(wb, true);
  WriteBack(wb, rows, true, false);
  Remember();
  group.Push();
  return true;
}

bool TVariableFrameCore::Reset(TWorkbench& wb, const std::vector<int>& rows) {
  return ChangeType(wb, rows, EditRecord.distribution.distType, true);
}

// Discrete variables have fixed column names; others take the engine's title line.
std::string TVariableFrameCore::ColumnName(int column) const {
  if (EditRecord.distribution.distType == DistDiscrete)
    return column == 1 ? "Value" : column == 2 ? "Probability" : "";
  TExtendedRandomVariable work = EditRecord;
  Ask(work, RepresentationTitlesOp, 1);
  return Trim(Text(work, column));
}

// work first gets the column's current values; then at most 20 cells overwrite its slots, an empty
// cell as MissingValue. A non-number stops before any undo group, leaving everything unchanged.
// representation is negated for cells from the edit. When the engine refuses the values the group
// is still pushed; on success only the distribution goes to EditRecord.
bool TVariableFrameCore::UpdateColumn(TWorkbench& wb, const std::vector<int>& rows, int column,
                                      const std::vector<std::string>& cells, bool fromEdit,
                                      std::string& message) {
  message.clear();
  if (EditsLinked(wb, EditRecord)) return false;
  const std::string title = ColumnName(column);
  TExtendedRandomVariable work = EditRecord;
  Ask(work, DistributionValueTextsOp, column);
  for (std::size_t r = 0; r < cells.size() && r < 20; ++r) {
    double value = MissingValue;
    if (!Trim(cells[r]).empty() && !TryParseNumber(value, Trim(cells[r]))) {
      message = "Error in the " + title + " column: \"" + Trim(cells[r]) +
                "\" is not a number (data not updated!)";
      LastUpdateFailed = true;
      return false;
    }
    std::memcpy(&work.values[r], &value, sizeof value);
  }
  CurrentUndoGroup group(wb.Undo);
  // Recorded as a distribution change, so that its undo step is named.
  group.AddItem(std::make_unique<TUndoRanVar>(UndoDistType | UndoDistParams, RowOfName(EditRecord),
                                              EditRecord));
  work.representation = fromEdit ? -column : column;
  const int result = Process_extended_random_variable(&work, EnterDistributionValuesOp);
  SetModified(wb, true);
  LastUpdateFailed = result < 0;
  if (result < 0) {
    message =
        "Error in the " + title + " column: " + Trim(Text(work, -result)) + " (data not updated!)";
    group.Push();  // its undo restores the unchanged values
    return false;
  }
  EditRecord.distribution = work.distribution;
  Remember();
  WriteBack(wb, rows, true, false);
  group.Push();
  return true;
}

// Returns -1 with a message when the name is refused or taken, 0 when nothing changes, 1 after
// renaming. renamed refers into the item the group now owns, so RenameReferences fills its
// FormulaTexts after the move; a failed update discards the group.
int TVariableFrameCore::Rename(TWorkbench& wb, const std::string& newName, std::string& message) {
  message = RefusedNameMessage(BlanksToUnderscores(newName));
  if (!message.empty()) return -1;
  const std::string name = Utf8ToCp437(BlanksToUnderscores(newName)).substr(0, MaxNameLength);
  const std::string oldName(ShortStringView(EditRecord.distribution.name));
  if (name.empty() || name == oldName) return 0;
  if (EditsLinked(wb, EditRecord)) return 0;
  CurrentUndoGroup group(wb.Undo);
  auto item = std::make_unique<TUndoObjectName>(ObjRandomVariable, name, oldName);
  TUndoObjectName& renamed = *item;
  group.AddItem(std::move(item));
  TExtendedRandomVariable* out = nullptr;
  if (Update_extended_random_variable(&EditRecord, &out, name.c_str(), true) <= 0) {
    group.Discard();
    message =
        "(Name not changed!): Function, variable or other object with the same name already exists";
    return -1;
  }
  if (out) EditRecord = *out;
  SetModified(wb, true);
  RenameInNaturalOrder(wb, ObjRandomVariable, common::LowerCaseAscii(oldName), out);
  message = RenameReferences(0, oldName, name, &renamed.FormulaTexts);
  group.Push();
  // A linked object the old name hid comes in, as Open brings it.
  ShowHiddenLinkedObjects(wb);
  return 1;
}

// Only DistFile100 and DistSampleFile count; an empty distribution file name counts as missing.
bool TVariableFrameCore::FileMissing(const std::string& modelFileName) const {
  const int type = EditRecord.distribution.distType;
  if (type != DistFile100 && type != DistSampleFile) return false;
  const std::string name = MixedTextToUtf8(GetDistributionFileName(EditRecord));
  return name.empty() || !(FileExists(AbsoluteFromModel(name, "", modelFileName)) ||
                           FileExists(ExtractFileName(name)));
}

bool TVariableFrameCore::SetDescription(TWorkbench& wb, const std::vector<int>& rows,
                                        const std::string& text) {
  if (EditsLinked(wb, EditRecord)) return false;
  CurrentUndoGroup group(wb.Undo);
  group.AddItem(std::make_unique<TUndoRanVar>(UndoDescription, RowOfName(EditRecord), EditRecord));
  // The description is kept as at most 100 bytes of code page 437 before WriteBack passes it on.
  SetShortString(EditRecord.description, std::string_view(Utf8ToCp437(text)).substr(0, 100));
  SetModified(wb, true);
  WriteBack(wb, rows, false, true);
  group.Push();
  return true;
}

}  // namespace tesmira::wb
