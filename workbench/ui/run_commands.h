// The main window's Run and Report commands: Simulate and its dialog, the
// sibling programs, the belief-net hand-over, the report dialog, the report
// panel's pop-up and printing. One object per main window, its child.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "launchers.h"
#include "office_writer.h"
#include "report_sections.h"
#include "report_writer.h"
#include "simulate_command.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QTextEdit;

namespace tesmira::wb {

class IFileCommands;
class IHostWindow;
class IListCommands;
class IObjectLists;
class IPanelViews;
class IReportPane;
class IMatrixView;
class IWindowMenus;

// What the run commands use, by role (host_*.h): the window's, the list
// editing's commands and the dependence panel's matrix view.
struct TRunCommandsHost {
  IHostWindow& Host;
  IPanelViews& Views;
  IObjectLists& Lists;
  IWindowMenus& Menus;
  IReportPane& Report;
  IFileCommands& Files;
  IListCommands& Commands;
  IMatrixView& Matrix;
};

class TFrmSimulation;
class TFrmReport;
class TPellianWindows;
class TPanelWorkbench;

// A preview pane as a report target.
class TTextEditReportTarget : public IReportTarget {
 public:
  explicit TTextEditReportTarget(QTextEdit* edit) : edit_(edit) {}
  void Clear() override;
  void SetVisible(bool visible) override;
  void AppendLines(const std::vector<std::string>& lines) override;
  void LoadRtf(const std::string& bytes) override;
  int64_t TextLength() const override;
  void SetCaret(int64_t position) override;
  void SetModified(bool) override {}
  void ScrollToLine(int) override {}

 private:
  QTextEdit* edit_;
};

// The run commands' menu items: their own; tests read them through
// TRunCommands::TestWidgets.
struct TRunItems {
  QAction *mitSimulate = nullptr, *mitModelRun = nullptr, *mitReportGen = nullptr,
          *mitReportView = nullptr, *mitReportPrint = nullptr, *mitReportSaveAs = nullptr,
          *mitFilePrint = nullptr, *mitNewBbn = nullptr, *mitExportBbn = nullptr,
          *mitRepWrap = nullptr;
  QMenu* popRichReport = nullptr;
};

class TRunCommands : public QObject, public ISimulateHost, private TRunItems {
  Q_OBJECT
 public:
  TRunCommands(const TRunCommandsHost& window, TPanelWorkbench& wb, QString settingsPath);
  ~TRunCommands() override;

  TRepSections Sections;
  // Starts the sibling programs of the window's ProgramFolder.
  std::unique_ptr<IProgramStarter> Starter;
  // Run instead of a modal exec() (tests); the modal result.
  std::function<int(TFrmSimulation&)> ExecSimulation;
  std::function<int(TFrmReport&)> ExecReport;
  // Replaces the print dialog: fills the printer and answers OK.
  std::function<bool(QPrinter&)> ChoosePrinter;
  // Replaces the word processor that makes the office document (tests); it
  // is given the progress dialog's poll.
  std::function<std::string(const std::string& rtf, const TConversionRun& run)> ConvertDocument;

  TFrmSimulation& SimulationDialog();
  TFrmReport& ReportDialog();

  void SimulateClick();
  void BeliefNetClick(bool exportTo);
  void ReportGenerateClick();
  void ReportViewClick();
  // fromPane: the report pane's own print, shown whatever the panel.
  void PrintClick(bool fromPane);
  void MenuClick();  // the Run and Report menus' enabling
  // Unchecks the simulation dialog's "User Defined Quantiles" box.
  void ClearUserDefinedQuantiles();

  // For tests only: the menu items.
  const TRunItems& TestWidgets() const { return *this; }

  // ISimulateHost
  void CommitActiveEdit() override;
  bool CheckDistributionFiles() override;
  bool CurrentMatrixIncomplete() override;
  void UncheckMatrixView() override;
  bool FormulasPanelVisible() override;
  void ShowVariablesPanel() override;
  void SaveModelAs() override;
  bool ConfirmDiscardReport() override;
  int ShowSimulationDialog() override;
  void RepaintVariableList() override;
  void GenerateReport() override { ReportGenerateClick(); }
  void AddEmptyFormulaIfNeeded() override;
  void UpdateReportCommands() override { MenuClick(); }
  bool RunForBeliefNet() override;
  bool LaunchBeliefNet(const std::string& file, bool useExisting) override;

 private:
  void Build();
  void BuildReportPopup();
  // The office document made from the report's RTF file, under a progress
  // dialog with Cancel.
  std::string ConvertWithProgress(const std::string& rtf);

  TRunCommandsHost w_;
  TPanelWorkbench& wb_;
  QString settingsPath_;
  // The dialogs, made on first use, open over the main window: it is their
  // Qt parent and their only owner, and deletes them before its workbench
  // (which the simulation dialog saves its settings from) and before these
  // commands (whose Sections the report dialog edits).
  QPointer<TFrmSimulation> simulation_;
  QPointer<TFrmReport> report_;
  std::unique_ptr<TPellianWindows> handOver_;
};

}  // namespace tesmira::wb
