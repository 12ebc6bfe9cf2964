// The main window in its panels' roles (host_*.h): the lists, menus,
// toolbar places, the editor frame of the list shown, the lists' commands
// and the dependence and ZoziVor panels where those commands meet them.
#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <algorithm>

#include "buttons_bar.h"
#include "dependence_panel.h"
#include "formula_frame.h"
#include "launch_commands.h"
#include "list_editing.h"
#include "main_window.h"

#include "hand_over_windows.h"
#include "tesmira/objects.h"
#include "variable_frame.h"
#include "zozivor_panel.h"

namespace tesmira::wb {

std::unique_ptr<TPellianWindows> TFrmTesmiraMain::MakeHandOver() {
  return std::make_unique<TPellianWindows>(*this);
}

bool TFrmTesmiraMain::HoldsWidget(const QWidget* widget) const {
  return widget != nullptr && isAncestorOf(widget);
}

QRect TFrmTesmiraMain::FrameRect() const { return frameGeometry(); }

QRect TFrmTesmiraMain::MenuBarRect() const {
  const QMenuBar* bar = menuBar();
  if (!bar || !bar->isVisible()) return {};
  return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
}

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

void TFrmTesmiraMain::HelpTopic() { launch_->HelpTopicClick(); }

bool TFrmTesmiraMain::DistributionFilesPresent() {
  return editing_ == nullptr || CheckDistributionFiles(wb_, *editing_, false, -1);
}

// ---- the dependence and ZoziVor panels -------------------------------------------------

bool TFrmTesmiraMain::GraphShown() const {
  return panel_ == TPanel::ZoziVor && ZoziVorPanel() != nullptr;
}

bool TFrmTesmiraMain::GraphSelection() const {
  TZoziVorPanel* graph = ZoziVorPanel();
  return graph != nullptr && graph->Graph().SelectedIndex >= 0;
}

void TFrmTesmiraMain::DeleteGraphSelection() {
  if (TZoziVorPanel* graph = ZoziVorPanel()) graph->DeleteSelected();
}

void TFrmTesmiraMain::UpdatePanelEditItems() {
  if (TDependencePanel* dependence = DependencePanel())
    dependence->UpdateEditMenuItems(panel_ == TPanel::Dependence);
}

void TFrmTesmiraMain::UncheckMatrixView() {
  TDependencePanel* panel = DependencePanel();
  if (panel && panel->ShowMatrixCheckBox->isEnabled()) panel->ShowMatrixCheckBox->setChecked(false);
}

void TFrmTesmiraMain::OrderEditMenu() {
  QAction* options = editing_->mitEditOptions;
  if (TDependencePanel* dependence = DependencePanel()) {
    mnuEdit->removeAction(options);
    dependence->AddEditMenuItems(mnuEdit);
    mnuEdit->addAction(options);
  }
  if (TZoziVorPanel* graph = ZoziVorPanel())
    for (QAction* a : {graph->ArrangeSeparator, graph->mitArrange->menuAction()}) {
      mnuEdit->removeAction(a);
      mnuEdit->addAction(a);
    }
}

}  // namespace tesmira::wb
