// The main window's role of showing one panel at a time and bringing its
// views up to date (see host_window.h).
#pragma once

namespace tesmira::wb {

// The panels by their index.
enum TPanelIndex {
  PanelZoziVor = 0,
  PanelVariables = 1,
  PanelFormulas = 2,
  PanelDependence = 3,
  PanelReport = 4
};

class IPanelViews {
 public:
  virtual ~IPanelViews() = default;

  virtual int VisiblePanel() const = 0;
  virtual void ChangePanel(int index) = 0;
  // mask: the IWorkbenchUi view flags.
  virtual void UpdateView(unsigned mask) = 0;
  virtual void UpdateSaveButton() = 0;
};

}  // namespace tesmira::wb
