#include "sample_variables.h"

#include <algorithm>
#include <memory>
#include <set>

#include "ascii_text.h"
#include "cp437.h"
#include "file_commands.h"
#include "model_helpers.h"
#include "name_rule.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/record_checks.h"
#include "tesmira/short_string.h"
#include "undo_items.h"
#include "utilities.h"
#include "workbench.h"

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
