// The workbench's file commands between the main window's menu and the model
// file container: the loader (open, merge, link, import, convert), save, save
// as and the save question, a new model, the conversion of legacy (DOS) model
// files and the open dialog's preview text. Messages go through the
// workbench's prompt, file dialogs through its chooser.
#pragma once

#include <string>
#include <vector>

#include "services.h"

namespace tesmira::wb {

class TWorkbench;

enum TLoadMode {
  LoadOpen = 0,    // open with the dialog
  LoadListed = 1,  // open the files already in the dialog's list (command line, recent files)
  LoadMerge = 2,
  LoadLink = 3,
  LoadConvert = 4,  // convert legacy files to model files
};

// An open dialog: its settings and its list of chosen files.
struct TOpenDialog {
  TFileDialogOptions Options;
  std::vector<std::string> Files;
  bool Chosen = false;  // Files were chosen already: the dialog is not run again
};

// Loads the dialog's files by mode. resultText: the current model file after
// a successful load (the linked file for a link), for mode 4 the count +
// " DOS files converted", or empty.
// replaced tells whether the model was replaced by a new one. Returns the
// number of files loaded. The dialog's file list is cleared at the end.
int LoadModelFiles(TWorkbench& wb, TOpenDialog& dialog, int mode, std::string& resultText,
                   bool* replaced = nullptr);

// Why the Link command would not link the file (its warning), empty when it
// would: a file that is not there, read-only, already the model or one of its
// links (other than link `except`, 1-based), or no model file.
std::string LinkRefusal(const TWorkbench& wb, const std::string& name, int except = 0);

// Writes the model to the file and runs the after-save hook; the model takes
// the name only when the write succeeded.
bool WriteModelFile(TWorkbench& wb, const std::string& fileName);
// With useDialog (Save As) the chooser names the file; otherwise (Save) the
// model's own name is used, or the chooser when the model has none. Returns
// the saved name, empty when cancelled or failed.
std::string SaveModelAs(TWorkbench& wb, bool useDialog, const TFileDialogOptions& options = {});
// Yes when nothing needs saving or the model was saved; No and Cancel as
// answered; after a failed write Ok (go on) or Cancel.
TAnswer ConfirmSaveModel(TWorkbench& wb);
bool CloseModel(TWorkbench& wb);
bool NewModel(TWorkbench& wb);
bool NewModelAfterPrompt(TWorkbench& wb);

// The kind of the current file as its probe gives it (CurrentFileKind); an
// imported legacy model keeps its kind until it is saved.
void RefreshCurrentFileKind(TWorkbench& wb);

// What an import could not take as it stood: a damaged file (First its
// name, Second what was lost), a name changed (First the name as given,
// Second the name taken) or refused (First the name, Second why), a missing
// file (First its name, Second what the model lacks for it). Names and file
// names are code page 437.
enum TImportNoteKind {
  ImportNoteDamaged = 1,
  ImportNoteRenamed = 2,
  ImportNoteRefused = 3,
  ImportNoteMissing = 4
};
struct TImportNote {
  int Kind = 0;
  std::string First, Second;
};
// One message listing the notes; empty for none.
std::string ImportNotesMessage(const std::vector<TImportNote>& notes);

// The preview lines of a file; true for model, output, sample and legacy files.
bool BuildFilePreview(const std::string& fileName, std::vector<std::string>& lines);

// Imports a legacy model file; in mode 4 writes it as a model file. Returns
// the number of objects.
int ConvertDOSFile(TWorkbench& wb, const std::string& fileName, int mode);
// Folder of the file + its name up to the first "." + ".tsm".
std::string DOSTargetName(const std::string& fileName);

}  // namespace tesmira::wb
