// Where the workbench's file dialogs start: the folder a command names,
// else the open file's folder, else the folder of the last file chosen in
// any dialog since the program started (before that: the current folder,
// which the settings' "WorkDir" set at start). The last folder chosen is
// what "WorkDir" keeps at exit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services.h"

namespace tesmira::wb {

class TDialogFolders : public IFileChooser {
 public:
  // openFile: the full name of the open model, output or sample file (empty
  // when it has none).
  TDialogFolders(IFileChooser& chooser, std::function<std::string()> openFile)
      : chooser_(chooser), openFile_(std::move(openFile)) {}

  bool ChooseOpen(const TFileDialogOptions& options, std::vector<std::string>& names) override;
  bool ChooseSave(const TFileDialogOptions& options, std::string& name) override;
  // The folder of the last file chosen; empty before the first.
  const std::string& LastFolder() const { return last_; }

 private:
  TFileDialogOptions Started(const TFileDialogOptions& options) const;
  void Remember(const std::string& file);

  IFileChooser& chooser_;
  std::function<std::string()> openFile_;
  std::string last_;
};

}  // namespace tesmira::wb
