// The main window's private clipboard formats and context help, with the
// lists' editing commands, the Run menu's launchers, the Help documents and
// the two editor frames beside the lists.
#include "formula_frame.h"
#include "inplace_name_editor.h"
#include "list_editing.h"
#include "main_window.h"
#include "variable_frame.h"

namespace tesmira::wb {

void TFrmTesmiraMain::BuildHelpAndClipboard() {
  editing_ = new TListEditing(*this);
  edInplace = new TInplaceNameEditor(this);
  variableFrame_ = InstallVariableFrame(*this);
  formulaFrame_ = InstallFormulaFrame(*this);
}

bool TFrmTesmiraMain::ClearPrivateClipboard() {
  return editing_ == nullptr || editing_->ClearPrivateClipboard();
}

}  // namespace tesmira::wb
