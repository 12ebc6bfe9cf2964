// The workbench's main window: menus, toolbar, the work panels (variables,
// formulas, report) and the File menu's commands over the core's file
// commands. It is the core's IWorkbenchUi; the roles it plays for its panels
// are objects of their own (main_window_roles.h) that hold it.
#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "editor_frames.h"
#include "main_window_roles.h"
#include "report_sections.h"
#include "services.h"
#include "settings.h"
#include "workbench.h"

class QAction;
class QKeyEvent;
class QMimeData;
class QLabel;
class QAbstractItemView;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace tesmira::wb {

class TButtonsBar;
class TDependencePanel;
class TFormula;
class TLaunchCommands;
class TListEditing;
class TObjectListModel;
class TRandomVariablesForm;
class TReportPanel;
class TRunCommands;
class TFrmLink;
class TInplaceNameEditor;
class TZoziVorPanel;

// The model kinds File > New makes: a formula model or a Zozivor model.
enum class TModelKind { Formula, Zozivor };

// The settings file: "tesmira.INI" beside the executable when that folder
// is writable, else in the application's configuration folder.
QString DefaultSettingsPath();
// The command line with every file name made absolute against the current
// folder; switches ("-...") stay as they are.
QStringList AbsoluteArguments(const QStringList& args);
// The application title the window last set ("m.tsm - Tesmira").
QString ApplicationTitle();

// The main window's widgets. They are the window's own (a private base):
// its panels reach what they need through the roles (host_*.h), and the
// window tests through TFrmTesmiraMain::TestWidgets.
struct TMainWidgets {
  QTableView* listVar = nullptr;
  QTableView* listFor = nullptr;
  QListView *listVarNames = nullptr, *listForNames = nullptr;
  QToolBar *ToolBar1 = nullptr, *ToolBar2 = nullptr;  // above the two lists
  QToolButton *butVarView = nullptr, *butForView = nullptr;
  TReportPanel* richReport = nullptr;
  QLineEdit* edModelDescription = nullptr;
  QLabel* labModelDescriptionLabel = nullptr;
  QToolBar* tbMain = nullptr;
  TInplaceNameEditor* edInplace = nullptr;  // the lists' name editor (F2)
  QWidget* formButtonsBar = nullptr;        // the TButtonsBar
  QAction *mitNew = nullptr, *mitNewFormula = nullptr, *mitNewZozivor = nullptr, *mitOpen = nullptr,
          *mitMerge = nullptr, *mitLink = nullptr, *mitManageLinks = nullptr, *mitExtract = nullptr,
          *mitExtractAll = nullptr, *mitImportDOS = nullptr, *mitConvertDOS = nullptr,
          *mitSave = nullptr, *mitSaveAs = nullptr, *mitMergeSel = nullptr, *mitMergeAll = nullptr,
          *mitExit = nullptr, *mitModelType = nullptr, *mitUndo = nullptr, *mitRedo = nullptr,
          *mitViewVar = nullptr, *mitViewFor = nullptr, *mitToolbar = nullptr,
          *mitOptions = nullptr, *mitAbout = nullptr, *toolNew = nullptr, *toolOpen = nullptr,
          *toolSave = nullptr, *toolVar = nullptr, *toolFun = nullptr, *mitViewDep = nullptr,
          *mitViewDual = nullptr, *toolDep = nullptr, *toolDual = nullptr, *toolRun = nullptr,
          *toolRep = nullptr;
  std::array<QAction*, 4> MRU{};
  // Run, Dependence and Report start hidden and empty; their commands fill
  // and show them.
  QMenu *mnuFile = nullptr, *mnuEdit = nullptr, *mnuModel = nullptr, *mnuRun = nullptr,
        *mnuDependence = nullptr, *mnuReport = nullptr, *mnuHelp = nullptr;
};

class TFrmTesmiraMain : public QMainWindow, public IWorkbenchUi, private TMainWidgets {
  Q_OBJECT
 public:
  // args: the command line without the program name.
  TFrmTesmiraMain(IPrompt& prompt, IFileChooser& chooser, const QString& settingsPath,
                  const QStringList& args = {}, QWidget* parent = nullptr);
  ~TFrmTesmiraMain() override;

  TWorkbench& Workbench() { return wb_; }
  const TWorkbenchSettings& Settings() const { return settings_; }
  // The editor frames keep their settings here; they are written at exit.
  TWorkbenchSettings& MutableSettings() { return settings_; }
  void SetLinkManager(TFrmLink* link) { link_ = link; }
  // Where the run commands and the list editing look for the sibling
  // programs, their scripts, "Pellian/Pellian" and the help documents (ends
  // in "/"): the program's own folder.
  std::string ProgramFolder;

