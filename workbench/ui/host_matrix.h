// The dependence panel's matrix view as the run commands turn it off before
// a run; the dependence panel (dependence_panel.h) plays this role (see
// host_window.h).
#pragma once

namespace tesmira::wb {

class IMatrixView {
 public:
  virtual ~IMatrixView() = default;

  // Turns the matrix view off where the dependence panel lets it be turned
  // off (its "Matrix view" box is enabled); otherwise does nothing.
  virtual void UncheckMatrixView() = 0;
};

// The role played by an object of its own for the dependence panel: a cast
// from the role finds neither the panel's widget nor its other role.
template <class TPlayer>
class TMatrixViewRole final : public IMatrixView {
 public:
  explicit TMatrixViewRole(TPlayer& player) : p_(player) {}
  void UncheckMatrixView() override { p_.UncheckMatrixView(); }

 private:
  TPlayer& p_;
};

}  // namespace tesmira::wb
