// A panel that reaches the main window's widgets, and a role it is not
// declared to use: the seam check names each line.
#include "host_report.h"
#include "main_window.h"

void Touch(IHostWindow& host) { host.Window().findChild<QTableView*>("listVar"); }
