/*
 * Wraps another file chooser so each dialog starts in a suitable folder, and remembers the folder
 * of the file picked for later dialogs.
 */
#include "dialog_folders.h"

#include "utilities.h"

namespace tesmira::wb {

// An empty start folder becomes the open file's folder, then the last remembered one; a folder the
// command gives is kept.
TFileDialogOptions TDialogFolders::Started(const TFileDialogOptions& options) const {
  TFileDialogOptions o = options;
  if (o.InitialFolder.empty() && openFile_) o.InitialFolder = ExtractFileFolder(openFile_());
  if (o.InitialFolder.empty()) o.InitialFolder = last_;
  return o;
}

void TDialogFolders::Remember(const std::string& file) {
  if (!file.empty()) last_ = ExtractFileFolder(AbsolutePath(file));
}

bool TDialogFolders::ChooseOpen(const TFileDialogOptions& options,
                                std::vector<std::string>& names) {
  if (!chooser_.ChooseOpen(Started(options), names)) return false;
  // Only the first of several chosen files sets the remembered folder.
  if (!names.empty()) Remember(names.front());
  return true;
}

bool TDialogFolders::ChooseSave(const TFileDialogOptions& options, std::string& name) {
  if (!chooser_.ChooseSave(Started(options), name)) return false;
  Remember(name);
  return true;
}

}  // namespace tesmira::wb
