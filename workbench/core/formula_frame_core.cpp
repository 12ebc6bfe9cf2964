/*
 * Holds the formula editor's logic with no window. TFormulaSnapshots keeps a linear stack of edit
 * states. Undo and redo swap the stored state with the live one, so each snapshot holds whichever
 * side the edit is not showing. The symbol list, its sort and the completion popup read formulas
 * and random variables from the engine by 1-based index and predefined words by group, converting
 * code page 437 names to UTF-8. The writes take 0-based list rows and add one to reach engine
 * objects. They skip or refuse linked formulas and wrap each change in an undo group before
 * marking the workbench modified.
 */
#include "formula_frame_core.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "ascii_text.h"
#include "cp437.h"
#include "linked_names.h"
#include "list_order.h"
#include "model_helpers.h"
#include "name_rule.h"
#include "tesmira/formula.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tokenizer.h"
#include "undo_items.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

// ---- the edit's text undo ----------------------------------------------------------

void TFormulaSnapshots::TakeSnapshot(int kind, const TEditState& edit, bool caretMark) {
  // A caret move adds no step. It only retags the last snapshot, so typing after it starts a new
  // step instead of merging into the old one.
  if (!snaps_.empty()) {
    if (kind == SnapCaret) {
      snaps_.back().Kind = SnapCaret;
      return;
    }
    // Typing onto a typing snapshot merges into that one step. Any other kind retags the current
    // snapshot, so the next typing begins a fresh step.
    if (current_ >= 0 && snaps_[static_cast<std::size_t>(current_)].Kind == SnapTyping) {
      if (kind == SnapTyping) return;
      snaps_[static_cast<std::size_t>(current_)].Kind = kind;
    }
  } else if (kind == SnapCaret) {
    return;
  }
  // Resizing to the new index drops every snapshot past the current one, so a change made after
  // undoing discards the redo steps; e.g. with four snapshots and current_ 1, the list is cut to
  // two and the new snapshot becomes index 2.
  ++current_;
  snaps_.resize(static_cast<std::size_t>(current_));
  TSnap s{edit, kind};
  if (kind == SnapSymbol && caretMark) s.State.SelLength = 0;
  snaps_.push_back(std::move(s));
}

bool TFormulaSnapshots::Undo(TEditState& edit) {
  if (!CanUndo()) return false;
  // Swapping leaves the pre-undo state in the snapshot, where Redo swaps it back; e.g. with
  // snapshot A, edit B and current_ 0, Undo shows A, stores B and sets current_ to -1.
  std::swap(snaps_[static_cast<std::size_t>(current_)].State, edit);
  --current_;
  return true;
}

bool TFormulaSnapshots::Redo(TEditState& edit) {
  if (!CanRedo()) return false;
  ++current_;
  // Steps forward first and then swaps, the mirror of Undo's order.
  std::swap(snaps_[static_cast<std::size_t>(current_)].State, edit);
  return true;
}

void TFormulaSnapshots::Clear() {
  snaps_.clear();
  current_ = -1;
}

TEditState InsertSymbolText(const TEditState& edit, const std::string& symbol, bool shift,
                            bool caretMark, bool caretAfter) {
  TEditState e = edit;
  const int size = static_cast<int>(e.Text.size());
  // Clamped so that a stale selection cannot reach past the end of the text.
  e.SelStart = std::clamp(e.SelStart, 0, size);
  e.SelLength = std::clamp(e.SelLength, 0, size - e.SelStart);
  if (caretMark) e.SelLength = 0;
  std::string inserted = symbol;
  const char last = symbol.empty() ? '\0' : symbol.back();
  // Wraps the selection in the brackets: with "a+b", "b" selected and symbol "SQ()" under shift,
  // the inserted text is "SQ(b)" and the edit becomes "a+SQ(b)".
  if (!caretMark && shift && (last == ')' || last == '}' || last == ']'))
    inserted.insert(inserted.size() - 1, e.Text.substr(static_cast<std::size_t>(e.SelStart),
                                                       static_cast<std::size_t>(e.SelLength)));
  e.Text.replace(static_cast<std::size_t>(e.SelStart), static_cast<std::size_t>(e.SelLength),
                 inserted);
  // SelStart stays at the insertion point, so the whole inserted text ends up selected; caretAfter
  // instead puts the caret at its end.
  e.SelLength = static_cast<int>(inserted.size());
  if (caretAfter) {
    e.SelStart += e.SelLength;
    e.SelLength = 0;
  }
  return e;
}

