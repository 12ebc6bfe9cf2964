// The role objects of the main window: each answers for the window in its
// one role.
#include "main_window_roles.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include "hand_over_windows.h"
#include "main_window.h"

namespace tesmira::wb {

// Each role method forwards to the window the role was made with (w_), so a panel handed this role
// reaches only these calls; the role keeps no state of its own.
QWidget* TWindowHostRole::DialogParent() { return w_.DialogParent(); }
void TWindowHostRole::AddShortcut(QAction* action) { w_.AddShortcut(action); }
void TWindowHostRole::WatchWindowEvents(QObject* filter) { w_.WatchWindowEvents(filter); }
std::unique_ptr<TPellianWindows> TWindowHostRole::MakeHandOver() { return w_.MakeHandOver(); }
bool TWindowHostRole::HoldsWidget(const QWidget* widget) const { return w_.HoldsWidget(widget); }
// Focus questions go to the application rather than the window: QApplication::focusWidget() is the
// focused widget anywhere in the application, and null when nothing has focus.
const QWidget* TWindowHostRole::FocusWidget() const { return QApplication::focusWidget(); }

void TWindowHostRole::ClearFocus() {
  // Does nothing when no widget has focus.
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
}

// Returns false, doing nothing, when nothing has focus or the focused widget is not a QLineEdit,
// so the caller can handle the command another way. Once a line edit has focus, any command value
// is reported as handled, even a Copy with no selected text.
bool TWindowHostRole::EditFocusedLine(TLineCommand command) {
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  if (!edit) return false;
  switch (command) {
    case TLineCommand::Cut: edit->cut(); break;
    case TLineCommand::Copy: edit->copy(); break;
    case TLineCommand::Paste: edit->paste(); break;
  }
  return true;
}

QRect TWindowHostRole::FrameRect() const { return w_.FrameRect(); }
QRect TWindowHostRole::MenuBarRect() const { return w_.MenuBarRect(); }
TPanelWorkbench& TWindowHostRole::Workbench() { return w_.Workbench(); }
const TWorkbenchSettings& TWindowHostRole::Settings() const { return w_.Settings(); }
TWorkbenchSettings& TWindowHostRole::MutableSettings() { return w_.MutableSettings(); }
const std::string& TWindowHostRole::ProgramDir() const { return w_.ProgramDir(); }

// The views role: which panel shows and its refreshing, both answered by the window.
TPanel TWindowViewsRole::VisiblePanel() const { return w_.VisiblePanel(); }
void TWindowViewsRole::ChangePanel(TPanel panel) { w_.ChangePanel(panel); }
void TWindowViewsRole::UpdateView(unsigned mask) { w_.UpdateView(mask); }
void TWindowViewsRole::UpdateSaveButton() { w_.UpdateSaveButton(); }

std::vector<int> TWindowListsRole::SelectedRows(TObjectList list) const {
  return w_.SelectedRows(list);
}
int TWindowListsRole::CurrentRow(TObjectList list) const { return w_.CurrentRow(list); }
int TWindowListsRole::RowCount(TObjectList list) const { return w_.RowCount(list); }
TListSignals& TWindowListsRole::ListSignals() { return w_.ListSignals(); }
void TWindowListsRole::RepaintList(TObjectList list) { w_.RepaintList(list); }
bool TWindowListsRole::IsListView(TObjectList list, const QWidget* widget) const {
  return w_.IsListView(list, widget);
}
// The direction flag goes to the window unchanged; the role adds no logic of its own.
void TWindowListsRole::SyncSelection(bool toModel) { w_.SyncSelection(toModel); }
void TWindowListsRole::SelectListItem(TObjectList list, int index) {
  w_.SelectListItem(list, index);
}
void TWindowListsRole::ListClick(TObjectList list) { w_.ListClick(list); }
void TWindowListsRole::Navigate(TNavigate step) { w_.Navigate(step); }

QMenu* TWindowMenusRole::Menu(TWindowMenu menu) const { return w_.Menu(menu); }
void TWindowMenusRole::AddBeforeRecentFiles(QAction* action) { w_.AddBeforeRecentFiles(action); }
QAction* TWindowMenusRole::Tool(TWindowTool tool) const { return w_.Tool(tool); }
QToolBar* TWindowMenusRole::ListToolBar(TObjectList list) const { return w_.ListToolBar(list); }

TReportPanel& TWindowReportRole::ReportPane() { return w_.ReportPane(); }

// The files role: file commands run by the window, with their flags passed through as given.
void TWindowFilesRole::OpenGivenFile(const std::string& fileName) { w_.OpenGivenFile(fileName); }
void TWindowFilesRole::SaveAsClick(bool fromSimulate) { w_.SaveAsClick(fromSimulate); }
void TWindowFilesRole::MergeSelectedClick() { w_.MergeSelectedClick(); }
void TWindowFilesRole::LinkOrMergeClick(bool link) { w_.LinkOrMergeClick(link); }
void TWindowFilesRole::OptionsClick() { w_.OptionsClick(); }
bool TWindowFilesRole::ConfirmDiscardReport(bool ask, bool quitting) {
  return w_.ConfirmDiscardReport(ask, quitting);
}

// The links role lets a panel hand its link form to the window; the window decides what to do with
// it.
void TWindowLinksRole::SetLinkManager(TFrmLink* link) { w_.SetLinkManager(link); }

}  // namespace tesmira::wb
