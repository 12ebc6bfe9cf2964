// The roles the main window plays for its panels (host_*.h), each played by
// an object of its own that holds the window and answers for it. A panel
// handed a role reaches that role and nothing more: no cast from it finds
// the window, the workbench's face of it (IWorkbenchUi) or another role.
#pragma once

#include "host_files.h"
#include "host_links.h"
#include "host_lists.h"
#include "host_menus.h"
#include "host_report.h"
#include "host_window.h"
#include "services.h"

namespace tesmira::wb {

class TFrmTesmiraMain;

// What every role object is: the window it answers for, which it alone sees.
class TWindowRole {
 protected:
  explicit TWindowRole(TFrmTesmiraMain& window) : w_(window) {}
  ~TWindowRole() = default;
  TWindowRole(const TWindowRole&) = delete;
  TWindowRole& operator=(const TWindowRole&) = delete;
  TFrmTesmiraMain& w_;
};

class TWindowHostRole final : public IHostWindow, TWindowRole {
 public:
  explicit TWindowHostRole(TFrmTesmiraMain& window) : TWindowRole(window) {}
  QWidget* DialogParent() override;
  void AddShortcut(QAction* action) override;
  void WatchWindowEvents(QObject* filter) override;
  std::unique_ptr<TPellianWindows> MakeHandOver() override;
  bool HoldsWidget(const QWidget* widget) const override;
  const QWidget* FocusWidget() const override;
  void ClearFocus() override;
  bool EditFocusedLine(TLineCommand command) override;
  QRect FrameRect() const override;
  QRect MenuBarRect() const override;
  TPanelWorkbench& Workbench() override;
  const TWorkbenchSettings& Settings() const override;
  TWorkbenchSettings& MutableSettings() override;
  const std::string& ProgramDir() const override;
};

class TWindowViewsRole final : public IPanelViews, TWindowRole {
 public:
  explicit TWindowViewsRole(TFrmTesmiraMain& window) : TWindowRole(window) {}
  TPanel VisiblePanel() const override;
  void ChangePanel(TPanel panel) override;
  void UpdateView(unsigned mask) override;
  void UpdateSaveButton() override;
};

class TWindowListsRole final : public IObjectLists, TWindowRole {
 public:
  explicit TWindowListsRole(TFrmTesmiraMain& window) : TWindowRole(window) {}
  std::vector<int> SelectedRows(TObjectList list) const override;
  int CurrentRow(TObjectList list) const override;
  int RowCount(TObjectList list) const override;
  TListSignals& ListSignals() override;
  void RepaintList(TObjectList list) override;
  bool IsListView(TObjectList list, const QWidget* widget) const override;
  void SyncSelection(bool toModel) override;
  void SelectListItem(TObjectList list, int index) override;
  void ListClick(TObjectList list) override;
  void Navigate(TNavigate step) override;
};

class TWindowMenusRole final : public IWindowMenus, TWindowRole {
 public:
  explicit TWindowMenusRole(TFrmTesmiraMain& window) : TWindowRole(window) {}
  QMenu* Menu(TWindowMenu menu) const override;
  void AddBeforeRecentFiles(QAction* action) override;
  QAction* Tool(TWindowTool tool) const override;
  QToolBar* ListToolBar(TObjectList list) const override;
};

class TWindowReportRole final : public IReportPane, TWindowRole {
 public:
  explicit TWindowReportRole(TFrmTesmiraMain& window) : TWindowRole(window) {}
  TReportPanel& ReportPane() override;
};

class TWindowFilesRole final : public IFileCommands, TWindowRole {
 public:
  explicit TWindowFilesRole(TFrmTesmiraMain& window) : TWindowRole(window) {}
  void OpenGivenFile(const std::string& fileName) override;
  void SaveAsClick(bool fromSimulate) override;
  void MergeSelectedClick() override;
  void LinkOrMergeClick(bool link) override;
  void OptionsClick() override;
  bool ConfirmDiscardReport(bool ask, bool quitting) override;
};

class TWindowLinksRole final : public ILinkManagerPlace, TWindowRole {
 public:
  explicit TWindowLinksRole(TFrmTesmiraMain& window) : TWindowRole(window) {}
  void SetLinkManager(TFrmLink* link) override;
};

// The window's roles, made with it; each panel is handed those it uses
// (a panel's host struct is made from this set, role by role).
struct TWindowRoles {
  explicit TWindowRoles(TFrmTesmiraMain& window)
      : Host(window),
        Views(window),
        Lists(window),
        Menus(window),
        Report(window),
        Files(window),
        Links(window) {}
  TWindowHostRole Host;
  TWindowViewsRole Views;
  TWindowListsRole Lists;
  TWindowMenusRole Menus;
  TWindowReportRole Report;
  TWindowFilesRole Files;
  TWindowLinksRole Links;
};

}  // namespace tesmira::wb
