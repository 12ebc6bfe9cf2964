// The button bar under the editor frames as the frames see it; the buttons
// bar (buttons_bar.h) plays this role (see host_window.h).
#pragma once

class QWidget;

namespace tesmira::wb {

class IButtonBar {
 public:
  virtual ~IButtonBar() = default;

  // Whether the widget is the bar's Delete button (a frame keeps an edit
  // that loses the focus to it uncommitted).
  virtual bool IsDeleteButton(const QWidget* widget) const = 0;
};

// The role played by an object of its own for the button bar: a cast from
// the role finds neither the bar's widget nor another role.
template <class TPlayer>
class TButtonBarRole final : public IButtonBar {
 public:
  explicit TButtonBarRole(const TPlayer& player) : p_(player) {}
  bool IsDeleteButton(const QWidget* widget) const override { return p_.IsDeleteButton(widget); }

 private:
  const TPlayer& p_;
};

}  // namespace tesmira::wb
