// The main window's ZoziVor graph panel.
#include "main_window.h"
#include "zozivor_panel.h"

namespace tesmira::wb {

TZoziVorPanel* TFrmTesmiraMain::ZoziVorPanel() const {
  return qobject_cast<TZoziVorPanel*>(PanelPage(PanelZoziVor));
}

void TFrmTesmiraMain::BuildZoziVor() {
  auto* panel = new TZoziVorPanel(*this);
  SetPanelPage(PanelZoziVor, panel);
  // Every model write leaves the layout beside a ZoziVor model.
  wb_.AfterSaveHook = [panel](const std::string& fileName) {
    return panel->Graph().SaveLayout(fileName);
  };
}

void TFrmTesmiraMain::UpdateGraph(unsigned mask) {
  if (TZoziVorPanel* panel = ZoziVorPanel()) panel->UpdateGraph(mask);
}

void TFrmTesmiraMain::EnterZoziVorPanel(bool fromOther) {
  if (TZoziVorPanel* panel = ZoziVorPanel(); panel && fromOther)
    panel->UpdateGraph(ViewGraphRebuild);
}

void TFrmTesmiraMain::ResetGraphAfterLoad(bool loaded) {
  TZoziVorPanel* panel = ZoziVorPanel();
  if (panel == nullptr) return;
  TGraph& graph = panel->Graph();
  graph.Clear();
  std::string why;
  if (loaded && !graph.LoadLayout(wb_.CurrentFileName, &why) && !why.empty())
    wb_.Prompt().Show(TMessageKind::Warning, why);
  if (!loaded) graph.UpdateScrollBars();
}

}  // namespace tesmira::wb
