// What an editor frame offers on the main window's button bar.
#pragma once

namespace tesmira::wb {

struct TBarButtons {
  bool Back = false;   // a jump to this object can be gone back on
  bool Edit = false;   // a linked object: open its own file
  bool Merge = false;  // a linked object: merge it into the model
  bool Reset = false;  // a variable of the model: its type's defaults
  bool Delete = true;  // enabled unless linked
};

}  // namespace tesmira::wb
