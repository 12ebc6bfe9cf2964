// The dependence panel's items in the Edit menu, which the list editing
// brings up to date with its own; the dependence panel (dependence_panel.h)
// plays this role (see host_window.h).
#pragma once

namespace tesmira::wb {

class IDependenceEdits {
 public:
  virtual ~IDependenceEdits() = default;

  // Brings the dependence panel's Edit menu items up to date; they show on
  // its panel only.
  virtual void UpdateEditItems() = 0;
};

}  // namespace tesmira::wb