std::string InsertMenuText(const std::string& caption, int tag) {
  std::string text;
  for (char c : caption)
    if (c != '&') text += c;
  // E.g. caption "S&um" with tag 2 gives "Sum{}"; any other tag adds nothing.
  if (tag == 1) text += "()";
  if (tag == 2) text += "{}";
  return text;
}

// ---- symbols ----------------------------------------------------------------------------

namespace {

struct TWordDescription {
  const char* Key;
  const char* Text;
};
// PredefinedDescription searches this table with SameName and takes the first match; a word that
// is not here gets an empty description.
const TWordDescription kDescriptions[] = {
    {"pi", "= 3.14159265358979"},
    {"<<", "=-infinite (-1.7*10^38)"},
    {">>", "=infinite (1.7*10^38)"},
    {"SQ", "square"},
    {"SRT", "square root"},
    {"EXP", "exponential"},
    {"LN", "natural logarithm"},
    {"LG10", "logarithm by 10"},
    {"SIN", "sine"},
    {"COS", "cosine"},
    {"TG", "tangent"},
    {"CTG", "cotangent"},
    {"ATAN", "arctangent"},
    {"SUM", "sum of VARYing argument"},
    {"PROD", "product of VARYing argument (see VARY func)"},
    {"GAM", "Gamma function"},
    {"LGAM", "Logarithmic Gamma function"},
    {"PREV", "calls value of UDF from previous sample."},
    {"MAX", "MAX{x1,..,xN}, ( N <= 100 )"},
    {"MIN", "MIN{x1,..,xN}, ( N <= 100 )"},
    {"i1", "The group of indicator  function i1{x1,..,xN}"},
    {"VARY", "VARY{Bound1, Bound2, Step}"},
};

// Case-insensitive substring test on ASCII letters; an empty filter lets every name through.
bool PassesFilter(const std::string& name, const std::string& filter) {
  return filter.empty() ||
         common::LowerCaseAscii(name).find(common::LowerCaseAscii(filter)) != std::string::npos;
}

// n is the engine's 1-based index. The name is read into a zeroed 256-byte buffer and then
// converted from code page 437.
std::string ObjectNameUtf8(int kind, int n) {
  char name[256] = {};
  Get_TSMObjectName(kind, Get_TSMObject(n, kind), name);
  return Cp437ToUtf8(name);
}

std::string ObjectDescription(int kind, int n) {
  const void* o = Get_TSMObject(n, kind);
  // Any kind other than formulas is read as an extended random variable; the callers here pass
  // only formulas and random variables.
  if (o == nullptr) return "";
  return Cp437ToUtf8(
      kind == ObjFormula
          ? ShortStringView(static_cast<const TUdf*>(o)->description)
          : ShortStringView(static_cast<const TExtendedRandomVariable*>(o)->description));
}

}  // namespace

std::vector<std::string> PredefinedWords(int group) {
  std::vector<std::string> words;
  const int n = GetNumberOfPredefinedFormulaStrings(group);
  // Strings 1..n are the group's words; string 0 is its title, which PredefinedGroupTitle reads.
  for (int i = 1; i <= n; ++i) {
    char word[256] = {};
    GetPredefinedFormulaString(group, i, word);
    words.push_back(Cp437ToUtf8(word));
  }
  return words;
}

std::string PredefinedGroupTitle(int group) {
  char title[256] = {};
  GetPredefinedFormulaString(group, 0, title);
  return Cp437ToUtf8(title);
}

std::string PredefinedDescription(const std::string& word) {
  for (const TWordDescription& d : kDescriptions)
    if (SameName(d.Key, word)) return d.Text;
  return "";
}

