// The main window in its panels' roles (host_*.h): the lists, menus,
// toolbar places and report pane.
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

#include "buttons_bar.h"
#include "main_window.h"

namespace tesmira::wb {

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

TReportPane TFrmTesmiraMain::ReportPane() {
  return {richReport, &ReportTag, &ReportDocument, &LastReportStream};
}

}  // namespace tesmira::wb
