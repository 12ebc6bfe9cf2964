// The ZoziVor graph where the Edit menu's list commands meet it; the ZoziVor
// panel (zozivor_panel.h) plays this role (see host_window.h).
#pragma once

namespace tesmira::wb {

class IGraphEdits {
 public:
  virtual ~IGraphEdits() = default;

  // Whether the ZoziVor panel is the one shown.
  virtual bool GraphShown() const = 0;
  // Whether an element of the ZoziVor graph is selected.
  virtual bool GraphSelection() const = 0;
  // Edit > Delete on the ZoziVor panel: deletes the graph's selected element.
  virtual void DeleteGraphSelection() = 0;
};

// The role played by an object of its own for the ZoziVor panel: a cast from
// the role finds neither the panel's widget nor another of its roles.
template <class TPlayer>
class TGraphEditsRole final : public IGraphEdits {
 public:
  explicit TGraphEditsRole(TPlayer& player) : p_(player) {}
  bool GraphShown() const override { return p_.GraphShown(); }
  bool GraphSelection() const override { return p_.GraphSelection(); }
  void DeleteGraphSelection() override { p_.DeleteGraphSelection(); }

 private:
  TPlayer& p_;
};

}  // namespace tesmira::wb
