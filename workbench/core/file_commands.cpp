#include "file_commands.h"

#include <algorithm>
#include <cmath>

#include "ascii_text.h"
#include "cp437.h"
#include "dependence_tree.h"
#include "linked_names.h"
#include "model_helpers.h"
#include "tesmira/model.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

bool IsOpeningMode(int mode) {
  return mode == LoadOpen || mode == LoadListed || mode == LoadConvert;
}

void Warn(TWorkbench& wb, const std::string& text) {
  wb.Prompt().Show(TMessageKind::Warning, text);
}
void Error(TWorkbench& wb, const std::string& text) { wb.Prompt().Show(TMessageKind::Error, text); }

bool ContainsNoCase(std::string_view text, std::string_view part) {
  return common::LowerCaseAscii(text).find(common::LowerCaseAscii(part)) != std::string::npos;
}

// The links of a written model that no longer find the file they read
// before it was written (the files, as given), and the warning naming them:
// the link table keeps at most TsmLinkNameBytes bytes of a name, and the
// engine keeps a link's old name when no name that fits finds its file from
// the saved model's folder.
std::string UnkeptLinksWarning(const std::vector<std::string>& before) {
  std::string named;
  int count = 0;
  for (int n = 1; n <= GetLinkedFilesNumber() && n <= static_cast<int>(before.size()); ++n) {
    const std::string& file = before[static_cast<std::size_t>(n - 1)];
    if (file.empty() || LinkFile(n).Path == file) continue;
    named += (count++ == 0 ? "" : ", ") + ExtractFileName(MixedTextToUtf8(file)) + " (a path of " +
             std::to_string(file.size()) + " bytes)";
  }
  if (count == 0) return {};
  const bool one = count == 1;
  return "The model was saved, but its link" + std::string(one ? " to " : "s to ") + named +
         " cannot keep " + (one ? "its file" : "their files") + ": a link keeps at most " +
         std::to_string(int{TsmLinkNameBytes}) + " bytes of its file's path, and no name that " +
         "short finds " + (one ? "the file" : "these files") +
         " from the saved model's folder, so opening the saved model may not find " +
         (one ? "it" : "them") +
         ". Move the files to a shorter path, save the model nearer to them, or merge them.";
}

// Whether the model was written to the file, else why not; a model that only
// links other files, or holds nothing yet, writes no entries and is written
// all the same. A written model whose links could not all be kept says
// which.
bool WriteModel(TWorkbench& wb, const std::string& fileName, std::string& why) {
  why.clear();
  std::vector<std::string> before;
  for (int n = 1; n <= GetLinkedFilesNumber(); ++n) before.push_back(LinkFile(n).Path);
  if (WriteTSMFile(fileName.c_str()) != TsmWriteFailed) {
    if (const std::string warning = UnkeptLinksWarning(before); !warning.empty())
      wb.Prompt().Show(TMessageKind::Warning, warning);
    return true;
  }
  char text[256] = {};
  RetrieveWriteErrorMessage(text);
  why = MixedTextToUtf8(text);
  return false;
}

bool RunAfterSaveHook(TWorkbench& wb, const std::string& fileName, std::string& why) {
  return !wb.AfterSaveHook || wb.AfterSaveHook(fileName, why);
}

// Writes the model to the file and runs the after-save hook; false with why
// telling the reason when either failed.
bool WriteAndHook(TWorkbench& wb, const std::string& fileName, std::string& why) {
  return WriteModel(wb, fileName, why) && RunAfterSaveHook(wb, fileName, why);
}

// A message followed by the reason of the failure, when one is known.
std::string WithCause(const std::string& text, const std::string& why) {
  return why.empty() ? text : text + ": " + why;
}

// "open." or "linked." when the file is already the model or one of its
// links in the mode; empty when it may be loaded.
std::string AlreadyOpen(const TWorkbench& wb, const std::string& name, int mode, int except = 0) {
  if ((mode == LoadMerge || mode == LoadLink) && SameFile(name, wb.CurrentFileName)) return "open.";
  if (mode == LoadLink) {
    for (int n = 1; n <= GetLinkedFilesNumber(); ++n) {
      if (n == except) continue;
      const TLinkFile linked = LinkFile(n);
      if (SameFile(name, AbsoluteFromModel(linked.Shown(), "", wb.CurrentFileName)))
        return "linked.";
    }
  }
  return "";
}

