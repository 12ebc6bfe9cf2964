// Long work of the core (a TLongWork) run off the window's thread while the
// window keeps processing its events. It needs QtCore only (an event loop
// and a timer), so that the ThreadSanitizer build, which has no widgets,
// tests it.
#pragma once

#include <functional>

#include "services.h"

namespace tesmira::wb {

// Runs work on a thread of its own; the calling (window) thread processes
// events meanwhile and, every 30 ms, calls show with the last percent the
// work reported (-1 before the first) and asks stop, whose true makes the
// work's report answer false from then on. Returns the work's result once it
// has ended; an exception of the work is thrown again here.
bool RunOffWindowThread(const TLongWork& work, const std::function<void(int percent)>& show,
                        const std::function<bool()>& stop);

}  // namespace tesmira::wb
