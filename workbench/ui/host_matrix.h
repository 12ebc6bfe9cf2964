// The main window's role of answering for the dependence panel's matrix view
// before a run (see host_window.h).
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