// Why a file may not be linked by its path, or empty: the link table keeps
// at most TsmLinkNameBytes bytes of a path, and a name cut short would not
// open again.
std::string LongLinkRefusal(const std::string& name) {
  if (name.size() <= TsmLinkNameBytes) return {};
  return "The path of " + ExtractFileName(name) + " is " + std::to_string(name.size()) +
         " bytes long; a link keeps at most " + std::to_string(int{TsmLinkNameBytes}) +
         " bytes of its file's path, so the model could not open it again. Move the file to a "
         "shorter path, or merge it.";
}

// Why a model file another window holds is not opened here, or empty.
std::string InUseRefusal(const std::string& name) {
  if (ModelFileInUse(name.c_str()) == 0) return {};
  return "The file " + ExtractFileName(name) +
         " is open in another window (or held by another program) and is not opened here.";
}

// Links the file. A variable of the file named like one of the model's
// latent nodes takes that node's name: the node gives way, and the links are
// read again so that the variable comes with its own tree, as opening the
// saved model gives it; the user is told which nodes went.
int LinkOverLatentNodes(TWorkbench& wb, const std::string& name) {
  std::vector<std::string> latent;
  for (int k = 1; k <= Get_TSMObjectsNumber(ObjDependenceNode); ++k)
    if (void* q = Get_TSMObject(k, ObjDependenceNode); q && IsLatentNode(q))
      latent.push_back(NodeObjectName(q));
  const int result = LoadTSMFile(name.c_str(), LoadLink);
  if (result <= 0) return result;
  std::string replaced;
  int count = 0;
  for (const std::string& n : latent)
    if (Variable_exists(n.c_str()) > 0) replaced += (count++ == 0 ? "" : ", ") + Cp437ToUtf8(n);
  if (count == 0) return result;
  // The nodes sync with the variables (the latent node named like one goes)
  // before the links are read again.
  Update_TSMObjects(ObjDependenceNode);
  if (LinksRefusedNames()) WithLinksAside(1, [] { return true; });
  Update_TSMObjects(ObjDependenceNode);
  const std::string file = ExtractFileName(MixedTextToUtf8(name));
  wb.Prompt().Show(
      TMessageKind::Warning,
      count == 1 ? "The latent node " + replaced + " has the name of a variable of " + file +
                       ": the linked variable, with its dependence tree, takes "
                       "its place."
                 : "The latent nodes " + replaced + " have the names of variables of " + file +
                       ": the linked variables, with their dependence trees, take "
                       "their places.");
  return result;
}

// Says how many objects of the file just loaded could not be read, with the
// names of the first ones that still show one.
std::string UnreadMessage(const std::string& shortName) {
  const int n = GetUnreadObjectsNumber();
  std::string text = "The file " + shortName + " is damaged: " + std::to_string(n) +
                     (n == 1 ? " object" : " objects") + " could not be read";
  constexpr int kNamesShown = 10;
  int shown = 0;
  bool more = false;
  for (int k = 1; k <= n; ++k) {
    char name[256] = {};
    GetUnreadObject(k, name);
    if (name[0] == 0) continue;
    if (shown == kNamesShown) {
      more = true;
      break;
    }
    text += (shown++ == 0 ? ": " : ", ") + Cp437ToUtf8(name);
  }
  if (more) text += ", ...";
  return text;
}

// Names the linked files that are there but could not be read: their links
// stay (no edit drops them), and their objects come back once they can be
// read. Empty when every link's file was read or is missing.
std::string UnreadableLinksMessage() {
  std::string names;
  for (int n = 1; n <= GetLinkedFilesNumber(); ++n)
    if (const TLinkFile link = LinkFile(n); link.State == TsmLinkUnreadable)
      names += "\n  " + MixedTextToUtf8(link.Path);
  if (names.empty()) return names;
  return "These linked files could not be read (damaged, or held by another window); "
         "their links are kept, without their objects:" +
         names;
}

// The notes the last legacy import left, in the order met.
std::vector<TImportNote> LegacyImportNotes() {
  std::vector<TImportNote> notes;
  const int n = GetLegacyImportNotesNumber();
  for (int k = 1; k <= n; ++k) {
    char first[256] = {}, second[256] = {};
    const int kind = GetLegacyImportNote(k, first, second);
    notes.push_back({kind, first, second});
  }
  return notes;
}

// A name as a message shows it: letters no list shows in caret notation.
std::string ShownName(std::string_view cp437) {
  std::string shown;
  for (char c : cp437) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      shown += '^';
      shown += static_cast<char>(u == 0x7F ? '?' : u + 0x40);
    } else {
      shown += c;
    }
  }
  // Appended, not added to a literal: some compilers warn about the latter.
  std::string quoted(1, '"');
  quoted += Cp437ToUtf8(shown);
  quoted += '"';
  return quoted;
}

}  // namespace

