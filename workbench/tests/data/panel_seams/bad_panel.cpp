// A panel that reaches the main window's widgets: the seam check names both lines.
#include "main_window.h"

void Touch(IPanelHost& host) { host.Window().findChild<QTableView*>("listVar"); }