std::vector<std::string> ExternalTables(const std::string& modelFileName) {
  std::error_code ec;
  // A model file given as a bare name has an empty parent path, hence the "." fallback. The
  // error_code overloads end the listing on a failure instead of throwing.
  std::filesystem::path folder = modelFileName.empty()
                                     ? std::filesystem::current_path(ec)
                                     : std::filesystem::path(modelFileName).parent_path();
  if (folder.empty()) folder = ".";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::filesystem::path& p = entry.path();
    if (common::LowerCaseAscii(p.extension().string()) == ".dis")
      names.push_back(p.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<TSymbolItem> FillSymbolList(unsigned bits, const std::string& filter,
                                        const std::string& modelFileName, int sortState,
                                        int sortColumn) {
  std::vector<TSymbolItem> items;
  // Table items get "()" and the model's folder as their description, and Data stays -1. They are
  // listed whatever the filter.
  if (bits & SymbTables) {
    std::string folder = modelFileName.empty()
                             ? std::filesystem::current_path().generic_string() + "/"
                             : ExtractFileFolder(modelFileName);
    for (const std::string& t : ExternalTables(modelFileName))
      items.push_back({t + "()", folder, SymTable, -1});
  }
  if (bits & SymbFormulas)
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjFormula); ++n) {
      std::string name = ObjectNameUtf8(ObjFormula, n);
      if (PassesFilter(name, filter))
        items.push_back({name, ObjectDescription(ObjFormula, n), SymFormula, n});
    }
  // Groups go in list order: multi-argument functions get "{}", one-argument functions get "()"
  // and constants stay bare.
  const std::pair<unsigned, int> groups[] = {
      {SymbFunctionsN, 2}, {SymbFunctions1, 1}, {SymbConstants, 0}};
  for (const auto& [bit, group] : groups) {
    if (!(bits & bit)) continue;
    for (const std::string& w : PredefinedWords(group))
      if (PassesFilter(w, filter))
        items.push_back({group == 2   ? w + "{}"
                         : group == 1 ? w + "()"
                                      : w,
                         PredefinedDescription(w),
                         group == 2   ? SymFunctionN
                         : group == 1 ? SymFunction1
                                      : SymConstant,
                         -1});
  }
  if (bits & SymbVariables)
    for (int n = 1; n <= Get_TSMObjectsNumber(ObjRandomVariable); ++n) {
      std::string name = ObjectNameUtf8(ObjRandomVariable, n);
      if (PassesFilter(name, filter))
        items.push_back({name, ObjectDescription(ObjRandomVariable, n), SymVariable, n});
    }
  // States 0 and 1 sort by the clicked column, ascending and descending. States 2 and 3, or no
  // column, sort by type, ascending and descending. The sort is stable, so items of one type keep
  // the order they were added in.
  const bool byType = sortColumn < 0 || sortState >= 2;
  const bool reverse = sortState == 1 || sortState == 3;
  std::stable_sort(items.begin(), items.end(), [&](const TSymbolItem& a, const TSymbolItem& b) {
    int c = byType ? a.Type - b.Type
                   : CompareText(sortColumn == 0 ? a.Caption : a.Description,
                                 sortColumn == 0 ? b.Caption : b.Description);
    return reverse ? c > 0 : c < 0;
  });
  return items;
}

void SymbolSortClick(int column, int& sortState, int& sortColumn) {
  // Clicking the sorted column cycles its state 0, 1, 2, 3 and back to 0. Clicking another column
  // only moves the sort there and keeps the state.
  if (column == sortColumn)
    sortState = (sortState + 1) % 4;
  else
    sortColumn = column;
}

std::string SymbolColumnCaption(const std::string& caption, int column, int sortState,
                                int sortColumn) {
  if (column != sortColumn) return caption;
  // Only the sorted column gets a mark, and only in states 0 and 1. In states 2 and 3 the list is
  // sorted by type, so no column shows a mark.
  if (sortState == 0) return caption + " <";
  if (sortState == 1) return caption + " >";
  return caption;
}

std::vector<std::string> PopupEntries(int functionKey, const std::string& modelFileName) {
  std::vector<std::string> entries;
  auto names = [&](int kind) {
    for (int n = 1; n <= Get_TSMObjectsNumber(kind); ++n)
      entries.push_back(ObjectNameUtf8(kind, n));
  };
  // F2 gives variables, F3 constants, F4 one-argument functions, F5 multi-argument functions, F6
  // formulas and F7 tables; any other key gives an empty list. Unlike the symbol list, no brackets
  // are added and no filter applies.
  switch (functionKey) {
    case 2: names(ObjRandomVariable); break;
    case 3: entries = PredefinedWords(0); break;
    case 4: entries = PredefinedWords(1); break;
    case 5: entries = PredefinedWords(2); break;
    case 6: names(ObjFormula); break;
    case 7: entries = ExternalTables(modelFileName); break;
    default: break;
  }
  return entries;
}

// ---- writes ---------------------------------------------------------------------------------

