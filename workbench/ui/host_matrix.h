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

}  // namespace tesmira::wb
