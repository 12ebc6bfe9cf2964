// The Run menu's sibling programs (Tesplore, Tesvane) and the Help menu's
// documents (the help, the tutorials, the topic of the panel shown on F1).
// The commands are the core's (launchers.h); this class puts them into the
// window's menus. One object per main window, its child.
#pragma once

#include <QObject>

#include "host_help.h"
#include "program_starter.h"

class QAction;

namespace tesmira::wb {

class IHostWindow;
class IPanelViews;
class IWindowMenus;

// What the launch commands use of the main window, by role (host_*.h).
struct TLaunchCommandsHost {
  template <class TRoleSet>
  TLaunchCommandsHost(TRoleSet& roles) : Host(roles.Host), Views(roles.Views), Menus(roles.Menus) {}
  IHostWindow& Host;
  IPanelViews& Views;
  IWindowMenus& Menus;
};

// The launch commands' menu items: their own; tests read them through
// TLaunchCommands::TestWidgets.
struct TLaunchItems {
  QAction *mitTesplore = nullptr, *mitTesvane = nullptr, *mitHelpIndex = nullptr,
          *mitTutorial = nullptr, *mitHelpTopic = nullptr;
};

// The launch commands give the help topic to the panels (IHelpTopic, through
// a role object of their own).
class TLaunchCommands : public QObject, private TLaunchItems {
  Q_OBJECT
 public:
  explicit TLaunchCommands(const TLaunchCommandsHost& window);

  // Tests hand in a recording starter; the default starts real programs.
  void SetProgramStarter(IProgramStarter* starter) { starter_ = starter ? starter : &qtStarter_; }

  void LaunchDisplayClick();
  void LaunchSensitivityClick();
  void HelpIndexClick();
  void TutorialClick();
  // The help topic of the panel shown.
  void HelpTopicClick();
  void HelpTopic() { HelpTopicClick(); }
  // The help topic as the panels are handed it.
  IHelpTopic& HelpRole() { return helpRole_; }

  // For tests only: the menu items.
  const TLaunchItems& TestWidgets() const { return *this; }

 private:
  TLaunchCommandsHost w_;
  TQtProgramStarter qtStarter_;
  IProgramStarter* starter_ = &qtStarter_;
  THelpTopicRole<TLaunchCommands> helpRole_{*this};
};

}  // namespace tesmira::wb
