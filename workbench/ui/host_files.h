// The main window's File menu commands (and Options) that panels start
// (see host_window.h).
#pragma once

#include <string>

namespace tesmira::wb {

class IFileCommands {
 public:
  virtual ~IFileCommands() = default;

  virtual void OpenGivenFile(const std::string& fileName) = 0;
  virtual void SaveAsClick(bool fromSimulate = false) = 0;
  virtual void MergeSelectedClick() = 0;
  virtual void LinkOrMergeClick(bool link) = 0;
  virtual void OptionsClick() = 0;
  // Asks to save a generated report before it is discarded; false: stop.
  virtual bool ConfirmDiscardReport(bool ask, bool quitting) = 0;
};

}  // namespace tesmira::wb