TFormulaSelection FormulaSelectionView(const std::vector<int>& rows) {
  TFormulaSelection s;
  // With no rows, or with no formula at the first row, Any stays false and every other field keeps
  // its default.
  if (rows.empty()) return s;
  auto* first = static_cast<TUdf*>(Get_TSMObject(rows.front() + 1, ObjFormula));
  if (first == nullptr) return s;
  s.Any = true;
  s.Current = rows.front();
  // Current starts at the first row and moves to each later linked row, so when any row is linked
  // it ends on the last linked one.
  s.Linked = IsLinkedTSMObject(rows.front() + 1, ObjFormula) > 0;
  s.Names = ObjectNameUtf8(ObjFormula, rows.front() + 1);
  const std::string text(ShortStringView(first->text));
  const std::string description(ShortStringView(first->description));
  bool sameText = true, sameDescription = true;
  // Rows without a formula are skipped. Text and description are shown only when every remaining
  // formula matches the first under CompareText; otherwise the field is left empty.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    auto* f = static_cast<TUdf*>(Get_TSMObject(rows[i] + 1, ObjFormula));
    if (f == nullptr) continue;
    s.Names += "; " + ObjectNameUtf8(ObjFormula, rows[i] + 1);
    sameText = sameText && CompareText(std::string(ShortStringView(f->text)), text) == 0;
    sameDescription = sameDescription &&
                      CompareText(std::string(ShortStringView(f->description)), description) == 0;
    if (IsLinkedTSMObject(rows[i] + 1, ObjFormula) > 0) {
      s.Linked = true;
      s.Current = rows[i];
    }
  }
  s.Text = sameText ? Cp437ToUtf8(text) : "";
  s.Description = sameDescription ? Cp437ToUtf8(description) : "";
  if (s.Linked) {
    char file[1024] = {};
    GetLinkedFile(s.Current + 1, ObjFormula, file);
    s.LinkHint = "Link from: " + ExtractFileName(MixedTextToUtf8(file));
  }
  // The name can be edited only for a single unlinked formula. A linked one makes the text
  // read-only and disables the description.
  s.NameEnabled = !s.Linked && rows.size() == 1;
  s.TextReadOnly = s.Linked;
  s.DescriptionEnabled = !s.Linked;
  return s;
}

namespace {

// Writes one field of every selected formula in one undo group.
template <typename Write>
bool WriteSelected(TWorkbench& wb, const std::vector<int>& rows, uint8_t code, Write write) {
  // All items go into one group, which is pushed even when every row was skipped. The workbench is
  // marked modified only when some formula was written.
  CurrentUndoGroup group(wb.Undo);
  bool any = false;
  for (int row : rows) {
    auto* f = static_cast<TUdf*>(Get_TSMObject(row + 1, ObjFormula));
    if (f == nullptr || IsLinkedTSMObject(row + 1, ObjFormula) > 0) continue;
    // The undo item takes the formula as it stands before the write. The change is then made on a
    // copy and handed to the engine.
    group.AddItem(std::make_unique<TUndoUDF>(code, row + 1, *f));
    TUdf copy = *f;
    write(copy);
    TUdf* out = nullptr;
    if (ShortStringView(f->name).empty())
      *f = copy;  // found by name in the engine, and it has none
    else
      Update_UDF(&copy, &out, "");
    any = true;
  }
  group.Push();
  if (any) SetModified(wb, true);
  return any;
}

}  // namespace

bool CommitFormulaText(TWorkbench& wb, const std::vector<int>& rows, const std::string& text,
                       std::string& message) {
  // The text is converted to code page 437 before it is counted, so the 255 limit is in
  // single-byte characters. E.g. a 300-character text gives "Formula is 45 characters over the
  // maximum length; " followed by its first 255 characters, and the whole message is then cut to
  // 255.
  std::string clean = Utf8ToCp437(text);
  RemoveBlanks(clean);
  message.clear();
  if (clean.size() > 255) {
    message = ("Formula is " + std::to_string(clean.size() - 255) +
               " characters over the maximum length; " + Cp437ToUtf8(clean.substr(0, 255)))
                  .substr(0, 255);
    return false;
  }
  // Returns true once the length fits, even when WriteSelected skipped every row as linked or
  // missing.
  WriteSelected(wb, rows, UndoFormulaText, [&](TUdf& u) { SetShortString(u.text, clean); });
  return true;
}

