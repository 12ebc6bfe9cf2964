// The main window as its panels see it, in roles: each panel is handed the
// roles it uses when the window makes it (the table in panel_seams.cmake).
// This role is the window itself: the parent of dialogs and the place of
// shortcuts, the workbench, the settings and the program's folder.
#pragma once

#include <string>

#include "settings.h"
#include "workbench.h"

class QWidget;

namespace tesmira::wb {

class IHostWindow {
 public:
  virtual ~IHostWindow() = default;

  virtual QWidget& Window() = 0;
  virtual TWorkbench& Workbench() = 0;
  virtual const TWorkbenchSettings& Settings() const = 0;
  // The editor frames keep their settings here; they are written at exit.
  virtual TWorkbenchSettings& MutableSettings() = 0;
  // The sibling programs' folder (ends in "/").
  virtual const std::string& ProgramDir() const = 0;
};

}  // namespace tesmira::wb
