/*
 * Builds the main window's Run, Report, Model and Dependence menu items, the toolbar's Run and
 * Report buttons and the report panel's pop-up menu, and serves the simulation code as its host.
 * The simulation and report dialogs are made on first use. The report dialog's Generate and
 * Preview callbacks fill a report context and write through the panel's target or through a
 * preview pane's target. MenuClick works out every item's enabling from the workbench's open-file
 * state and the panel's tag; it runs before each menu shows and after each generation. Report
 * sections are loaded from the settings file at construction and saved back in the destructor.
 */
#include "run_commands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <cstring>

#include "dependence_fill.h"
#include "hand_over_windows.h"
#include "host_commands.h"
#include "host_files.h"
#include "host_lists.h"
#include "host_matrix.h"
#include "host_menus.h"
#include "host_report.h"
#include "host_window.h"
#include "ini_file.h"
#include "model_helpers.h"
#include "printed_file.h"
#include "program_starter.h"
#include "report_dialog.h"
#include "report_panel.h"
#include "report_printer.h"
#include "rtf_reader.h"
#include "services.h"
#include "simulation_dialog.h"
#include "tesmira/model_files.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// Width in points of a text in a report font: the font's metrics on a device
// of 72 dots per inch, where a dot is a point.
double TextPoints(const std::string& text, const TRepFont& font) {
  // A 1 x 1 image at 2835 dots per metre has 72 dots per inch (2835 x 0.0254 = 72.0), so a
  // measured pixel is a point. It is built once and reused for every call.
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_Mono);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
  }();
  QFont f(QString::fromStdString(font.name));
  // A size of zero or less falls back to 12 points.
  f.setPointSizeF(font.size > 0 ? font.size : 12);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  return QFontMetricsF(f, &device).horizontalAdvance(QString::fromStdString(text));
}

}  // namespace

// ---- the report panel as a target ------------------------------------------------------

void TTextEditReportTarget::Clear() { edit_->clear(); }

void TTextEditReportTarget::SetVisible(bool visible) { edit_->setVisible(visible); }

void TTextEditReportTarget::AppendLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& l : lines) text << QString::fromStdString(l);
  // append starts a new paragraph, so each call's lines begin on a fresh line; the panel's own
  // target continues the existing text with a newline instead.
  edit_->append(text.join('\n'));
}

void TTextEditReportTarget::LoadRtf(const std::string& bytes) {
  FillRtfDocument(bytes, *edit_->document());
}

int64_t TTextEditReportTarget::TextLength() const {
  return edit_->document()->characterCount() - 1;
}

void TTextEditReportTarget::SetCaret(int64_t position) {
  QTextCursor c(edit_->document());
  c.setPosition(static_cast<int>(std::clamp<int64_t>(position, 0, TextLength())));
  edit_->setTextCursor(c);
  // Unlike the panel's target, a preview also scrolls to the caret.
  edit_->ensureCursorVisible();
}

// ---- the commands ----------------------------------------------------------------------

TRunCommands::TRunCommands(const TRunCommandsHost& window, TPanelWorkbench& wb,
                           QString settingsPath)
    : QObject(window.Host.DialogParent()),
      Starter(std::make_unique<TQtProgramStarter>()),
      w_(window),
      wb_(wb),
      settingsPath_(std::move(settingsPath)),
      handOver_(window.Host.MakeHandOver()) {
  setObjectName("RunCommands");
  // An empty settings path means there is no settings file: the sections keep their defaults, and
  // the destructor saves nothing.
  if (!settingsPath_.isEmpty()) {
    common::TIniFile ini(settingsPath_.toStdString());
    Sections.LoadFromIni(ini);
  }
  Build();
}

TRunCommands::~TRunCommands() {
  if (settingsPath_.isEmpty()) return;
  // Destructors are implicitly noexcept, so an exception escaping here would terminate the
  // program; a failed write is swallowed instead.
  try {
    common::TIniFile ini(settingsPath_.toStdString());
    Sections.SaveToIni(ini);
  } catch (const std::exception&) {
    // A settings file that cannot be written keeps its old values.
  }
}

