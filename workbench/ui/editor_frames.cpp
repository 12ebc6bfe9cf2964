/*
 * Sends each editor-frame call to the formula frame or the variable frame, depending on which
 * panel the views report as visible. Until SetFrames runs, both pointers are null, so every call
 * returns empty buttons, does nothing or returns 0.
 */
#include "editor_frames.h"

namespace tesmira::wb {

void TEditorFrames::SetFrames(IEditorFrame& variables, IEditorFrame& formulas) {
  variables_ = &variables;
  formulas_ = &formulas;
}

TBarButtons TEditorFrames::EditorBarButtons() const {
  const TPanel panel = views_.VisiblePanel();
  if (panel == TPanel::Formulas && formulas_) return formulas_->EditorBarButtons();
  if (panel == TPanel::Variables && variables_) return variables_->EditorBarButtons();
  return {};
}

void TEditorFrames::FocusEditor() {
  // Any panel other than Formulas, the Variables panel included, falls to the variable frame here.
  // EditorBarButtons, by contrast, answers empty for any panel that is neither.
  IEditorFrame* frame = views_.VisiblePanel() == TPanel::Formulas ? formulas_ : variables_;
  if (frame) frame->FocusEditor();
}

void TEditorFrames::ResetEditor() {
  if (variables_) variables_->ResetEditor();
}

void TEditorFrames::RestoreEditor() {
  if (variables_) variables_->RestoreEditor();
}

int TEditorFrames::EditorDistributionType() const {
  return variables_ ? variables_->EditorDistributionType() : 0;
}

}  // namespace tesmira::wb
