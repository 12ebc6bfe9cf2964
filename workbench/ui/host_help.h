// The Help menu's topic of the control with the focus, as a panel asks for
// it; the launch commands (launch_commands.h) play this role (see
// host_window.h).
#pragma once

namespace tesmira::wb {

class IHelpTopic {
 public:
  virtual ~IHelpTopic() = default;

  virtual void HelpTopic() = 0;
};

// The role played by an object of its own for the launch commands: a cast
// from the role finds neither the launch commands nor another role.
template <class TPlayer>
class THelpTopicRole final : public IHelpTopic {
 public:
  explicit THelpTopicRole(TPlayer& player) : p_(player) {}
  void HelpTopic() override { p_.HelpTopic(); }

 private:
  TPlayer& p_;
};

}  // namespace tesmira::wb
