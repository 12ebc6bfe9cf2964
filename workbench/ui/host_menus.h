// The main window's role of offering places for a panel's commands: its
// menus, toolbar places and the lists' toolbars (see host_window.h).
#pragma once

#include "services.h"

class QAction;
class QMenu;
class QToolBar;

namespace tesmira::wb {

// The window's menus a panel fills.
enum class TWindowMenu { File, Edit, Model, Run, Dependence, Report, Help };
// The toolbar places a panel gives commands.
enum class TWindowTool { Run, Report };

class IWindowMenus {
 public:
  virtual ~IWindowMenus() = default;

  virtual QMenu* Menu(TWindowMenu menu) const = 0;
  // Puts an action into the File menu before the recent files, with a
  // separator after it.
  virtual void AddBeforeRecentFiles(QAction* action) = 0;
  virtual QAction* Tool(TWindowTool tool) const = 0;
  // The toolbar above the list.
  virtual QToolBar* ListToolBar(TObjectList list) const = 0;
};

}  // namespace tesmira::wb
