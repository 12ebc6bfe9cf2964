// The main window's role of showing one panel at a time and bringing its
// views up to date (see host_window.h). The core asks the same of the window
// through IWorkbenchUi, which is an IPanelViews.
#pragma once

#include "services.h"
