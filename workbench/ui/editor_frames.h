// The router between the two editor frames beside the lists: the button bar
// and the list editing ask it for the editor frame, and it answers with the
// frame of the list shown (the variable frame's for Reset, Restore and the
// distribution type, which only that frame has).
#pragma once

#include "host_editor.h"
#include "services.h"

namespace tesmira::wb {

class TEditorFrames : public IEditorFrame {
 public:
  explicit TEditorFrames(const IPanelViews& views) : views_(views) {}

  // The frames, once they are made; until then the router answers for none.
  void SetFrames(IEditorFrame& variables, IEditorFrame& formulas);

  TBarButtons EditorBarButtons() const override;
  void FocusEditor() override;
  void ResetEditor() override;
  void RestoreEditor() override;
  int EditorDistributionType() const override;

 private:
  const IPanelViews& views_;
  IEditorFrame* variables_ = nullptr;
  IEditorFrame* formulas_ = nullptr;
};

}  // namespace tesmira::wb
