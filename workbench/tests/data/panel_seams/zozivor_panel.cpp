// A panel may include and name the roles it is declared to use.
#include "host_menus.h"
#include "host_views.h"

void Fill(IWindowMenus& menus, IPanelViews& views);
