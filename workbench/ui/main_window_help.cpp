// The Run menu's launchers and the Help documents (launch_commands.h) and
// the two editor frames beside the lists, with the roles each frame is
// handed.
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTableView>

#include "buttons_bar.h"
#include "formula_frame.h"
#include "inplace_name_editor.h"
#include "launch_commands.h"
#include "list_editing.h"
#include "main_window.h"
#include "object_list_model.h"
#include "variable_frame.h"

namespace tesmira::wb {

void TFrmTesmiraMain::BuildHelpAndFrames() {
  launch_ = new TLaunchCommands(roles_);
  edInplace = new TInplaceNameEditor(this);
  // The lists tell the frames beside them of their changes, after the list
  // editing has seen them.
  for (TObjectList list : {TObjectList::Variables, TObjectList::Formulas}) {
    QItemSelectionModel* selection = ListOf(list)->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, &listSignals_,
            [this, list] { emit listSignals_.SelectionChanged(list); });
    connect(selection, &QItemSelectionModel::currentChanged, &listSignals_,
            [this, list] { emit listSignals_.CurrentChanged(list); });
    connect(ListOf(list)->model(), &QAbstractItemModel::modelReset, &listSignals_,
            [this, list] { emit listSignals_.RowsReset(list); });
  }
  auto* variables = new TRandomVariablesForm(
      {roles_.Host, roles_.Lists, editing_->CommandsRole(), bar_->BarRole()}, *splVar_);
  formulaFrame_ = new TFormula(
      {roles_.Host, roles_.Lists, editing_->CommandsRole(), bar_->BarRole(), launch_->HelpRole()},
      *splFor_);
  editors_.SetFrames(variables->EditorRole(), formulaFrame_->EditorRole());
  connect(variables, &TRandomVariablesForm::BarButtonsChanged, bar_, &TButtonsBar::Refresh);
  connect(formulaFrame_, &TFormula::BarButtonsChanged, bar_, &TButtonsBar::Refresh);
  bar_->Refresh();
}

}  // namespace tesmira::wb
