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

}  // namespace tesmira::wb
