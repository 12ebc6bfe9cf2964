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

// The role played by an object of its own for the dependence panel: a cast
// from the role finds neither the panel's widget nor its other role.
template <class TPlayer>
class TDependenceEditsRole final : public IDependenceEdits {
 public:
  explicit TDependenceEditsRole(TPlayer& player) : p_(player) {}
  void UpdateEditItems() override { p_.UpdateEditItems(); }

 private:
  TPlayer& p_;
};

}  // namespace tesmira::wb