bool CommitFormulaDescription(TWorkbench& wb, const std::vector<int>& rows,
                              const std::string& text) {
  // Cut to 100 code page 437 characters; the result tells whether any selected formula took it.
  const std::string d = Utf8ToCp437(text).substr(0, 100);
  return WriteSelected(wb, rows, UndoDescription,
                       [&](TUdf& u) { SetShortString(u.description, d); });
}

bool VerifyFormulaText(int row, const std::string& text, std::string& message) {
  TUdf* f = static_cast<TUdf*>(Get_TSMObject(row + 1, ObjFormula));
  // The zeroed 512-byte buffer holds the text, at most 255 bytes and so always terminated, and the
  // engine's message comes back in the same buffer.
  char buffer[512] = {};
  std::string t = Utf8ToCp437(text).substr(0, 255);
  std::memcpy(buffer, t.data(), t.size());
  double value = 0;
  // A result of 1 means the engine accepted the text; any other result leaves its diagnostic in
  // the buffer.
  if (Process_UDF(&f, buffer, &value) == 1) {
    message = "Formula/UDF is OK.";
    return true;
  }
  message = Cp437ToUtf8(buffer);
  return false;
}

namespace {

// Recording stays as it was found, whatever path the rename leaves by.
class TRecordingGuard {
 public:
  // Notes whether undo was recording on entry, and the destructor re-enables recording only in
  // that case. So a guard that switched recording off turns it back on at every return.
  TRecordingGuard(TUndo& undo, bool off) : undo_(undo), was_(undo.Recording()) {
    if (off) undo_.DisableRecording();
  }
  ~TRecordingGuard() {
    if (was_) undo_.EnableRecording();
  }
  TRecordingGuard(const TRecordingGuard&) = delete;
  TRecordingGuard& operator=(const TRecordingGuard&) = delete;

 private:
  TUndo& undo_;
  bool was_;
};

}  // namespace

int RenameFormula(TWorkbench& wb, int row, const std::string& newName, std::string& message) {
  // A name refused by the naming rule returns -2 with the rule's message. A missing formula, an
  // empty name or a linked row returns -1 with an empty message.
  message = RefusedNameMessage(BlanksToUnderscores(newName));
  if (!message.empty()) return -2;
  auto* f = static_cast<TUdf*>(Get_TSMObject(row + 1, ObjFormula));
  const std::string name = Utf8ToCp437(BlanksToUnderscores(newName)).substr(0, MaxNameLength);
  if (f == nullptr || name.empty() || RefuseLinkedRow(wb, ObjFormula, row)) return -1;
  // A formula never named shows the directory's name but has none.
  const std::string oldName(ShortStringView(f->name));
  if (SameName(oldName, name)) return 0;
  // Taken before the engine updates the object and later passed to RenameInNaturalOrder together
  // with the updated object.
  const std::string identity = ObjectIdentity(ObjFormula, f);
  // A formula that had no name is renamed with undo recording switched off.
  TRecordingGuard guard(wb.Undo, oldName.empty());
  CurrentUndoGroup group(wb.Undo);
  auto item = std::make_unique<TUndoObjectName>(ObjFormula, name, oldName);
  // The reference is taken before the item is moved into the group, so that its FormulaTexts can
  // be handed to RenameReferences later.
  TUndoObjectName& renamed = *item;
  group.AddItem(std::move(item));
  // The engine takes a name a nameless formula is shown by; the list would
  // then show it twice.
  const TUdf* shown = Fetch_UDF(0, name.c_str());
  TUdf* out = nullptr;
  // A different formula already found under the new name refuses the rename. A result of 0 or less
  // from the engine likewise discards the group and returns -1.
  const int result = shown && shown != f ? -1 : Update_UDF(f, &out, name.c_str());
  if (result <= 0) {
    group.Discard();
    return -1;
  }
  SetModified(wb, true);
  RenameInNaturalOrder(wb, ObjFormula, identity, out);
  // References are rewritten only when there was an old name, and message takes their report. The
  // group is pushed after this, so its item already carries the texts.
  if (!oldName.empty()) message = RenameReferences(result, oldName, name, &renamed.FormulaTexts);
  group.Push();
  // A linked object the old name hid comes in, as Open brings it.
  ShowHiddenLinkedObjects(wb);
  return 1;
}

}  // namespace tesmira::wb
