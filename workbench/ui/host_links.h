// The main window's role of keeping the link manager while it is open (see
// host_window.h): File > Manage Links shows and hides it, and a change of the
// model's links fills it again.
#pragma once

namespace tesmira::wb {

class TFrmLink;

class ILinkManagerPlace {
 public:
  virtual ~ILinkManagerPlace() = default;

  // The link manager hands itself over when it is made, and null when it goes.
  virtual void SetLinkManager(TFrmLink* link) = 0;
};

}  // namespace tesmira::wb
