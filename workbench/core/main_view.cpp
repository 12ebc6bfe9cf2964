#include "main_view.h"

#include <cstdio>

#include "ascii_text.h"
#include "cp437.h"
#include "dependence_tree.h"
#include "file_commands.h"
#include "model_helpers.h"
#include "simulate_command.h"
#include "tesmira/distributions.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "utilities.h"

namespace tesmira::wb {

std::string VersionCaption() {
  char text[32];
  std::snprintf(text, sizeof text, "%3.1f", GetVelnarVersion());
  return std::string("Tesmira v") + text;
}

TWindowTitles BuildWindowTitles(bool fileOpen, const std::string& fileName, int fileKind,
                                int modelType) {
  if (!fileOpen) return {VersionCaption() + " - no file", "Tesmira"};
  const char* kind = "?";
  if (fileKind == 2 || fileKind == 5)
    kind = "Input";
  else if (fileKind == 3)
    kind = "Output";
  else if (fileKind == 4)
    kind = "Sample";
  // A new model has no name yet: no blank where it would stand.
  const std::string name = fileName.empty() ? std::string() : fileName + " ";
  std::string caption = VersionCaption() + " - " + name + "[" + kind + "]" +
                        (modelType == 2 ? " Formula Model" : " Zozivor Model");
  return {caption,
          fileName.empty() ? std::string("Tesmira") : ExtractFileName(fileName) + " - Tesmira"};
}

std::vector<TViewStep> DecodeViewMask(unsigned mask) {
  // clang-format off
  static const std::pair<unsigned, TViewStep> kOrder[] = {
      {ViewCaption, TViewStep::Caption},         {ViewVariables, TViewStep::VariableList},
      {ViewFormulas, TViewStep::FormulaList},     {ViewDependence, TViewStep::Dependence},
      {ViewLinks, TViewStep::LinkManager},     {ViewEnsureSelection, TViewStep::EnsureSelection},
      {ViewChoosePanel, TViewStep::ChoosePanel},     {ViewGraphRebuild, TViewStep::GraphRebuild},
      {ViewGraph, TViewStep::GraphState}};
  // clang-format on
  std::vector<TViewStep> steps;
  for (const auto& [bit, step] : kOrder)
    if (mask & bit) steps.push_back(step);
  return steps;
}

bool ViewSelectsFirstItem(unsigned mask) {
  return (mask & ViewCaption) && !(mask & ViewKeepSelection);
}

bool AddToRecentFiles(std::array<std::string, 4>& entries, const std::string& name) {
  if (name.empty()) return false;
  std::size_t at = entries.size() - 1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (common::SameNameAscii(entries[i], name)) {
      at = i;
      break;
    }
  for (std::size_t i = at; i > 0; --i) entries[i] = entries[i - 1];
  entries[0] = name;
  return true;
}

bool SaveButtonEnabled(bool fileOpen, int fileKind, bool modified, bool hasFileName,
                       TReportTag reportTag) {
  if (fileOpen && (((fileKind == 2 || fileKind == 5) && modified && hasFileName) || !hasFileName))
    return true;
  return fileKind == 3 && reportTag != TReportTag::Empty;
}

TSaveAsTarget SaveAsTarget(bool reportPanel, TReportTag reportTag, bool hasReportDocument,
                           int fileKind) {
  // The panel's placeholder is no report: it is never written over a file.
  if (reportPanel && reportTag == TReportTag::OfficeDocument && hasReportDocument)
    return TSaveAsTarget::ReportDocument;
  if (reportPanel && reportTag != TReportTag::Empty) return TSaveAsTarget::Report;
  if (fileKind == 2 || fileKind == 5) return TSaveAsTarget::Model;
  return TSaveAsTarget::Nothing;
}

std::string FormatIndexCaption(int kind, int number) {
  int count = Get_TSMObjectsNumber(kind);
  std::size_t digits = count <= 9 ? 1 : count <= 99 ? 2 : count <= 999 ? 3 : 4;
  std::string text = std::to_string(number);
  if (text.size() < digits) text.insert(0, digits - text.size(), ' ');
  return text;
}

namespace {

std::string LinkFileOf(int kind, int number) {
  if (!IsLinkedTSMObject(number, kind)) return {};
  char name[1024] = {};
  GetLinkedFile(number, kind, name);
  return ExtractFileName(MixedTextToUtf8(name));
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

std::string ObjectListCell(int kind, int row, int column, const TSavedDescriptions* shown) {
  const int number = row + 1;
  void* object = Get_TSMObject(number, kind);
  if (object == nullptr) return column == 0 ? "idx " + std::to_string(number) + " is nil" : "";
  switch (column) {
    case 0: return FormatIndexCaption(kind, number);
    case 1: {
      char name[256] = {};
      Get_TSMObjectName(kind, object, name);
      return Cp437ToUtf8(name);
    }
    case 4: return LinkFileOf(kind, number);
    default: break;
  }
  if (kind == ObjFormula) {
    auto* udf = static_cast<TUdf*>(object);
    return Cp437ToUtf8(column == 2 ? ShortStringView(udf->text)
                                   : ShortStringView(udf->description));
  }
  auto* rv = static_cast<TExtendedRandomVariable*>(object);
  if (column == 3 && shown) return shown->Description(rv);
  if (column == 3) return Cp437ToUtf8(ShortStringView(rv->description));
  TExtendedRandomVariable copy = *rv;
  if (Process_extended_random_variable(&copy, DistributionTitleOp) <= 0) return {};
  std::string text = Trimmed(Cp437ToUtf8(ShortStringView(copy.text[0])));
  const int type = rv->distribution.distType;
  if (type == 11 || type == 12 || type == 14 || type == 15)
    text += ": " + ExtractFileName(MixedTextToUtf8(GetDistributionFileName(*rv)));
  return text;
}

}  // namespace tesmira::wb

#include "tesmira/formula.h"
#include "tokenizer.h"
#include "workbench.h"

namespace tesmira::wb {

bool IsEmptyUnusedFormula(int number) {
  auto* udf = static_cast<TUdf*>(Get_TSMObject(number, ObjFormula));
  if (udf == nullptr) return false;
  std::string_view text = ShortStringView(udf->text);
  if (!(text.empty() || (text.size() == 1 && text[0] == '\0'))) return false;
  TTok pattern{TokId, common::LowerCaseAscii(ShortStringView(udf->name))};
  const int count = Get_TSMObjectsNumber(ObjFormula);
  for (int i = 1; i <= count; ++i) {
    auto* other = static_cast<TUdf*>(Get_TSMObject(i, ObjFormula));
    if (other && FindToken(pattern, ShortStringView(other->text)) > 0) return false;
  }
  return true;
}

int RemoveEmptyFormulas() {
  int removed = 0;
  for (int i = Get_TSMObjectsNumber(ObjFormula); i >= 1; --i)
    if (IsEmptyUnusedFormula(i)) {
      Delete_TSMObject(Get_TSMObject(i, ObjFormula));
      ++removed;
    }
  return removed;
}

bool CheckFormulaSet(TWorkbench& wb, bool interactive, bool formulasPanelVisible) {
  if (Get_TSMObjectsNumber(ObjFormula) == 0) return true;
  TUdf* failing = nullptr;
  char text[512] = {};
  double value = 0;
  if (Process_UDF(&failing, text, &value) == 1) return true;
  std::string message = Cp437ToUtf8(text).substr(0, 255);
  if (failing != nullptr) {
    message = (Cp437ToUtf8(ShortStringView(failing->name)) + ": " + message).substr(0, 255);
    const int index = Get_TSMObjectIndex(failing, ObjFormula);
    wb.Ui().UpdateView(ViewFormulas);
    if (index > 0) {
      wb.Ui().SelectListItem(TObjectList::Formulas, index - 1);
      wb.Ui().ListClick(TObjectList::Formulas);
    }
  }
  if (interactive) {
    TAnswer a = wb.Prompt().Ask(
        TMessageKind::Error,
        "A diagnostic error:\n\r" + message + "\n\r" + "Would you like to edit this udf?.",
        BtnYesNoCancel);
    if (a == TAnswer::No) return true;
    if (a == TAnswer::Yes) wb.Ui().ChangePanel(TPanel::Formulas);
    return false;
  }
  message = "Formula/UDF check failed with message:\n\r" + message;
  if (formulasPanelVisible) {
    wb.Prompt().Ask(TMessageKind::Error, message, BtnOk);
  } else if (wb.Prompt().Ask(TMessageKind::Error,
                             message + "\n\r\n\r" + "Switch to Formula/UDF view?",
                             BtnYesNo) == TAnswer::Yes) {
    wb.Ui().ChangePanel(TPanel::Formulas);
  }
  return false;
}

}  // namespace tesmira::wb

#include <algorithm>
#include <memory>
#include <set>

#include "name_rule.h"
#include "tesmira/record_checks.h"
#include "undo_items.h"

namespace tesmira::wb {

namespace {

// The name a column's variable is given: the column's name (cut to the
// field) when no object and no other column has it and its letters pass
// the name rule of a typed name (letters the formulas read); otherwise the
// name made readable and counted up until it is free. given: the names
// taken earlier in the batch.
std::string SampleVariableName(const std::string& utf8Column,
                               const std::set<std::string>& fileNames,
                               const std::set<std::string>& given) {
  // The model holds names in code page 437: the letters it has are kept, the
  // others made readable.
  const std::string column = Utf8ToCp437(utf8Column);
  const std::string readable = ReadableStoredName(column.substr(0, MaxNameLength));
  const bool accepted = readable == column.substr(0, MaxNameLength);
  std::string name = readable.substr(0, MaxNameLength);
  auto taken = [&](const std::string& n) {
    const std::string lower = common::LowerCaseAscii(n);
    int32_t kind = 0;
    return given.count(lower) > 0 || Object_exists(n.c_str(), &kind) != 0 ||
           (!(accepted && n == column) && fileNames.count(lower) > 0);
  };
  for (int guard = 0; guard < 100000 && taken(name); ++guard)
    name = UniqueObjectName(name, ObjRandomVariable).substr(0, MaxNameLength);
  return name;
}

}  // namespace

std::string SampleFileFault(const std::string& fileName) {
  char cause[256] = {};
  const int32_t line = LoadSampleFileHeaderFault(fileName.c_str(), cause, sizeof cause);
  std::string text = "Wrong or corrupt format of the sample file.\n" + fileName;
  if (line < 0) text += ", line " + std::to_string(-static_cast<int64_t>(line));
  if (cause[0] != '\0') text += ": " + std::string(cause);
  return text + ".";
}

int CreateVariablesFromSampleFile(TWorkbench& wb, const std::string& fileName,
                                  const TSampleNameChoice& ask) {
  auto inputs = std::make_unique<TSampleList>();
  auto outputs = std::make_unique<TSampleList>();
  if (LoadSampleFileHeader(fileName.c_str(), inputs.get(), outputs.get()) <= 0) {
    wb.Prompt().Show(TMessageKind::Plain, SampleFileFault(fileName));
    return -1;
  }
  std::vector<std::string> names;
  // The engine reads the file's names (UTF-8, or an earlier engine's code
  // page 437) into code page 437, as the model holds them.
  for (const TSampleList* list : {inputs.get(), outputs.get()})
    for (int i = 0; i < list->count; ++i)
      names.push_back(Cp437ToUtf8(ShortStringView(list->entries[i].name)));
  // One flag per position: a name that occurs twice is still chosen by place.
  std::vector<char> chosen(names.size(), 1);
  if (ask && (!ask(names, chosen) || chosen.size() != names.size())) return -1;
  if (std::find(chosen.begin(), chosen.end(), 1) == chosen.end()) return -1;
  const std::string path =
      wb.CurrentFileName.empty() ? fileName : RelativeToModel(fileName, "", wb.CurrentFileName);
  // The record holds 126 characters; a longer path would name another file.
  if (path.size() > 126) {
    wb.Prompt().Show(TMessageKind::Error,
                     "The path of the sample file is longer than 126 characters:\r" + path);
    return -1;
  }
  SetModified(wb, true);
  CurrentUndoGroup group(wb.Undo);
  bool warned = false;
  int added = 0;
  std::set<std::string> fileNames, given;
  for (const std::string& n : names) fileNames.insert(common::LowerCaseAscii(Utf8ToCp437(n)));
  std::vector<TImportNote> notes;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!chosen[i]) continue;
    TExtendedRandomVariable rv;
    std::memset(&rv, 0, sizeof rv);
    const std::string name = SampleVariableName(names[i], fileNames, given);
    if (Cp437ToUtf8(name) != names[i])  // notes hold code page 437, as the model
      notes.push_back({ImportNoteRenamed, Utf8ToCp437(names[i]), name});
    SetShortString(rv.distribution.name, name);
    rv.distribution.distType = DistSampleFile;
    SetShortString(rv.distribution.u.sample.sampleFile, path);  // the user's own bytes
    rv.samplePosition = static_cast<int16_t>(i + 1);            // the column the run reads, 1-based
    const int n = Create_TSMObject(ObjRandomVariable, &rv);
    if (n > 0) {
      given.insert(common::LowerCaseAscii(name));
      group.AddItem(
          std::make_unique<TUndoRanVar>(0x20, Get_TSMObjectsNumber(ObjRandomVariable), rv));
      ++added;
      continue;
    }
    if (!warned) {
      warned = true;
      RanvarOverflowMessage(false);
    }
    notes.push_back(
        {ImportNoteRefused, Utf8ToCp437(names[i]), "no more variables fit into the model"});
  }
  group.Push();
  if (const std::string text = ImportNotesMessage(notes); !text.empty())
    wb.Prompt().Show(TMessageKind::Warning, "From " + ExtractFileName(fileName) + ":\n" + text);
  return added;
}

int BatchCreateFromSampleFile(TWorkbench& wb, const TSampleNameChoice& ask) {
  TFileDialogOptions options;
  options.Title = "Open";
  options.Filter = "Sample file (.sam)|*.sam|All files (*.*)|*.*";
  options.InitialFolder = ExtractFileFolder(wb.CurrentFileName);
  std::vector<std::string> files;
  if (!wb.Chooser().ChooseOpen(options, files) || files.empty()) return -1;
  return CreateVariablesFromSampleFile(wb, files.front(), ask);
}

bool SampleFileBatchEnabled() { return Get_TSMObjectsNumber(ObjRandomVariable) == 0; }

}  // namespace tesmira::wb

