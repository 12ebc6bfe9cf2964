// The place the main window gives an editor frame: the splitter beside its
// list, the list's pane first and the frame second.
#pragma once

#include <QSplitter>
#include <algorithm>

namespace tesmira::wb {

// Gives the frame in the place that width (none when width <= 0).
inline void SetFrameWidth(QSplitter& place, int width) {
  if (width <= 0) return;
  const int total = place.width() - place.handleWidth();
  place.setSizes({std::max(1, total - width), width});
}

}  // namespace tesmira::wb