  // File menu (main_window_files.cpp; Options and About in main_window_menus.cpp).
  bool NewClick();
  void NewModelOfType(TModelKind kind);
  void SetModelClick(TModelKind kind);
  void OpenClick();
  void OpenGivenFile(const std::string& fileName);
  std::string LoadGivenFile(const std::string& fileName);
  void MRUClick(int entry);
  void LinkOrMergeClick(bool link);
  void ExtractClick(bool all);
  void ImportDOSClick();
  void ConvertDOSClick();
  void SaveClick();
  void SaveAsClick(bool fromSimulate = false);
  void SaveReportDocumentAs();
  bool SaveCommandEnabled() const;
  void ToolSaveClick();
  void MergeSelectedClick();
  void MergeAllClick();
  void ManageLinksClick();
  void FileMenuClick();
  // File > "Print..." prints the report: enabled while the report is shown.
  void UpdatePrintItem();
  void OptionsClick();
  void AboutClick();
  void ExitClick();
  bool AddToMRU(const std::string& name);
  void ResetAfterLoad(bool loaded, bool isNew);
  // Asks to save a generated report before it is discarded; false: stop.
  bool ConfirmDiscardReport(bool ask, bool quitting);
  // The command line, run once at the first showing (main_window_command_line.cpp).
  bool ShowLogoAllowed() const;
  void ProcessCommandLine();
  void CreateVariablesFromSampleFile(const std::string& fileName);

  // Opens the first local file of a drop.
  void DropFiles(const QMimeData* data);

  // The lists' view styles (main_window_lists.cpp): "Details" (the table)
  // or "List" (the names only, in wrapping columns); both show the same rows
  // and selection.
  void SetListDetails(TObjectList list, bool details);
  bool ListDetails(TObjectList list) const;
  QAbstractItemView* ActiveView(TObjectList list) const;
  // Starts editing the name of the list's selected item (F2); false when
  // no item is selected.
  bool EditSelectedName(TObjectList list);

  // Takes the focus from the focused control and gives it back, so that a
  // pending edit is committed (the in-place name editor keeps it off).
  void CommitActiveEdit();

  void ChangePanel(TPanel panel) override;
  TPanel VisiblePanel() const override { return panel_; }
  void ShowIndexColumn(bool show);
  void SyncSelection(bool toModel);
  void Navigate(TNavigate step);  // the button bar's |< < > >|

  // IWorkbenchUi
  void UpdateView(unsigned mask) override;
  void UpdateSaveButton() override;
  int ListItemCount(TObjectList list) override;
  void SelectListItem(TObjectList list, int index) override;
  void ListClick(TObjectList list) override;
  void ReloadVariableFrame(TFrameReload what) override;
  void ReloadFormulaFrame(TFrameReload what) override;
  void ClearUserDefinedQuantiles() override;
  bool DependenceTreeButtonDown() override;
  void RepaintDependenceGrid() override;
  void RepaintVineView() override;
  void RebuildUserVineLevels() override;
  IDependenceTree& DependenceTree() override;
  std::vector<void*> MatrixNodes() override;

  // What the window's roles answer with (main_window_parts.cpp); the
  // panels are handed the role objects (PanelRoles), never the window.
  QWidget* DialogParent() { return this; }
  void AddShortcut(QAction* action) { addAction(action); }
  void WatchWindowEvents(QObject* filter) { installEventFilter(filter); }
  std::unique_ptr<TPellianWindows> MakeHandOver();
  bool HoldsWidget(const QWidget* widget) const;
  QRect FrameRect() const;
  QRect MenuBarRect() const;
  const std::string& ProgramDir() const { return ProgramFolder; }
  std::vector<int> SelectedRows(TObjectList list) const;
  int CurrentRow(TObjectList list) const;
  int RowCount(TObjectList list) const;
  TListSignals& ListSignals() { return listSignals_; }
  QListView* NamesView(TObjectList list) const;
  void RepaintList(TObjectList list);
  bool IsListView(TObjectList list, const QWidget* widget) const;
  QToolBar* ListToolBar(TObjectList list) const;
  QMenu* Menu(TWindowMenu menu) const;
  void AddBeforeRecentFiles(QAction* action);
  QAction* Tool(TWindowTool tool) const;
  TReportPanel& ReportPane() { return *richReport; }
  TListEditing* ListEditing() const { return editing_; }
  TLaunchCommands* LaunchCommands() const { return launch_; }
  TRunCommands* RunCommands() const { return run_; }
  TButtonsBar* ButtonsBar() const { return bar_; }
  // The router to the editor frame of the list shown.
  TEditorFrames& EditorFrames() { return editors_; }

  // Puts a panel's page into the window and shows its Model menu item and
  // toolbar button (the dependence and ZoziVor panels).
  void SetPanelPage(TPanel panel, QWidget* page);
  QWidget* PanelPage(TPanel panel) const;

