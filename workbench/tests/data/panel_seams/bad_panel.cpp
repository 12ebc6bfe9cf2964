// A panel that reaches the main window's widgets, and a role it is not
// declared to use: the seam check names each line.
#include "host_report.h"
#include "main_window.h"

void Touch(IHostWindow& host) { host.Window().findChild<QTableView*>("listVar"); }
#include "dependence_panel.h"
void Parts(IWindowParts& parts);
TDependencePanel* Dependence(THost& host) { return host.DependencePanel(); }
TZoziVorPanel* Graph(THost& host) { return host.ZoziVorPanel(); }
void Run(TDependencePanel& panel) { panel.ShowMatrixCheckBox->setChecked(false); }
void Edit(TDependencePanel* panel, QMenu* edit) { panel->AddEditMenuItems(edit); }
void Arrange(TZoziVorPanel* graph) { graph->mitArrange->setEnabled(false); }
void Separator(TZoziVorPanel* graph) { graph->ArrangeSeparator->setVisible(true); }
void Parent(IHostWindow& host) { host.DialogParent()->setWindowTitle("x"); }
