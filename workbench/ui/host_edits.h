// The main window's role of answering for the dependence and ZoziVor panels
// where the Edit menu's list commands meet them (see host_window.h): the list
// editing asks about the panel shown and the window answers for it.
#pragma once

namespace tesmira::wb {

class IPanelEdits {
 public:
  virtual ~IPanelEdits() = default;

  // Whether the ZoziVor panel is the one shown.
  virtual bool GraphShown() const = 0;
  // Whether an element of the ZoziVor graph is selected.
  virtual bool GraphSelection() const = 0;
  // Edit > Delete on the ZoziVor panel: deletes the graph's selected element.
  virtual void DeleteGraphSelection() = 0;
  // Brings the dependence panel's Edit menu items up to date; they show on
  // its panel only.
  virtual void UpdatePanelEditItems() = 0;
};

}  // namespace tesmira::wb