namespace tesmira::wb {

std::string FormatDuration(long long seconds) {
  std::string text;
  long long rest = seconds;
  if (seconds > 3600) {
    text = std::to_string(seconds / 3600) + " h ";
    rest = seconds % 3600;
  }
  if (rest > 60) {
    text += std::to_string(rest / 60) + " m ";
    rest %= 60;
  }
  return text + std::to_string(rest) + " s";
}

TProgressTexts TransformProgressTexts(long long current, long long total, long long elapsed) {
  TProgressTexts t;
  t.Elapsed = "Elapsed: " + FormatDuration(elapsed) + "ec.";
  if (current > 0) {
    const long long remaining = elapsed * std::max(0LL, total - current) / current + 1;
    t.Elapsed += "  Remaining: ~" + FormatDuration(remaining) + "ec.";
  }
  long long percent = total > 0 ? std::max(0LL, current) * 100 / total : 0;
  t.Progress = "Conversion complete : " + std::to_string(std::min(percent, 99LL)) + " %";
  return t;
}

}  // namespace tesmira::wb

#include <filesystem>

#include "ini_file.h"
#include "tesmira/files.h"

namespace tesmira::wb {

TWindowPlace ReadLinkWindowPlace(const common::TIniFile& ini, int screenWidth, int screenHeight) {
  TWindowPlace p;
  p.Top = std::clamp(ini.ReadInteger("LinkWindow", "Top", -1), -1, screenHeight - 100);
  p.Left = std::clamp(ini.ReadInteger("LinkWindow", "Left", -1), -1, screenWidth - 100);
  if (p.Top == -1 || p.Left == -1) return {};
  p.Width = std::clamp(ini.ReadInteger("LinkWindow", "Width", -1), 50, 10000);
  p.Height = std::clamp(ini.ReadInteger("LinkWindow", "Height", -1), 50, 10000);
  return p;
}

namespace {

std::string LinkedFileName(int index) {
  char name[1024] = {};
  GetLinkedFile(index, 0, name);
  return name;
}

// The links from one on set aside: the names to link again, in their
// order, and the links whose files are missing or cannot be read with their
// places. Such a file brings no objects, and unlinked it could not be linked
// again: it keeps its entry, and its place once the others are back. The
// current structure's root goes by name: a linked root is read again as a
// new node, and the structure the dependence panel shows stays current.
struct TLinksAside {
  int First = 1;
  std::vector<std::string> Files;
  std::vector<std::pair<std::string, int>> Kept;
  std::string CurrentRoot;
};

TLinksAside SetLinksAside(int first) {
  TLinksAside aside;
  aside.First = first;
  if (void* root = GetCurrentDependenceStructureRoot(); LiveDependenceNode(root))
    aside.CurrentRoot = NodeObjectName(root);
  std::vector<int> present;
  for (int n = first; n <= GetLinkedFilesNumber(); ++n) {
    const TLinkFile file = LinkFile(n);
    if (file.State == TsmLinkPresent) {
      aside.Files.push_back(file.Stored);
      present.push_back(n);
    } else {
      aside.Kept.emplace_back(file.Stored, n);
    }
  }
  for (auto it = present.rbegin(); it != present.rend(); ++it) UnlinkTSMFile(*it);
  return aside;
}

// Reads the files set aside again and puts the kept links back in place.
// The kept links stand in their order from the first link set aside, the
// files read again after them: each goes to its place from the last one
// back, so that no move pushes a link already in place.
void ReadLinksAgain(const TLinksAside& aside) {
  for (const std::string& name : aside.Files) LoadTSMFile(name.c_str(), TsmLink);
  for (std::size_t k = aside.Kept.size(); k-- > 0;) {
    const auto& [name, place] = aside.Kept[k];
    int at = aside.First + static_cast<int>(k);
    if (LinkedFileName(at) != name) {
      at = 0;
      for (int n = 1; n <= GetLinkedFilesNumber() && at == 0; ++n)
        if (LinkedFileName(n) == name) at = n;
    }
    if (at > 0) MoveLinkedFile(at, std::min(place, GetLinkedFilesNumber()));
  }
  if (aside.CurrentRoot.empty() || LiveDependenceNode(GetCurrentDependenceStructureRoot())) return;
  if (void* node = Fetch_dep_node(0, aside.CurrentRoot.c_str()))
    SetCurrentDependenceStructureRoot(node, nullptr);
}

// Unlinks; on a failure asks whether to go on (false: stop).
bool UnlinkOrAsk(TWorkbench& wb, int index) {
  if (UnlinkTSMFile(index) >= 0) return true;
  return wb.Prompt().Ask(TMessageKind::Warning,
                         "There was a problem unlinking \"" +
                             ExtractFileName(LinkedFileName(index)) +
                             "\" Continue with other files?",
                         BtnYesNo) == TAnswer::Yes;
}

// The folder the relink dialog opens in: the file's the link reads, else
// the stored name's when that folder is there, else the model's.
std::string RelinkFolder(const TWorkbench& wb, const TLinkFile& link) {
  if (!link.Path.empty()) return ExtractFileFolder(link.Path);
  const std::string stored = ExtractFileFolder(link.Stored);
  std::error_code ec;
  if (!stored.empty() && std::filesystem::is_directory(stored, ec)) return stored;
  return ExtractFileFolder(wb.CurrentFileName);
}

}  // namespace

bool RelinkFile(TWorkbench& wb, int index) {
  const TLinkFile old = LinkFile(index);
  const std::string& oldName = old.Stored;
  TOpenDialog dialog;
  dialog.Options.Title = "Link";
  dialog.Options.Filter = "Tesmira input files (.tsm)|*.tsm";
  dialog.Options.InitialName = ExtractFileName(old.Shown());
  dialog.Options.InitialFolder = RelinkFolder(wb, old);
  if (!wb.Chooser().ChooseOpen(dialog.Options, dialog.Files) || dialog.Files.empty()) return false;
  dialog.Chosen = true;
  dialog.Files.resize(1);
  // A file that cannot be linked leaves the link as it is: once unlinked, a
  // file that is gone could not be linked again.
  if (const std::string why = LinkRefusal(wb, dialog.Files.front(), index); !why.empty()) {
    wb.Prompt().Show(TMessageKind::Warning,
                     why + "\nThe link to " + ExtractFileName(oldName) + " is kept.");
    return false;
  }
  // The new file takes the old one's place among the links: the links
  // after it are read again after it, as opening the saved model reads them,
  // so that a name two files share comes from the same file in the window
  // and in the model opened again. A link whose file is gone brings no
  // objects: it keeps its entry and the others go round it.
  const TLinksAside later = SetLinksAside(index + 1);
  if (UnlinkTSMFile(index) < 0) {
    wb.Prompt().Show(TMessageKind::Warning, "There was a problem when unlinking " + oldName);
    ReadLinksAgain(later);
    return false;
  }
  // The old file's objects are gone before the new file is read, so that a
  // file holding the same names (a copy elsewhere) brings all of its own.
  std::string linked;
  if (LoadModelFiles(wb, dialog, LoadLink, linked) == 0 && !oldName.empty())
    LoadTSMFile(oldName.c_str(), TsmLink);
  ReadLinksAgain(later);
  Update_TSMObjects(ObjDependenceNode);
  return true;
}

void MergeLinks(TWorkbench& wb, std::vector<int> indexes) {
  std::sort(indexes.begin(), indexes.end());
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    const int k = *it;
    for (int kind : {static_cast<int>(ObjRandomVariable), 0}) {
      const int count = Get_TSMObjectsNumber(kind);
      for (int i = count; i >= 1; --i) {
        if (IsLinkedTSMObject(i, kind) != k) continue;
        if (kind == ObjRandomVariable) RelativizeDistributionFile(wb, i);
        Merge_LinkedObjects(i, kind);
      }
    }
    if (!UnlinkOrAsk(wb, k)) break;
  }
}

