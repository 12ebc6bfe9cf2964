// The main window's role of knowing the panels that give the window's menus
// commands of their own: the dependence and ZoziVor panels, and the link
// manager while it is open (see host_window.h). Each is null until it is made.
#pragma once

namespace tesmira::wb {

class TDependencePanel;
class TFrmLink;
class TZoziVorPanel;

class IWindowParts {
 public:
  virtual ~IWindowParts() = default;

  virtual TDependencePanel* DependencePanel() const = 0;
  virtual TZoziVorPanel* ZoziVorPanel() const = 0;
  virtual void SetLinkManager(TFrmLink* link) = 0;
};

}  // namespace tesmira::wb
