// The main window's own source may include its header.
#include "main_window.h"
