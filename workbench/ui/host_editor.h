// An editor frame beside a list as the button bar and the list editing use
// it. Each of the variable and formula frames plays it for itself, and the
// editor frames' router (editor_frames.h) plays it for the frame of the list
// shown (see host_window.h).
#pragma once

#include "bar_buttons.h"

namespace tesmira::wb {

class IEditorFrame {
 public:
  virtual ~IEditorFrame() = default;

  // The buttons the editor of the shown list offers (none for another panel).
  virtual TBarButtons EditorBarButtons() const = 0;
  // Gives the focus to the editor's first field (a new object's).
  virtual void FocusEditor() = 0;
  // The variable editor's Reset: the type's defaults for the selection
  // (nothing in the formula editor).
  virtual void ResetEditor() = 0;
  // The variable editor shows the model's values again (nothing in the
  // formula editor).
  virtual void RestoreEditor() = 0;
  // The distribution type the variable editor's box shows (0: none).
  virtual int EditorDistributionType() const = 0;
};

}  // namespace tesmira::wb
