/*
 * Decides how the open command treats a path, picks the variables a reader loads, and keeps the
 * recent-file list. ClassifyOpenPath checks existence first, then readability, then the
 * lower-cased extension. OpenRefusalMessage has text only for the three refusals. A reader gets
 * its selector from VariableSelector and calls it once the file's variable list is known.
 * SelectVariablesOnLoad then applies a script's selection, the picker, or the first
 * MaxImportVariables variables.
 */
#include "file_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "ascii_text.h"
#include "modular_header.h"
#include "settings.h"
#include "text_samples.h"

namespace tesvane {

namespace fs = std::filesystem;

// A path that opens but is a directory also counts as locked. is_directory answers false when its
// query fails, so only a failed open or a directory gives true.
bool IsFileLocked(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return true;
  std::fclose(f);
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string LowerExtension(const std::string& path) {
  return common::LowerCaseAscii(fs::path(path).extension().string());
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
  fs::path p(path);
  p.replace_extension(extension);
  return p.string();
}

TOpenKind ClassifyOpenPath(const std::string& path) {
  std::error_code ec;
  // Existence is checked first, so a missing path is reported as missing rather than as locked,
  // although IsFileLocked would also answer true for it.
  if (path.empty() || !fs::exists(path, ec)) return TOpenKind::Missing;
  if (IsFileLocked(path)) return TOpenKind::Locked;
  const std::string ext = LowerExtension(path);
  if (ext == ".sam") return TOpenKind::Sam;
  if (ext == ".samhdr") return TOpenKind::Header;
  if (ext == ".rvinfo" || ext == ".sae" || ext == ".csv") return TOpenKind::Text;
  return TOpenKind::WrongExtension;
}

std::string OpenRefusalMessage(TOpenKind kind, const std::string& path) {
  switch (kind) {
    case TOpenKind::Missing: return "Error, file " + path + " does not exists!";
    case TOpenKind::Locked:
      return "File " + path +
             " is open for exclusive access in another application. Close it and try again.";
    case TOpenKind::WrongExtension: return "Wrong file extension";
    default: return {};
  }
}

std::vector<int32_t> SelectVariablesOnLoad(const TRandVarList& all, const TIntList* selection,
                                           const TVariableChoice& choice,
                                           const std::string& fileName) {
  const int32_t n = all.Count();
  std::vector<int32_t> selected;
  if (selection != nullptr) {
    for (int32_t id : selection->Items) {
      // A script's positions are 0-based but reported 1-based: id 5 in a file of 5 variables is
      // named "variable number 6". Duplicates are kept as given.
      if (id < 0 || id >= n)
        throw ESensitivityError("The variable number " + std::to_string(id + 1) +
                                " is not in the file " + fileName);
      selected.push_back(id);
    }
  } else {
    bool picked = false;
    if (choice.Pick && (choice.ImportSelected || n > MaxImportVariables)) {
      TIntList checked;
      if (choice.Pick(all, MaxImportVariables, checked)) {
        picked = true;
        for (int32_t id : checked.Items) {
          // Unlike a script's ids, ids the picker returns outside the list are dropped silently.
          // If none remain, the empty check below raises.
          if (id < 0 || id >= n) continue;
          selected.push_back(id);
        }
      }
    }
    // Reached when no picker is set, when it was not offered, or when it returned false.
    if (!picked)
      for (int32_t i = 0; i < std::min(MaxImportVariables, n); ++i) selected.push_back(i);
  }
  if (selected.empty())
    throw ESensitivityError("No variable of the file " + fileName + " is selected");
  return selected;
}

TVariableSelector VariableSelector(const TIntList* selection, TVariableChoice choice) {
  std::optional<TIntList> given;
  // The closure holds a copy, so the selector does not depend on the caller's list staying alive;
  // an absent selection is passed on as null.
  if (selection != nullptr) given = *selection;
  return [given = std::move(given), choice = std::move(choice)](const TRandVarList& all,
                                                                const std::string& fileName) {
    return SelectVariablesOnLoad(all, given ? &*given : nullptr, choice, fileName);
  };
}

bool ReadSampleFile(TFileData& store, const TIntList* selection, const TVariableChoice& choice,
                    TReaderHost& host) {
  const TVariableSelector select = VariableSelector(selection, choice);
  // Only ".samhdr" chooses the header reader; a ".sam" path reaches the text reader here.
  if (LowerExtension(store.FileName) == ".samhdr")
    return ReadModularSampleHeader(store, select, host);
  return ReadTextSamples(store, select, host);
}

bool AddOpenedToRecentFiles(std::vector<std::string>& list, const std::string& path,
                            int32_t slots) {
  // A path already listed in any case leaves the list as it is, without moving that entry to the
  // top.
  for (const std::string& p : list)
    if (common::SameNameAscii(p, path)) return false;
  AddToRecentFiles(list, path);
  // A slot count of zero or below empties the list, yet the call still returns true.
  if (list.size() > static_cast<size_t>(slots > 0 ? slots : 0))
    list.resize(static_cast<size_t>(slots > 0 ? slots : 0));
  return true;
}

void RemoveFromRecentFiles(std::vector<std::string>& list, const std::string& path) {
  // The match is exact, so an entry that differs from the path only in case is kept.
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == path) {
      list.erase(it);
      return;
    }
}

std::string RecentFileCaption(int32_t position, const std::string& path) {
  // For position 2 and "/d/a.sam" the caption is "&2: /d/a.sam".
  return std::string("&").append(std::to_string(position)) + ": " + path;
}

}  // namespace tesvane
