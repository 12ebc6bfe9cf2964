// The main window's ZoziVor graph panel.
#include "main_window.h"
#include "zozivor_panel.h"

namespace tesmira::wb {

TZoziVorPanel* TFrmTesmiraMain::ZoziVorPanel() const {
  return qobject_cast<TZoziVorPanel*>(PanelPage(TPanel::ZoziVor));
}

void TFrmTesmiraMain::BuildZoziVor() {
  auto* panel = new TZoziVorPanel(roles_);
  SetPanelPage(TPanel::ZoziVor, panel);
  // Every model write leaves the layout beside a ZoziVor model.
  wb_.AfterSaveHook = [panel](const std::string& fileName, std::string& why) {
    return panel->Graph().SaveLayout(fileName, &why);
  };
}

void TFrmTesmiraMain::UpdateGraph(unsigned mask) {
  if (TZoziVorPanel* panel = ZoziVorPanel()) panel->UpdateGraph(mask);
}

void TFrmTesmiraMain::ResetGraphAfterLoad(bool loaded) {
  if (TZoziVorPanel* panel = ZoziVorPanel()) panel->ResetAfterLoad(loaded);
}

}  // namespace tesmira::wb