namespace {

// Makes the dependence structure of a node the model's own: every node
// whose root is the node's root.
int MergeStructureOf(TWorkbench& wb, void* node) {
  void* root = node;
  Process_dep_node(node, &root, nullptr, DepNodeRoot);
  if (root == nullptr) root = node;
  int merged = 0;
  for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k) {
    void* q = Get_TSMObject(k, ObjDependenceNode);
    void* top = q;
    Process_dep_node(q, &top, nullptr, DepNodeRoot);
    if ((q != root && top != root) || IsLinkedTSMObject(k, ObjDependenceNode) <= 0) continue;
    if (Merge_LinkedObjects(k, ObjDependenceNode) > 0) ++merged;
    // The member's variable too: a structure of the model's own holds the
    // model's own variables, as a merged file's does.
    const int v = Variable_exists(NodeObjectName(q).c_str());
    if (v <= 0 || IsLinkedTSMObject(v, ObjRandomVariable) <= 0) continue;
    RelativizeDistributionFile(wb, v);
    if (Merge_LinkedObjects(v, ObjRandomVariable) > 0) ++merged;
  }
  return merged;
}

// The links' names, in their order.
std::vector<std::string> LinkNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= GetLinkedFilesNumber(); ++n) names.push_back(LinkedFileName(n));
  return names;
}

}  // namespace

