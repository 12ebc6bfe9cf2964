// The main window in its panels' roles (host_*.h): the lists, menus,
// toolbar places, the editor frame of the list shown and the lists'
// commands.
#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <algorithm>

#include "buttons_bar.h"
#include "formula_frame.h"
#include "list_editing.h"
#include "main_window.h"
#include "tesmira/objects.h"
#include "variable_frame.h"

namespace tesmira::wb {

std::vector<int> TFrmTesmiraMain::SelectedRows(TObjectList list) const {
  std::vector<int> rows;
  for (const QModelIndex& i : ListOf(list)->selectionModel()->selectedRows())
    rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TFrmTesmiraMain::CurrentRow(TObjectList list) const {
  const QModelIndex i = ListOf(list)->selectionModel()->currentIndex();
  return i.isValid() ? i.row() : -1;
}

int TFrmTesmiraMain::RowCount(TObjectList list) const { return ListOf(list)->model()->rowCount(); }

QListView* TFrmTesmiraMain::NamesView(TObjectList list) const {
  return list == TObjectList::Variables ? listVarNames : listForNames;
}

void TFrmTesmiraMain::RepaintList(TObjectList list) {
  if (QTableView* view = ListOf(list)) view->viewport()->update();
}

bool TFrmTesmiraMain::IsListView(TObjectList list, const QWidget* widget) const {
  return widget != nullptr && (widget == ListOf(list) || widget == NamesView(list));
}

QToolBar* TFrmTesmiraMain::ListToolBar(TObjectList list) const {
  return list == TObjectList::Variables ? ToolBar1 : ToolBar2;
}

QMenu* TFrmTesmiraMain::Menu(TWindowMenu menu) const {
  switch (menu) {
    case TWindowMenu::File: return mnuFile;
    case TWindowMenu::Edit: return mnuEdit;
    case TWindowMenu::Model: return mnuModel;
    case TWindowMenu::Run: return mnuRun;
    case TWindowMenu::Dependence: return mnuDependence;
    case TWindowMenu::Report: return mnuReport;
    case TWindowMenu::Help: return mnuHelp;
  }
  return nullptr;
}

void TFrmTesmiraMain::AddBeforeRecentFiles(QAction* action) {
  mnuFile->insertAction(MRU[0], action);
  mnuFile->insertSeparator(MRU[0]);
}

TButtonsBar* TFrmTesmiraMain::ButtonsBar() const {
  return static_cast<TButtonsBar*>(formButtonsBar);
}

QAction* TFrmTesmiraMain::Tool(TWindowTool tool) const {
  return tool == TWindowTool::Run ? toolRun : toolRep;
}

// ---- the editor frame of the list shown ----------------------------------------------

TBarButtons TFrmTesmiraMain::EditorBarButtons() const {
  if (panel_ == TPanel::Formulas && formulaFrame_) return formulaFrame_->BarButtons;
  if (panel_ == TPanel::Variables && variableFrame_) return variableFrame_->BarButtons;
  return {};
}

void TFrmTesmiraMain::FocusEditor() {
  if (panel_ == TPanel::Formulas) {
    if (formulaFrame_) formulaFrame_->richFormula->setFocus();
  } else if (variableFrame_) {
    variableFrame_->edVarName->setFocus();
  }
}

void TFrmTesmiraMain::ResetEditor() {
  if (variableFrame_) variableFrame_->ResetClick();
}

void TFrmTesmiraMain::RestoreEditor() {
  if (variableFrame_) variableFrame_->ShowSelection();
}

int TFrmTesmiraMain::EditorDistributionType() const {
  return variableFrame_ ? variableFrame_->BoxType() : 0;
}

// ---- the lists' commands ---------------------------------------------------------------

void TFrmTesmiraMain::AddToList() { editing_->AddClick(); }

void TFrmTesmiraMain::DeleteFromList() { editing_->DeleteClick(true); }

void TFrmTesmiraMain::JumpBack() { editing_->NavigateBack(); }

void TFrmTesmiraMain::JumpToDefinition(TObjectList list, int row) {
  const bool formulas = list == TObjectList::Formulas;
  editing_->NavigateToDefinition(list, row + 1, 0, 0, formulas ? ObjFormula : ObjRandomVariable);
}

void TFrmTesmiraMain::JumpToVariable(int formulaRow, int variable) {
  editing_->NavigateToDefinition(TObjectList::Variables, formulaRow + 1, ObjRandomVariable,
                                 variable, ObjFormula);
}

const TNavEntry* TFrmTesmiraMain::LastJump() const {
  return editing_ && !editing_->NavStack.empty() ? &editing_->NavStack.back() : nullptr;
}

bool TFrmTesmiraMain::IsDeleteButton(const QWidget* widget) const {
  return widget != nullptr && widget == ButtonsBar()->butDel;
}

void TFrmTesmiraMain::VerifyAll() { editing_->VerifyAllClick(); }

void TFrmTesmiraMain::HelpTopic() { editing_->HelpTopicClick(); }

bool TFrmTesmiraMain::DistributionFilesPresent() {
  return editing_ == nullptr || CheckDistributionFiles(wb_, *editing_, false, -1);
}

}  // namespace tesmira::wb
