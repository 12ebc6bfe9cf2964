// The main window in the roles it plays for its panels (host_*.h): the
// window, the lists, menus and toolbar places; and the order of the Edit
// menu's items of the panels.
#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <algorithm>

#include "dependence_panel.h"
#include "hand_over_windows.h"
#include "list_editing.h"
#include "main_window.h"
#include "zozivor_panel.h"

namespace tesmira::wb {

std::unique_ptr<TPellianWindows> TFrmTesmiraMain::MakeHandOver() {
  // Each call makes a new TPellianWindows bound to this window, owned by the caller.
  return std::make_unique<TPellianWindows>(*this);
}

bool TFrmTesmiraMain::HoldsWidget(const QWidget* widget) const {
  // Null gives false. isAncestorOf does not cross into other windows, so widgets in dialogs owned
  // by this one do not count.
  return widget != nullptr && isAncestorOf(widget);
}

QRect TFrmTesmiraMain::FrameRect() const { return frameGeometry(); }

QRect TFrmTesmiraMain::MenuBarRect() const {
  const QMenuBar* bar = menuBar();
  if (!bar || !bar->isVisible()) return {};
  // Global screen coordinates; an empty rectangle when there is no menu bar or it is hidden.
  return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
}

std::vector<int> TFrmTesmiraMain::SelectedRows(TObjectList list) const {
  std::vector<int> rows;
  for (const QModelIndex& i : ListOf(list)->selectionModel()->selectedRows())
    rows.push_back(i.row());
  // Sorted ascending, because selectedRows reports rows in selection order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TFrmTesmiraMain::CurrentRow(TObjectList list) const {
  const QModelIndex i = ListOf(list)->selectionModel()->currentIndex();
  // -1 means the list has no current row.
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
  // Reached only by a value outside the enum. Hidden menus such as Run are still returned.
  return nullptr;
}

void TFrmTesmiraMain::AddBeforeRecentFiles(QAction* action) {
  // The action goes in, and then a separator, both ahead of the first recent-file slot. A second
  // call lands after the first call's separator, so each action gets its own separator.
  mnuFile->insertAction(MRU[0], action);
  mnuFile->insertSeparator(MRU[0]);
}

QAction* TFrmTesmiraMain::Tool(TWindowTool tool) const {
  // Any value other than Run gives the Report button.
  return tool == TWindowTool::Run ? toolRun : toolRep;
}

// ---- the dependence and ZoziVor panels in the Edit menu ------------------------------

void TFrmTesmiraMain::OrderEditMenu() {
  // The dependence panel's items join the Edit menu and the list-editing options are moved after
  // them; then the ZoziVor panel moves its items to the very end.
  if (TDependencePanel* dependence = DependencePanel()) {
    dependence->AddEditMenuItems(mnuEdit);
    editing_->MoveOptionsLast();
  }
  if (TZoziVorPanel* graph = ZoziVorPanel()) graph->MoveEditItemsLast();
}

}  // namespace tesmira::wb