int MergeLinkedRows(TWorkbench& wb, int kind, const std::vector<int>& rows) {
  // Names first: a merge does not move the rows, but the names say which
  // nodes to take along.
  std::vector<std::string> variables;
  int merged = 0;
  for (int row : rows) {
    const int n = row + 1;
    if (IsLinkedTSMObject(n, kind) <= 0) continue;
    if (kind == ObjRandomVariable) {
      RelativizeDistributionFile(wb, n);
      char name[256] = {};
      Get_TSMObjectName(kind, Get_TSMObject(n, kind), name);
      variables.push_back(name);
    }
    if (Merge_LinkedObjects(n, kind) > 0) ++merged;
  }
  for (const std::string& name : variables)
    if (void* node = Fetch_dep_node(0, name.c_str())) MergeStructureOf(wb, node);
  if (merged == 0) return 0;
  DropDeadLinks(wb, [] { ScanDeadLinks(); });
  // The files still hold what was merged: read again, they bring their
  // copies hidden behind the model's own, as opening the saved model does,
  // so that deleting or renaming a merged object lets the copy in at once.
  if (GetLinkedFilesNumber() > 0) {
    WithLinksAside(1, [] { return true; });
    Update_TSMObjects(ObjDependenceNode);
  }
  return merged;
}

