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

// The role played by an object of its own for the frame that plays it
// (TEditorFrameRole<TRandomVariablesForm>, ...): a cast from the role finds
// neither the frame's widget nor another of its roles.
template <class TPlayer>
class TEditorFrameRole final : public IEditorFrame {
 public:
  explicit TEditorFrameRole(TPlayer& player) : p_(player) {}
  TBarButtons EditorBarButtons() const override { return p_.EditorBarButtons(); }
  void FocusEditor() override { p_.FocusEditor(); }
  void ResetEditor() override { p_.ResetEditor(); }
  void RestoreEditor() override { p_.RestoreEditor(); }
  int EditorDistributionType() const override { return p_.EditorDistributionType(); }

 private:
  TPlayer& p_;
};

}  // namespace tesmira::wb