void TRunCommands::Build() {
  // Each menu item is added with an optional shortcut and connected to its slot on this object, so
  // the connection ends when the object is destroyed.
  auto add = [this](QMenu* menu, const QString& text, auto slot,
                    const QKeySequence& key = {}) -> QAction* {
    QAction* a = menu->addAction(text);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QMenu* run = w_.Menus.Menu(TWindowMenu::Run);
  // Simulate heads the menu; the sibling programs' items are the list
  // editing's.
  QAction* first = run->actions().isEmpty() ? nullptr : run->actions().front();
  mitSimulate = new QAction("Simulate", run);
  mitSimulate->setShortcut(QKeySequence(Qt::Key_F12));
  connect(mitSimulate, &QAction::triggered, this, [this] { SimulateClick(); });
  run->insertAction(first, mitSimulate);
  // The separator is added only when other items follow Simulate.
  if (first) run->insertSeparator(first);
  run->menuAction()->setVisible(true);
  // Enabling is recomputed every time the menu opens, so nothing has to track state changes in
  // between.
  connect(run, &QMenu::aboutToShow, this, [this] { MenuClick(); });

  QMenu* rep = w_.Menus.Menu(TWindowMenu::Report);
  mitReportGen = add(rep, "Generate...", [this] { ReportGenerateClick(); });
  mitReportView = add(rep, "&View", [this] { ReportViewClick(); });
  rep->addSeparator();
  mitReportPrint = add(rep, "Print", [this] { PrintClick(false); });
  mitReportSaveAs = add(rep, "Save As", [this] { w_.Files.SaveAsClick(); });
  rep->menuAction()->setVisible(true);
  connect(rep, &QMenu::aboutToShow, this, [this] { MenuClick(); });

  mitModelRun = add(w_.Menus.Menu(TWindowMenu::Model), "Run", [this] { SimulateClick(); });
  // File > Print... comes before the recent files.
  mitFilePrint = new QAction("Print...", this);
  mitFilePrint->setObjectName("mitFilePrint");
  mitFilePrint->setEnabled(w_.Views.VisiblePanel() == TPanel::Report);
  mitFilePrint->setShortcut(QKeySequence("Ctrl+P"));
  connect(mitFilePrint, &QAction::triggered, this, [this] { PrintClick(false); });
  w_.Menus.AddBeforeRecentFiles(mitFilePrint);

  // The belief-net items of the Dependence menu.
  QMenu* dep = w_.Menus.Menu(TWindowMenu::Dependence);
  QMenu* addNew = nullptr;
  QMenu* exportMenu = nullptr;
  // Existing submenus are matched by their exact text, ampersand included, so the items join them
  // rather than duplicating them; a submenu that is not found is appended.
  for (QAction* a : dep->actions())
    if (a->menu() && a->text() == "&Add New")
      addNew = a->menu();
    else if (a->menu() && a->text() == "Export")
      exportMenu = a->menu();
  if (!addNew) addNew = dep->addMenu("&Add New");
  if (!exportMenu) exportMenu = dep->addMenu("Export");
  mitNewBbn = add(addNew, "Bayesian Belief Net", [this] { BeliefNetClick(false); });
  mitExportBbn = add(exportMenu, "Bayesian Belief Net", [this] { BeliefNetClick(true); });
  dep->menuAction()->setVisible(true);

  // The toolbar's places for Simulate and the report view (checkable: shown
  // pressed while the report panel is shown) take their commands.
  connect(w_.Menus.Tool(TWindowTool::Run), &QAction::triggered, this, [this] { SimulateClick(); });
  w_.Menus.Tool(TWindowTool::Run)->setObjectName("toolRun");
  w_.Menus.Tool(TWindowTool::Run)->setVisible(true);
  connect(w_.Menus.Tool(TWindowTool::Report), &QAction::triggered, this,
          [this] { ReportViewClick(); });
  w_.Menus.Tool(TWindowTool::Report)->setObjectName("toolRep");
  w_.Menus.Tool(TWindowTool::Report)->setVisible(true);
  // The Report tool stays disabled until MenuClick finds a report that can be viewed.
  w_.Menus.Tool(TWindowTool::Report)->setEnabled(false);
  BuildReportPopup();
}

void TRunCommands::BuildReportPopup() {
  TReportPanel* pane = &w_.Report.ReportPane();
  popRichReport = new QMenu(pane);
  popRichReport->setObjectName("popRichReport");
  auto add = [this, pane](const QString& text, auto slot, const QKeySequence& key = {}) {
    QAction* a = popRichReport->addAction(text);
    a->setShortcut(key);
    // With WidgetShortcut and the action added to the pane, the shortcut fires only while the pane
    // has focus.
    a->setShortcutContext(Qt::WidgetShortcut);
    pane->addAction(a);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(
      "Cut", [pane] { pane->cut(); }, QKeySequence::Cut);
  add(
      "Copy", [pane] { pane->copy(); }, QKeySequence::Copy);
  add(
      "Paste", [pane] { pane->paste(); }, QKeySequence::Paste);
  add("Delete", [pane] { pane->textCursor().removeSelectedText(); });
  add(
      "Select All", [pane] { pane->selectAll(); }, QKeySequence::SelectAll);
  popRichReport->addSeparator();
  // The lambda reads mitRepWrap only when triggered, which happens after the assignment completes.
  mitRepWrap = add("Word Wrap", [pane, this] {
    pane->setLineWrapMode(mitRepWrap->isChecked() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  });
  mitRepWrap->setCheckable(true);
  add("Print...", [this] { PrintClick(true); });
  pane->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pane, &QWidget::customContextMenuRequested, this, [this, pane](QPoint p) {
    // The check mark is synced with the pane's actual wrap mode each time the menu opens.
    mitRepWrap->setChecked(pane->lineWrapMode() != QTextEdit::NoWrap);
    popRichReport->popup(pane->viewport()->mapToGlobal(p));
  });
}

void TRunCommands::MenuClick() {
  const int kind = wb_.CurrentFileKind;
  mitSimulate->setEnabled(wb_.FileOpen);
  mitModelRun->setEnabled(wb_.FileOpen);
  // A belief net cannot be added while a sample file is open.
  mitNewBbn->setEnabled(wb_.FileOpen && kind != FileKindSampleFile);
  w_.Menus.Tool(TWindowTool::Run)
      ->setEnabled(mitSimulate->isEnabled() && w_.Menus.Menu(TWindowMenu::Run)->isEnabled());
  // Generate needs an output file open or a report made available by a run.
  mitReportGen->setEnabled(kind == FileKindOutputFile || wb_.ReportAvailable);
  const bool reportPanel = w_.Views.VisiblePanel() == TPanel::Report;
  mitReportPrint->setEnabled(reportPanel);
  mitReportSaveAs->setEnabled(reportPanel);
  // A generated report (of a run or of an opened output file) can be viewed.
  const bool viewable = wb_.ReportAvailable || w_.Report.ReportPane().Tag() != TReportTag::Empty;
  mitReportView->setEnabled(viewable);
  w_.Menus.Tool(TWindowTool::Report)->setEnabled(viewable);
}

TFrmSimulation& TRunCommands::SimulationDialog() {
  // The QPointer is null both before first use and after the main window has deleted the dialog,
  // and either case creates a new one.
  if (!simulation_) {
    simulation_ =
        new TFrmSimulation(wb_, w_.Host.DialogParent(), settingsPath_, w_.Host.DialogParent());
    simulation_->UpdateView = [this](unsigned mask) { w_.Views.UpdateView(mask); };
    // Display and Sensitivity get their own launchers, and any other program value starts
    // probabilistic inversion.
    simulation_->Launch = [this](TSiblingProgram program, const std::string& file) {
      if (program == TSiblingProgram::Display)
        LaunchDisplayProgram(wb_.Prompt(), *Starter, w_.Host.ProgramDir(), file);
      else if (program == TSiblingProgram::Sensitivity)
        LaunchSensitivityProgram(wb_.Prompt(), *Starter, w_.Host.ProgramDir(), file);
      else
        LaunchProbabilisticInversion(wb_.Prompt(), *Starter, w_.Host.ProgramDir(), file);
    };
  }
  return *simulation_;
}

TFrmReport& TRunCommands::ReportDialog() {
  if (!report_) {
    report_ = new TFrmReport(wb_, Sections, w_.Host.DialogParent());
    report_->Generate = [this](TReportFormat format) {
      TReportPanel& pane = w_.Report.ReportPane();
      TReportContext ctx;
      ctx.sections = &Sections;
      ctx.modelFileName = wb_.CurrentFileName;
      ctx.measureText = &TextPoints;
      // Row and column choices are read from the dialog at generation time, not copied when the
      // context is built.
      ctx.isSampleChecked = [this](const std::string& name, bool rows) {
        return report_->IsSampleChecked(name, rows);
      };
      std::string document;
      ctx.officeDocument = &document;
      bool opened = true;
      // opened stays true unless the open callback ran and failed. Both captures by reference stay
      // valid because the callbacks are used only during the GenerateReport call below.
      ctx.openDocument = [this, &opened](const std::string& path) {
        opened = Starter->OpenDocument(path);
        return opened;
      };
      ctx.convertDocument = [this](const std::string& rtf) { return ConvertWithProgress(rtf); };
      // Whatever happens the panel shows what there is; only a written
      // report changes its tag.
      try {
        wb::GenerateReport(static_cast<int>(format), 0, pane.Target(), ctx);
      } catch (const TConversionCancelled&) {
        // The user's own choice: nothing was made, the panel keeps its report.
        MenuClick();
        return;
      } catch (...) {
        MenuClick();
        w_.Views.ChangePanel(TPanel::Report);
        // Any other failure still shows the report panel, so partial output is visible, and is
        // then rethrown to the caller.
        throw;
      }
      // The tag changes only after a successful generation; document was filled through
      // ctx.officeDocument.
      pane.Show(ReportTagOf(format), document);
      MenuClick();
      w_.Views.ChangePanel(TPanel::Report);
      // The warning is shown only for the office-document format, and only when opening the
      // written document failed.
      if (format == TReportFormat::OfficeDocument && !opened)
        wb_.Prompt().Show(TMessageKind::Warning,
                          "No application could open the report document " + document + ".");
    };
    report_->Preview = [this](TReportFormat format, int section, QTextEdit* pane) {
      TTextEditReportTarget target(pane);
      TReportContext ctx;
      ctx.sections = &Sections;
      ctx.modelFileName = wb_.CurrentFileName;
      ctx.measureText = &TextPoints;
      // A preview writes into a dialog pane, not the panel, and gets no office document, opening
      // or conversion callbacks.
      ctx.targetIsReportPanel = false;
      wb::GenerateReport(static_cast<int>(format), section, target, ctx);
    };
  }
  return *report_;
}

std::string TRunCommands::ConvertWithProgress(const std::string& rtf) {
  // The window stays responsive while the word processor works; the dialog's
  // Cancel ends the conversion. It shows over the report dialog, which starts
  // the conversion.
  QProgressDialog progress("Converting the report with the word processor...", "Cancel", 0, 0,
                           w_.Host.DialogParent());
  // While the report dialog is visible, the progress dialog is reparented onto it so the
  // window-modal dialog blocks that dialog. setParent with a parent alone would reset the window
  // flags, so the current flags are passed again.
  if (report_ && report_->isVisible()) progress.setParent(report_.data(), progress.windowFlags());
  progress.setObjectName("ConversionProgress");
  progress.setWindowTitle("Report");
  progress.setWindowModality(Qt::WindowModal);
  // A range of 0 to 0 shows a busy indicator, and a minimum duration of 0 shows it at once.
  progress.setMinimumDuration(0);
  progress.show();
  TConversionRun run;
  run.keepWaiting = [&progress] {
    // Each poll processes events for up to 50 ms, so the window repaints and a Cancel click is
    // seen; the poll returns false once Cancel has been pressed.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !progress.wasCanceled();
  };
  return ConvertDocument ? ConvertDocument(rtf, run) : ConvertWithWordProcessor(rtf, run);
}

void TRunCommands::SimulateClick() {
  // The command proceeds when the item is enabled or when a file is open, and stops only when both
  // are false.
  if (!mitSimulate->isEnabled() && !wb_.FileOpen) return;
  Simulate(wb_, *this);
}

void TRunCommands::BeliefNetClick(bool exportTo) { RunBayesianBeliefNet(wb_, *this, exportTo); }

void TRunCommands::ReportGenerateClick() {
  TFrmReport& dialog = ReportDialog();
  dialog.PrepareReportDialog();
  if (ExecReport)
    ExecReport(dialog);
  else
    dialog.exec();
  // The menus are recomputed after the dialog closes, because a generation may have changed the
  // panel's report.
  MenuClick();
}

void TRunCommands::ReportViewClick() {
  if (!wb_.ReportAvailable && w_.Report.ReportPane().Tag() == TReportTag::Empty) return;
  w_.Views.ChangePanel(TPanel::Report);
}

void TRunCommands::PrintClick(bool fromPane) {
  // Menu and shortcut printing works only while the report panel is shown; the pop-up's print
  // (fromPane) works with any panel.
  if (!fromPane && w_.Views.VisiblePanel() != TPanel::Report) return;
  const QString title = "Tesmira data report for the " +
                        QString::fromStdString(ExtractFileName(wb_.CurrentFileName)) + " model";
  QPrinter printer;
  if (ChoosePrinter) {
    if (!ChoosePrinter(printer)) return;
  } else {
    QPrintDialog dialog(&printer, w_.Host.DialogParent());
    // The whole report, to a printer or to a PDF file.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  const auto nothingPrinted = [&] {
    wb_.Prompt().Show(TMessageKind::Error,
                      common::NothingPrintedText(!QPrinterInfo::availablePrinterNames().isEmpty(),
                                                 printer.printerName().toStdString()));
  };
  // Where the system has no printer the toolkit's printer writes PDF, but
  // to no file unless one was chosen.
  const bool toFile =
      printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
  // The report is printed only to a named PDF file or to a valid native printer. A PDF without a
  // file name, or an invalid printer, gives the nothing-printed message.
  if (!toFile && (printer.outputFormat() != QPrinter::NativeFormat || !printer.isValid())) {
    nothingPrinted();
    return;
  }
  const TReportPanel& pane = w_.Report.ReportPane();
  const auto print = [&] {
    // Plain text is printed with the pane's font. Kept RTF bytes are parsed into a fresh document,
    // so the printout follows the bytes as generated rather than edits in the pane. Otherwise the
    // pane's own document is printed.
    if (pane.Tag() == TReportTag::PlainText) {
      PrintPlainReport(pane.toPlainText(), pane.font(), printer, title);
    } else if (!pane.Stream().empty()) {
      QTextDocument document;
      FillRtfDocument(pane.Stream(), document);
      PrintRichReport(document, printer, title);
    } else {
      PrintRichReport(*pane.document(), printer, title);
    }
  };
  // A PDF file is printed beside its target and put in its place only when
  // whole: a full disk leaves the earlier file, and is said.
  const QString pdf =
      printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
  // A native printer prints directly, and its error state afterwards is reported as nothing
  // printed.
  if (pdf.isEmpty()) {
    print();
    if (printer.printerState() == QPrinter::Error) nothingPrinted();
    return;
  }
  std::string error;
  const bool printed = common::PrintReplacingFile(
      pdf.toStdString(),
      [&](const std::string& temporary) {
        // The PDF is written under the temporary name PrintReplacingFile supplies, and the
        // printer's file name is then set back to the target.
        printer.setOutputFileName(QString::fromStdString(temporary));
        print();
        printer.setOutputFileName(pdf);
      },
      error);
  if (!printed) wb_.Prompt().Show(TMessageKind::Error, error);
}

// ---- ISimulateHost ------------------------------------------------------------------------

void TRunCommands::CommitActiveEdit() { w_.Host.ClearFocus(); }

void TRunCommands::ClearUserDefinedQuantiles() {
  if (simulation_) simulation_->ClearUserDefinedQuantiles();
}

bool TRunCommands::CheckDistributionFiles() { return w_.Commands.DistributionFilesPresent(); }

bool TRunCommands::CurrentMatrixIncomplete() { return !CheckMatrixCells(MatrixMembers(), false); }

void TRunCommands::UncheckMatrixView() { w_.Matrix.UncheckMatrixView(); }

bool TRunCommands::FormulasPanelVisible() { return w_.Views.VisiblePanel() == TPanel::Formulas; }

void TRunCommands::ShowVariablesPanel() { w_.Views.ChangePanel(TPanel::Variables); }

void TRunCommands::SaveModelAs() { w_.Files.SaveAsClick(true); }

bool TRunCommands::ConfirmDiscardReport() { return w_.Files.ConfirmDiscardReport(true, false); }

int TRunCommands::ShowSimulationDialog() {
  TFrmSimulation& d = SimulationDialog();
  d.BeliefNetMode = false;
  if (ExecSimulation) return ExecSimulation(d);
  return d.exec();
}

void TRunCommands::RepaintVariableList() { w_.Lists.RepaintList(TObjectList::Variables); }

void TRunCommands::AddEmptyFormulaIfNeeded() {
  // A formula is added only while the formulas panel is shown and no formula object exists yet.
  if (w_.Views.VisiblePanel() != TPanel::Formulas || Get_TSMObjectsNumber(ObjFormula) > 0) return;
  TUdf udf;
  // The struct is zeroed so every field other than the name starts at zero.
  std::memset(&udf, 0, sizeof udf);
  SetShortString(udf.name, UniqueObjectName("F", 6));
  // The formulas view is refreshed only when creation returns a positive result.
  if (Create_TSMObject(ObjFormula, &udf) > 0) w_.Views.UpdateView(ViewFormulas);
}

bool TRunCommands::RunForBeliefNet() { return SimulationDialog().RunForBeliefNet(); }

bool TRunCommands::LaunchBeliefNet(const std::string& file, bool useExisting) {
  return LaunchPellian(w_.Host.ProgramDir().c_str(), file.c_str(), useExisting);
}

}  // namespace tesmira::wb