void DropDeadLinks(TWorkbench& wb, const std::function<void()>& scan) {
  std::vector<TLinkFile> before;
  for (int n = 1; n <= GetLinkedFilesNumber(); ++n) before.push_back(LinkFile(n));
  scan();
  const std::vector<std::string> after = LinkNames();
  std::string gone;
  for (const TLinkFile& link : before)
    if (std::find(after.begin(), after.end(), link.Stored) == after.end())
      gone += "\n  " + ExtractFileName(MixedTextToUtf8(link.Shown())) +
              (link.State == TsmLinkMissing      ? " (its file is missing)"
               : link.State == TsmLinkUnreadable ? " (its file cannot be read)"
                                                 : "");
  if (!gone.empty())
    wb.Prompt().Show(TMessageKind::Information,
                     "No object of the model comes from these linked files any more; their "
                     "links were removed:" +
                         gone);
}

void RemoveLinks(TWorkbench& wb, std::vector<int> indexes) {
  std::sort(indexes.begin(), indexes.end());
  const int before = GetLinkedFilesNumber();
  const bool hadCurrent = LiveDependenceNode(GetCurrentDependenceStructureRoot());
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
    if (!UnlinkOrAsk(wb, *it)) break;
  if (indexes.empty() || GetLinkedFilesNumber() == before) return;
  // A later link whose objects the removed one's names refused brings them
  // now, as when the model is opened: the links after the first removed one
  // are read again in their order.
  if (LinksRefusedNames()) WithLinksAside(std::max(indexes.front(), 1), [] { return true; });
  // A tree's node the removed file's variable left without a variable or a
  // child goes, as Open leaves it out.
  Update_TSMObjects(ObjDependenceNode);
  // A current structure that went with the file leaves the model's first
  // structure current, as Open does (none when none is left).
  if (hadCurrent && !LiveDependenceNode(GetCurrentDependenceStructureRoot()))
    MakeFirstStructureCurrent();
}

