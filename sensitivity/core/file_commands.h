// The checks of the open command, the choice of reader, and the recent-file
// list's rules that are not in the settings file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reader_host.h"
#include "sample_store.h"

namespace tesvane {

// Linux has no mandatory locks: a file is "locked" when it cannot be opened
// for reading (a missing file also answers true).
bool IsFileLocked(const std::string& path);

// The extension of a path, lower-cased, with its dot ("" when none).
std::string LowerExtension(const std::string& path);
// The path with its extension replaced (or added).
std::string ChangeExtension(const std::string& path, const std::string& extension);

enum class TOpenKind { Missing, Locked, WrongExtension, Sam, Text, Header };
// What the open command does with a path: the refusals in their order, then
// the kind of file by its lower-cased extension.
TOpenKind ClassifyOpenPath(const std::string& path);
// The message of a refusal ("" for the other kinds).
std::string OpenRefusalMessage(TOpenKind kind, const std::string& path);

// How the Open command chooses a file's variables when no script names them.
struct TVariableChoice {
  // The "Import selected" setting: offer the picker for every file.
  bool ImportSelected = true;
  // The modal variable picker: shows the variables with the first `maximum`
  // entries checked; true when the user confirmed, with the ids of the checked
  // entries in display order in `checkedIds`. Null: never shown.
  std::function<bool(const TRandVarList& variables, int32_t maximum, TIntList& checkedIds)> Pick;
};

// The selection step, run after a reader has read the variable list of a
// file and before it reads any value. `all` holds the file's variables in
// file order with Id = position. `selection` (a script's), when given, is
// used as it stands; otherwise the picker is offered when the choice imports
// selected or the file has more than MaxImportVariables variables, and a
// cancelled or unoffered picker loads the first MaxImportVariables. Returns
// the selected positions; raises ESensitivityError when a given position is
// out of range or when nothing is selected.
std::vector<int32_t> SelectVariablesOnLoad(const TRandVarList& all, const TIntList* selection,
                                           const TVariableChoice& choice,
                                           const std::string& fileName);
// The selection step as the readers' selector (the selection is copied).
TVariableSelector VariableSelector(const TIntList* selection, TVariableChoice choice);

// Reads store.FileName with the reader its extension selects (".samhdr" the
// header reader, anything else the text reader), choosing its variables by
// the selection step.
bool ReadSampleFile(TFileData& store, const TIntList* selection, const TVariableChoice& choice,
                    TReaderHost& host);

// "&Open...": the path goes on top unless the list already holds it without
// regard to case; `slots` entries at most (a removed entry's slot is not
// refilled until the next start). Returns whether the list changed.
bool AddOpenedToRecentFiles(std::vector<std::string>& list, const std::string& path, int32_t slots);
// Removes the first entry equal to the path (exactly).
void RemoveFromRecentFiles(std::vector<std::string>& list, const std::string& path);
// The Reopen entry's caption: "&<k>: <path>", counted from 0.
std::string RecentFileCaption(int32_t position, const std::string& path);

}  // namespace tesvane
