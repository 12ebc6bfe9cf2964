// The main window's Run and Report menus, filled by the run commands.
#include "main_window.h"
#include "run_commands.h"

namespace tesmira::wb {

void TFrmTesmiraMain::BuildRunAndReport() { run_ = new TRunCommands(*this, wb_, settingsPath_); }

void TFrmTesmiraMain::RunReportMenuClick() {
  if (run_) run_->MenuClick();
}

void TFrmTesmiraMain::ClearUserDefinedQuantiles() {
  if (run_) run_->ClearUserDefinedQuantiles();
}

void TFrmTesmiraMain::OpenOutputFile() {
  if (run_) run_->ReportGenerateClick();
}

void TFrmTesmiraMain::SimulateSampleFile() {
  if (run_) run_->SimulateClick();
}

}  // namespace tesmira::wb