bool WithLinksAside(int first, const std::function<bool()>& change) {
  const TLinksAside links = SetLinksAside(std::max(first, 1));
  const bool changed = change();
  ReadLinksAgain(links);
  return changed;
}

bool LinksRefusedNames() {
  for (int slot = 1;; ++slot) {
    const TTsmObjectEntry* e = Get_TSMObjectEntry(slot);
    if (e == nullptr) return false;
    if (e->link > 0 && e->duplicate != 0) return true;
  }
}

bool ShowHiddenLinkedObjects(TWorkbench& wb) {
  if (!LinksRefusedNames()) return false;
  WithLinksAside(1, [] { return true; });
  wb.Ui().UpdateView(ViewVariables | ViewFormulas | ViewDependence | ViewGraph | ViewGraphRebuild);
  return true;
}

bool LinkedObjectHolds(const std::string& name) {
  if (GetLinkedFilesNumber() == 0 || name.empty()) return false;
  void* object = Fetch_extended_random_variable(0, name.c_str());
  int kind = ObjRandomVariable;
  if (object == nullptr) {
    object = Fetch_UDF(0, name.c_str());
    kind = ObjFormula;
  }
  const int n = object ? Get_TSMObjectIndex(object, kind) : 0;
  return n > 0 && IsLinkedTSMObject(n, kind) > 0;
}

}  // namespace tesmira::wb
