/*
 * Puts Tesplore and Tesvane into the Run menu and three items before the Help menu's first action,
 * and connects each to a core launcher. Each launcher gets the workbench's prompt, the program
 * starter and the programs' folder. starter_ is the Qt starter unless a test hands in another.
 */
#include "launch_commands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "host_menus.h"
#include "host_window.h"
#include "launchers.h"
#include "services.h"

namespace tesmira::wb {

TLaunchCommands::TLaunchCommands(const TLaunchCommandsHost& window)
    : QObject(window.Host.DialogParent()), w_(window) {
  setObjectName("LaunchCommands");
  QMenu* run = w_.Menus.Menu(TWindowMenu::Run);
  mitTesplore = run->addAction("&Tesplore", this, [this] { LaunchDisplayClick(); });
  mitTesvane = run->addAction("Tesvane", this, [this] { LaunchSensitivityClick(); });
  // Shows the Run menu in the menu bar now that it holds these items.
  run->menuAction()->setVisible(true);

  QMenu* help = w_.Menus.Menu(TWindowMenu::Help);
  // first is null for an empty Help menu; insertActions and insertSeparator then append at the
  // end.
  QAction* first = help->actions().isEmpty() ? nullptr : help->actions().front();
  mitHelpIndex = new QAction("Tesmira &Help", help);
  mitTutorial = new QAction("&Getting Started Tutorials", help);
  mitHelpTopic = new QAction("Help Topic", help);
  mitHelpTopic->setShortcut(QKeySequence(Qt::Key_F1));
  // Hidden from the menu; F1 still reaches it through the window-wide shortcut added below.
  mitHelpTopic->setVisible(false);
  help->insertActions(first, {mitHelpIndex, mitTutorial, mitHelpTopic});
  help->insertSeparator(first);
  w_.Host.AddShortcut(mitHelpTopic);
  connect(mitHelpIndex, &QAction::triggered, this, &TLaunchCommands::HelpIndexClick);
  connect(mitTutorial, &QAction::triggered, this, &TLaunchCommands::TutorialClick);
  connect(mitHelpTopic, &QAction::triggered, this, &TLaunchCommands::HelpTopicClick);
}

void TLaunchCommands::LaunchDisplayClick() {
  // Both programs get the sample file that CurrentSampleFile gives for the current model file.
  LaunchDisplayProgram(w_.Host.Workbench().Prompt(), *starter_, w_.Host.ProgramDir(),
                       CurrentSampleFile(w_.Host.Workbench().CurrentFileName));
}

void TLaunchCommands::LaunchSensitivityClick() {
  LaunchSensitivityProgram(w_.Host.Workbench().Prompt(), *starter_, w_.Host.ProgramDir(),
                           CurrentSampleFile(w_.Host.Workbench().CurrentFileName));
}

void TLaunchCommands::HelpIndexClick() {
  LoadHelpDocument(w_.Host.Workbench().Prompt(), *starter_, w_.Host.ProgramDir(), kHelpDocument);
}

void TLaunchCommands::TutorialClick() {
  // The tutorials go straight to the starter, without the prompt and the LoadHelpDocument call the
  // help uses.
  starter_->OpenDocument(w_.Host.ProgramDir() + kTutorialDocument);
}

void TLaunchCommands::HelpTopicClick() {
  // The panel shown picks the id handed to ContextHelpTopic; any panel other than these four gets
  // 1.
  const TPanel panel = w_.Views.VisiblePanel();
  const int id = panel == TPanel::Variables    ? 10
                 : panel == TPanel::Formulas   ? 20
                 : panel == TPanel::Dependence ? 30
                 : panel == TPanel::ZoziVor    ? 40
                                               : 1;
  LoadHelpDocument(w_.Host.Workbench().Prompt(), *starter_, w_.Host.ProgramDir(),
                   ContextHelpTopic(id));
}

}  // namespace tesmira::wb