std::string ImportNotesMessage(const std::vector<TImportNote>& notes) {
  std::string damaged, renamed, refused;
  for (const TImportNote& n : notes) {
    if (n.Kind == ImportNoteDamaged)
      damaged += "The file " + Cp437ToUtf8(n.First) + " is damaged: " + Cp437ToUtf8(n.Second) +
                 ".\n";  // names of the file's objects in it are code page 437
    else if (n.Kind == ImportNoteMissing)
      damaged +=
          "The file " + Cp437ToUtf8(n.First) + " is missing: " + Cp437ToUtf8(n.Second) + ".\n";
    else if (n.Kind == ImportNoteRenamed)
      renamed += "  " + ShownName(n.First) + " became " + ShownName(n.Second) + "\n";
    else if (n.Kind == ImportNoteRefused)
      refused += "  " + ShownName(n.First) + ": " + n.Second + "\n";
  }
  std::string text = damaged;
  if (!renamed.empty())
    text += (text.empty() ? "" : "\n") + std::string("These names were changed on the way in:\n") +
            renamed;
  if (!refused.empty())
    text += (text.empty() ? "" : "\n") + std::string("These objects were not taken:\n") + refused;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string LinkRefusal(const TWorkbench& wb, const std::string& given, int except) {
  const std::string name = AbsolutePath(given);
  const std::string shortName = ExtractFileName(name);
  if (!FileExists(name)) return "This file does not exist";
  if (std::string already = AlreadyOpen(wb, name, LoadLink, except); !already.empty())
    return "The file " + shortName + " is already " + " " + already;
  if (std::string longName = LongLinkRefusal(name); !longName.empty()) return longName;
  if (std::string inUse = InUseRefusal(name); !inUse.empty()) return inUse;
  if (IsReadOnlyFile(name))
    return "The file \"" + shortName + "\" is read-only.  Please make sure you \r\n" +
           "gain writing permission to this file and try to open it again.";
  void* header = nullptr;
  if (GetFileHeader(name.c_str(), &header) != TsmKindModel)
    return "The file " + shortName + " doesn`t contain valid data";
  return {};
}

int LoadModelFiles(TWorkbench& wb, TOpenDialog& dialog, int mode, std::string& resultText,
                   bool* replaced) {
  resultText.clear();
  if (replaced) *replaced = false;
  int loaded = 0;
  if (IsOpeningMode(mode) && ConfirmSaveModel(wb) == TAnswer::Cancel) return 0;
  if (mode != LoadListed && !dialog.Chosen) {
    std::vector<std::string> names;
    if (!wb.Chooser().ChooseOpen(dialog.Options, names)) return 0;
    dialog.Files = names;
  }
  for (const std::string& given : dialog.Files) {
    // Every model name below this point is absolute: a run, a report or a
    // save must not depend on the folder the program happens to be in.
    const std::string name = AbsolutePath(given);
    const std::string shortName = ExtractFileName(name);
    if (!FileExists(name)) {
      if (mode != LoadConvert) Warn(wb, "This file does not exist");
      continue;
    }
    if (std::string already = AlreadyOpen(wb, name, mode); !already.empty()) {
      Warn(wb, "The file " + shortName + " is already " + " " + already);
      continue;
    }
    // A model another window holds is not opened twice: the two windows'
    // saves would write over each other's model.
    if (std::string inUse = SameFile(name, wb.CurrentFileName) ? "" : InUseRefusal(name);
        !inUse.empty()) {
      Warn(wb, inUse);
      continue;
    }
    if (std::string longName = mode == LoadLink ? LongLinkRefusal(name) : ""; !longName.empty()) {
      Warn(wb, longName);
      continue;
    }
    if (IsOpeningMode(mode)) {
      if (!NewModel(wb)) continue;
      if (replaced) *replaced = true;
    }
    if (IsReadOnlyFile(name)) {
      Warn(wb, "The file \"" + shortName + "\" is read-only.  Please make sure you \r\n" +
                   "gain writing permission to this file and try to open it again.");
      continue;
    }
    void* header = nullptr;
    int kind = GetFileHeader(name.c_str(), &header);
    int result = -1;
    switch (kind) {
      case TsmKindModel:
      case TsmKindOutput:
        // A merge removes the links no object comes from any more (a
        // missing file's among them): the user is told which.
        if (mode == LoadMerge)
          DropDeadLinks(wb, [&] { result = LoadTSMFile(name.c_str(), mode); });
        else if (mode == LoadLink)
          result = LinkOverLatentNodes(wb, name);
        else
          result = LoadTSMFile(name.c_str(), mode);
        break;
      case TsmKindSampleFile: result = LoadSampleFile(name.c_str()); break;
      case TsmKindLegacyUnreadable:
      case TsmKindLegacyModel: result = ConvertDOSFile(wb, name, mode); break;
      default: break;
    }
    bool legacy = kind == TsmKindLegacyUnreadable || kind == TsmKindLegacyModel;
    // A model file without objects of its own (only links, or nothing yet)
    // opens as that model.
    const bool opening = mode == LoadOpen || mode == LoadListed;
    if (result == 0 && kind == TsmKindModel && opening) result = 1;
    if (result > 0 && opening) {
      // An imported legacy model keeps the ".tsm" name the import gave it, so
      // that saving never writes over the legacy file.
      if (!legacy) wb.CurrentFileName = name;
      wb.CurrentFileKind = legacy ? FileKindLegacyModel : kind;
    }
    if (result == TsmReadNoMemory) {
      Error(wb, "No memory or the input file " + shortName + " is corrupted");
    } else if (result < 0) {
      Error(wb, "There was a problem reading the file. The file " + shortName +
                    " is locked, corrupt or has an unexpected format");
    } else if (result > 0) {
      // A linked file is one the user opened: it goes to the recent files;
      // so does a legacy file, whose model has no file of its own yet.
      resultText = mode == LoadLink || (legacy && mode != LoadConvert) ? name : wb.CurrentFileName;
      if (mode == LoadMerge || mode == LoadLink) wb.Modified = true;
      if ((kind == TsmKindModel || kind == TsmKindOutput) && GetUnreadObjectsNumber() > 0) {
        // Saving the model would lose the objects for good: it is not a copy of the file.
        Warn(wb, UnreadMessage(shortName));
        wb.Modified = true;
        if (IsOpeningMode(mode)) wb.CurrentFileDamaged = true;
      }
      if (IsOpeningMode(mode))
        if (const std::string unreadable = UnreadableLinksMessage(); !unreadable.empty())
          Warn(wb, unreadable);
      wb.FileOpen = true;
      ++loaded;
      if (mode != LoadConvert && ScanDuplicateNames() > 0) {
        // A model never saved has no file name to give.
        const std::string model = wb.CurrentFileName.empty() ? std::string("the model")
                                                             : ExtractFileName(wb.CurrentFileName);
        Warn(wb, "Some of the files linked to " + model +
                     " contain objects with duplicate names, - ignored");
      }
    } else if (!(mode == LoadConvert && Get_TSMObjectsNumber(0) > 0)) {
      Warn(wb, "The file " + shortName + " doesn`t contain valid data");
    }
  }
  if (mode == LoadConvert)
    resultText = loaded > 0 ? std::to_string(loaded) + " DOS files converted" : std::string();
  dialog.Files.clear();
  return loaded;
}

// After a write the model is the file's: an imported legacy model has
// become a model file.
void MarkSaved(TWorkbench& wb) {
  wb.Modified = false;
  wb.CurrentFileDamaged = false;
  if (wb.CurrentFileKind == FileKindLegacyModel) wb.CurrentFileKind = FileKindModelFile;
}

bool WriteModelFile(TWorkbench& wb, const std::string& fileName) {
  std::string why;
  const bool written = WriteModel(wb, fileName, why);
  if (written) wb.CurrentFileName = fileName;
  if (written && RunAfterSaveHook(wb, fileName, why)) {
    MarkSaved(wb);
    return true;
  }
  Error(wb, WithCause("There was a problem writing the file " + ExtractFileName(fileName), why));
  return false;
}

namespace {

TAnswer AskOverwrite(TWorkbench& wb, const std::string& name) {
  return wb.Prompt().Ask(TMessageKind::Warning,
                         "The file " + ExtractFileName(name) + " already exists. Overwrite?",
                         BtnYesNoCancel);
}

// Yes when the model may be written to its own file: the damaged file it came
// from is replaced only when the user agrees.
TAnswer AgreeToReplaceOwnFile(TWorkbench& wb, const std::string& name) {
  if (!wb.CurrentFileDamaged || !FileExists(name)) return TAnswer::Yes;
  return AskOverwrite(wb, name);
}

// Runs the save dialog: the chosen name completed with ".tsm" when it has no
// "."; an existing file only when the user agrees to overwrite it. False
// when the user cancels.
bool ChooseSaveName(TWorkbench& wb, const TFileDialogOptions& options, std::string& name) {
  TFileDialogOptions o = options;
  if (o.InitialName.empty()) o.InitialName = ExtractFileName(wb.CurrentFileName);
  if (!wb.Chooser().ChooseSave(o, name) || name.empty()) return false;
  name = AbsolutePath(name);
  if (ExtractFileName(name).find('.') == std::string::npos) name += ".tsm";
  return !FileExists(name) || AskOverwrite(wb, name) == TAnswer::Yes;
}

}  // namespace

std::string SaveModelAs(TWorkbench& wb, bool useDialog, const TFileDialogOptions& options) {
  std::string name = useDialog ? std::string() : wb.CurrentFileName;
  if (name.empty() && !ChooseSaveName(wb, options, name)) return "";
  if (!useDialog && AgreeToReplaceOwnFile(wb, name) != TAnswer::Yes) return "";
  return WriteModelFile(wb, name) ? name : std::string();
}

TAnswer ConfirmSaveModel(TWorkbench& wb) {
  // An output or sample file holds nothing the user changed and is never
  // saved by the workbench: its model is not written back over it.
  if (!wb.Modified || wb.CurrentFileKind == FileKindOutputFile ||
      wb.CurrentFileKind == FileKindSampleFile)
    return TAnswer::Yes;
  // A model never saved has no file name to show.
  const std::string name = ExtractFileName(wb.CurrentFileName);
  TAnswer answer =
      wb.Prompt().Ask(TMessageKind::Warning,
                      "The contents of the model file " + (name.empty() ? name : name + " ") +
                          "has been changed. Do you want to save the file?",
                      BtnYesNoCancel);
  if (answer != TAnswer::Yes) return answer;
  Mark_AllTSMObjectsSelected(true);
  if (wb.CurrentFileName.empty()) {
    // A model without a name is saved under a name the user chooses.
    TFileDialogOptions options;
    options.Title = "Save As";
    options.Filter = "Tesmira model files (*.tsm)|*.tsm";
    std::string name;
    if (!ChooseSaveName(wb, options, name)) return TAnswer::Cancel;
    if (WriteModelFile(wb, name)) return TAnswer::Yes;
  } else if (TAnswer replace = AgreeToReplaceOwnFile(wb, wb.CurrentFileName);
             replace != TAnswer::Yes) {
    // No leaves the file as it is and goes on without saving.
    return replace;
  } else if (std::string why; WriteAndHook(wb, wb.CurrentFileName, why)) {
    MarkSaved(wb);
    return TAnswer::Yes;
  } else {
    // The question as it stands, then the file and why it was not written.
    return wb.Prompt().Ask(TMessageKind::Warning,
                           "There was a problem writing file. Do you want to proceed?\n" +
                               WithCause(ExtractFileName(wb.CurrentFileName), why),
                           BtnOkCancel);
  }
  return wb.Prompt().Ask(TMessageKind::Warning,
                         "There was a problem writing file. Do you want to proceed?", BtnOkCancel);
}

bool CloseModel(TWorkbench& wb) {
  if (ConfirmSaveModel(wb) == TAnswer::Cancel) return false;
  End_data();
  return true;
}

bool NewModel(TWorkbench& wb) {
  bool ok = Init_data();
  if (!ok) Error(wb, "There was a problem initialising data");
  wb.CurrentFileName.clear();
  wb.Modified = false;
  wb.FileOpen = false;
  wb.CurrentFileKind = FileKindNone;
  wb.CurrentFileDamaged = false;
  // The lists of another model are not sorted, and remember no order.
  wb.ListSort = {};
  return ok;
}

bool NewModelAfterPrompt(TWorkbench& wb) {
  if (ConfirmSaveModel(wb) == TAnswer::Cancel) return false;
  return NewModel(wb);
}

void RefreshCurrentFileKind(TWorkbench& wb) {
  // An imported legacy model is not the file of its name until it is saved.
  if (!wb.FileOpen || wb.CurrentFileKind == FileKindLegacyModel) return;
  void* header = nullptr;
  wb.CurrentFileKind = GetFileHeader(wb.CurrentFileName.c_str(), &header);
}

std::string DOSTargetName(const std::string& fileName) {
  std::string name = ExtractFileName(fileName);
  return ExtractFileFolder(fileName) + name.substr(0, name.find('.')) + ".tsm";
}

int ConvertDOSFile(TWorkbench& wb, const std::string& fileName, int mode) {
  const std::string target = DOSTargetName(fileName);
  bool targetHasFormulas = false;
  if (mode == LoadConvert && FileExists(target)) {
    LoadTSMFile(target.c_str(), LoadOpen);
    int formulas = Get_TSMObjectsNumber(ObjFormula);
    targetHasFormulas = formulas > 0;
    if (targetHasFormulas && ContainsNoCase(fileName, ".fml")) return formulas;
  }
  uint8_t kind = 0;
  int count = DOStoTSMObjects(fileName.c_str(), &kind);
  if (kind == ObjDependenceNode && !(mode == LoadConvert && targetHasFormulas)) {
    kind = ObjFormula;
    count += DOStoTSMObjects("", &kind);
  }
  if (kind == ObjFormula) {
    kind = ObjRandomVariable;
    count += DOStoTSMObjects("", &kind);
  }
  if (const std::string notes = ImportNotesMessage(LegacyImportNotes()); !notes.empty())
    Warn(wb, notes);
  if (count <= 0) return count;
  if (mode != LoadConvert) {
    // The model lives in memory until it is saved to the target; a target
    // that exists already is another model, written over only when the
    // user agrees.
    wb.CurrentFileName = target;
    wb.Modified = true;
    wb.CurrentFileDamaged = FileExists(target);
    return count;
  }
  int objects = Get_TSMObjectsNumber(0);
  Mark_AllTSMObjectsSelected(true);
  WriteModelFile(wb, target);
  return objects;
}

bool BuildFilePreview(const std::string& fileName, std::vector<std::string>& lines) {
  lines.clear();
  void* header = nullptr;
  int kind = GetFileHeader(fileName.c_str(), &header);
  if (kind < TsmKindModel || kind > TsmKindLegacyModel || header == nullptr) {
    lines.push_back("Unknown file type");
    return false;
  }
  static const char* const kWords[] = {"input", "output", "sample", "DOS"};
  lines.push_back(std::string("Tesmira ") + kWords[kind - TsmKindModel] + " file with");
  if (kind == TsmKindSampleFile) {
    const auto* h = static_cast<const TSampleFileHeader*>(header);
    int inputs = std::max<int>(h->inputs.count, 0), outputs = std::max<int>(h->outputs.count, 0);
    lines.push_back("  - " + std::to_string(h->count) + " samples for each of");
    lines.push_back("  - " + std::to_string(inputs) + " input and " + std::to_string(outputs) +
                    " output variables from this list:");
    for (int j = 1; j <= std::max(inputs, outputs) && j <= MaxSampleListEntries; ++j) {
      std::string line = " ";
      if (j <= inputs) line += Cp437ToUtf8(ShortStringView(h->inputs.entries[j - 1].name));
      if (j <= outputs) line += "\t" + Cp437ToUtf8(ShortStringView(h->outputs.entries[j - 1].name));
      lines.push_back(line);
    }
    lines.push_back("Sample file version: " + std::to_string(h->version));
    return true;
  }
  const auto* h = static_cast<const TTsmFileHeader*>(header);
  for (int k = 1; k <= 16; ++k) {
    int count = h->kindCounts[k - 1];
    if (count <= 0) continue;
    char title[256] = {};
    GetDatatypeTitle(k, title);
    lines.push_back("  -  " + std::to_string(count) + " " + Cp437ToUtf8(title) +
                    (count > 1 ? "s" : ""));
  }
  lines.push_back("Total number of the data objects: " + std::to_string(h->entryCount));
  const std::string type = "Model type: " + Cp437ToUtf8(ShortStringView(h->modelTypeName));
  lines.push_back(type.substr(0, LetterCut(type, 44)));
  std::string_view description = ShortStringView(h->description);
  if (!description.empty()) {
    // An output file's description names its model by the file's own letters.
    const std::string line = "Case Description: " + MixedTextToUtf8(description);
    lines.push_back(line.substr(0, LetterCut(line, 118)));
  }
  if (h->linkCount > 0) lines.push_back("Number of linked files: " + std::to_string(h->linkCount));
  double v = h->designVersion;
  long whole = static_cast<long>(v);
  lines.push_back("Datafile design version: " + std::to_string(whole) + "." +
                  std::to_string(static_cast<long>(100 * v) - 100 * whole));
  return true;
}

}  // namespace tesmira::wb
