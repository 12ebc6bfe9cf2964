// The main window as its panels see it, in roles: each panel is handed the
// roles it uses when the window makes it (the table in panel_seams.cmake).
// This role is the window as a panel needs it: the parent of its dialogs,
// menus and objects, the place of shortcuts, the window's place on the
// screen, the workbench, the settings and the program's folder.
#pragma once

#include <memory>
#include <string>

#include "settings.h"
#include "workbench.h"

class QAction;
class QObject;
class QRect;
class QWidget;

namespace tesmira::wb {

class TPellianWindows;

// The commands of a line edit that the Edit menu gives the one with the focus.
enum class TLineCommand { Cut, Copy, Paste };

class IHostWindow {
 public:
  virtual ~IHostWindow() = default;

  // The window as the parent of a panel's dialogs, menus and objects;
  // nothing more is asked of it (the seam check refuses calls on it).
  virtual QWidget* DialogParent() = 0;
  // Makes the action's shortcut work wherever the focus is in the window.
  virtual void AddShortcut(QAction* action) = 0;
  // Events the window itself receives (a key released while no panel's
  // widget has the focus) go to filter first.
  virtual void WatchWindowEvents(QObject* filter) = 0;
  // The hand-over of the window's place on the screen to the belief-net
  // program and back.
  virtual std::unique_ptr<TPellianWindows> MakeHandOver() = 0;
  // Whether the widget is the window or inside it.
  virtual bool HoldsWidget(const QWidget* widget) const = 0;
  // The control with the keyboard focus (null: none), for a panel to compare
  // with its own widgets and those the roles name (a list's views, the
  // Delete button); what is done to it goes through the two calls below.
  virtual const QWidget* FocusWidget() const = 0;
  // Takes the focus from the control that has it.
  virtual void ClearFocus() = 0;
  // Cut, Copy or Paste in the line edit with the focus; false, and nothing
  // done, when no line edit has it.
  virtual bool EditFocusedLine(TLineCommand command) = 0;
  // The window's frame and its menu bar on the screen (the bar's rectangle
  // is empty while it is hidden).
  virtual QRect FrameRect() const = 0;
  virtual QRect MenuBarRect() const = 0;
  // The workbench without the window's face (the core's): a panel asks its
  // roles.
  virtual TPanelWorkbench& Workbench() = 0;
  virtual const TWorkbenchSettings& Settings() const = 0;
  // The editor frames keep their settings here; they are written at exit.
  virtual TWorkbenchSettings& MutableSettings() = 0;
  // The sibling programs' folder (ends in "/").
  virtual const std::string& ProgramDir() const = 0;
};

}  // namespace tesmira::wb
