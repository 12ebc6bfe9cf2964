// A panel may include and name the roles it is declared to use, and its own
// header and members.
#include "zozivor_panel.h"
#include "host_menus.h"
#include "services.h"

void Fill(IWindowMenus& menus, IPanelViews& views);
void Arrange(QMenu* mitArrange, QAction* ArrangeSeparator);