  // ---- pieces that later commands fill, each in its own source file ----
  // main_window_dependence.cpp: the Dependence menu and panel.
  void BuildDependence();       // at creation: mnuDependence, the panel's page
  void UpdateDependenceView();  // UpdateView 0x010
  void EnterDependencePanel();  // ChangePanel to the dependence panel
  TDependencePanel* DependencePanel() const;
  // main_window_run.cpp: the Run and Report menus.
  void BuildRunAndReport();  // at creation: mnuRun, mnuReport, toolRun, toolRep
  // main_window_zozivor.cpp: the ZoziVor graph panel.
  void BuildZoziVor();                    // at creation: the panel's page
  void UpdateGraph(unsigned mask);        // UpdateView 0x400 / 0x200
  void ResetGraphAfterLoad(bool loaded);  // graph cleared; a loaded file's layout read
  TZoziVorPanel* ZoziVorPanel() const;
  // main_window_help.cpp: the sibling programs, the Help menu's documents
  // and the editor frames.
  void BuildHelpAndFrames();  // at creation: Run and Help items, the frames

  // The role objects the panels are handed (main_window_roles.h).
  TWindowRoles& PanelRoles() { return roles_; }

  // For the window tests only: the window's widgets.
  const TMainWidgets& TestWidgets() const { return *this; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether a file of this kind is a model (read or legacy): the input panels show it.
  static bool InputKind(int kind) {
    return kind == FileKindModelFile || kind == FileKindLegacyModel;
  }

  // The menu bar and the main toolbar, in steps (main_window_menus.cpp).
  void BuildMenus();
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildModelMenu();    // with View > Toolbar
  void BuildMainToolbar();  // with the case description
  QAction* AddMenuItem(QMenu* menu, const QString& text, const std::function<void()>& slot,
                       const QKeySequence& key = {});
  void BuildPanels();
  // The list editing and the button bar, which gives its commands (after
  // the dependence and ZoziVor panels, whose roles the list editing uses).
  void BuildListEditing();
  // The Edit menu's items of the dependence and ZoziVor panels around the
  // list editing's: the dependence panel's before Options, Arrange Nodes last.
  void OrderEditMenu();
  QWidget* BuildListPane(QWidget* parent, TObjectList which);
  void ReadSettings();
  void WriteSettings();
  void UpdateCaption();
  void ViewMenuClick();
  void EditMenuClick();
  void ShowCaseDescription();
  void RebuildList(QTableView* view, TObjectListModel* model, unsigned mask);
  // Makes the row the list's only selected and current row, whatever keys
  // are held (a Ctrl or Shift of the shortcut that got here).
  static void SelectOnlyRow(QTableView* view, int row);
  QTableView* CurrentList() const;
  QTableView* ListOf(TObjectList list) const;
  bool HasSelection(QTableView* view) const;
  bool MarkForWrite(bool extractOnly, bool all);
  // The button bar's keys on release outside the lists; true when used.
  bool KeyUpSteps(QWidget* target, QKeyEvent* key);
  void RefreshMRUActions();

  // The dependence panel's tree, made by BuildDependence in the constructor.
  std::unique_ptr<IDependenceTree> tree_;
  TWorkbench wb_;
  TWorkbenchSettings settings_;
  QString settingsPath_;
  QStringList args_;
  bool firstShow_ = true;
  TPanel panel_ = TPanel::None;
  QStackedWidget* stack_ = nullptr;
  QWidget *panVar_ = nullptr, *panFor_ = nullptr, *panEmpty_ = nullptr;
  // Beside each list, the place of its editor frame.
  QSplitter *splVar_ = nullptr, *splFor_ = nullptr;
  TListSignals listSignals_;
  std::array<QWidget*, 5> pages_{};  // by panel (TPanel::ZoziVor first)
  QWidget*& Page(TPanel panel) { return pages_[static_cast<std::size_t>(panel)]; }
  TObjectListModel *varModel_ = nullptr, *forModel_ = nullptr;
  TFrmLink* link_ = nullptr;
  // The roles the window plays for its panels, each an object of its own.
  TWindowRoles roles_{*this};
  // The editor frame of the list shown, for the button bar and the list
  // editing; the frames are handed to it when they are made.
  TEditorFrames editors_{roles_.Views};
  // The panels, made in the constructor.
  TButtonsBar* bar_ = nullptr;
  TListEditing* editing_ = nullptr;
  TLaunchCommands* launch_ = nullptr;
  TRunCommands* run_ = nullptr;
  TFormula* formulaFrame_ = nullptr;
  const QEvent* keyUpEvent_ = nullptr;  // the key release seen last, and where
  QPointer<QWidget> keyUpFirst_;
};

}  // namespace tesmira::wb
