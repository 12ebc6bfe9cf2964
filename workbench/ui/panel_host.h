// What the panels of the main window (the editor frames, the list editing,
// the buttons bar, the run commands, the link manager, the ZoziVor panel)
// may use of the window: its commands, its lists and menus by role, and one
// another. The window hands itself to each panel as this interface when it
// makes it, so that a panel never names the window's widgets; the build
// refuses a panel source that includes main_window.h or looks a window part
// up by name (workbench/CMakeLists.txt).
#pragma once

#include <string>

#include "report_sections.h"
#include "services.h"
#include "settings.h"
#include "workbench.h"

class QAction;
class QListView;
class QMenu;
class QTableView;
class QTextEdit;
class QToolBar;
class QWidget;

namespace tesmira::wb {

class TButtonsBar;
class TDependencePanel;
class TFormula;
class TFrmLink;
class TListEditing;
class TRandomVariablesForm;
class TRunCommands;

// The button bar's steps through the current list.
enum class TNavigate { First, Previous, Next, Last };

// The panels by their index.
enum TPanelIndex {
  PanelZoziVor = 0,
  PanelVariables = 1,
  PanelFormulas = 2,
  PanelDependence = 3,
  PanelReport = 4
};

// The window's menus a panel fills.
enum class TWindowMenu { File, Edit, Model, Run, Dependence, Report, Help };
// The toolbar places a panel gives commands.
enum class TWindowTool { Run, Report };

// The report pane and what it holds.
struct TReportPane {
  QTextEdit* Pane = nullptr;
  TReportTag* Tag = nullptr;
  // The office document of the last office report, where it is kept.
  std::string* Document = nullptr;
  // The bytes of the last rich-text report, saved as they are.
  std::string* Stream = nullptr;
};

class IPanelHost {
 public:
  virtual ~IPanelHost() = default;

  // The window itself, as the parent of dialogs and the place of shortcuts.
  virtual QWidget& Window() = 0;
  virtual TWorkbench& Workbench() = 0;
  virtual const TWorkbenchSettings& Settings() const = 0;
  virtual TWorkbenchSettings& MutableSettings() = 0;
  // The sibling programs' folder (ends in "/").
  virtual const std::string& ProgramDir() const = 0;

  // Panels and views.
  virtual int VisiblePanel() const = 0;
  virtual void ChangePanel(int index) = 0;
  virtual QWidget* PanelPage(int index) const = 0;
  virtual TDependencePanel* DependencePanel() const = 0;
  virtual void UpdateView(unsigned mask) = 0;
  virtual void UpdateSaveButton() = 0;

  // The object lists: the table, its names-only view and its toolbar.
  virtual QTableView* ListView(TObjectList list) const = 0;
  virtual QListView* NamesView(TObjectList list) const = 0;
  virtual QToolBar* ListToolBar(TObjectList list) const = 0;
  virtual void SyncSelection(bool toModel) = 0;
  virtual void SelectListItem(TObjectList list, int index) = 0;
  virtual void ListClick(TObjectList list) = 0;
  virtual void Navigate(TNavigate step) = 0;

  // Menus, toolbar and the report pane.
  virtual QMenu* Menu(TWindowMenu menu) const = 0;
  // Puts an action into the File menu before the recent files, with a
  // separator after it.
  virtual void AddBeforeRecentFiles(QAction* action) = 0;
  virtual QAction* Tool(TWindowTool tool) const = 0;
  virtual TReportPane ReportPane() = 0;

  // The window's other parts (null until made).
  virtual TListEditing* ListEditing() const = 0;
  virtual TRunCommands* RunCommands() const = 0;
  virtual TFormula* FormulaFrame() const = 0;
  virtual TRandomVariablesForm* VariableFrame() const = 0;
  virtual TButtonsBar* ButtonsBar() const = 0;

  // File commands.
  virtual void OpenGivenFile(const std::string& fileName) = 0;
  virtual void SaveAsClick(bool fromSimulate = false) = 0;
  virtual void MergeSelectedClick() = 0;
  virtual void LinkOrMergeClick(bool link) = 0;
  virtual void OptionsClick() = 0;
  virtual bool ConfirmDiscardReport(bool ask, bool quitting) = 0;
  virtual void SetLinkManager(TFrmLink* link) = 0;
};

}  // namespace tesmira::wb
