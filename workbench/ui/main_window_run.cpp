// The main window's Run and Report menus, filled by the run commands.
#include "dependence_panel.h"
#include "list_editing.h"
#include "main_window.h"
#include "run_commands.h"

namespace tesmira::wb {

void TFrmTesmiraMain::BuildRunAndReport() {
  run_ = new TRunCommands({roles_.Host, roles_.Views, roles_.Lists, roles_.Menus, roles_.Report,
                           roles_.Files, editing_->CommandsRole(), DependencePanel()->MatrixRole()},
                          wb_, settingsPath_);
}

void TFrmTesmiraMain::ClearUserDefinedQuantiles() {
  if (run_) run_->ClearUserDefinedQuantiles();
}

}  // namespace tesmira::wb
