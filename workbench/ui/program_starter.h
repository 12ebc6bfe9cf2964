// Starting the sibling programs and opening documents, for the workbench's
// launchers (launchers.h).
#pragma once

#include <string>
#include <vector>

#include "launchers.h"

namespace tesmira::wb {

// QProcess and the desktop services.
class TQtProgramStarter : public IProgramStarter {
 public:
  bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  bool OpenDocument(const std::string& path) override;
  std::string FindExecutable(const std::string& name) override;
};

}  // namespace tesmira::wb
