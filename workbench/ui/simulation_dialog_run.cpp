// The Run Simulation dialog's run: the dependence structures prepared and
// restored around it, the series, the status line and progress, Stop, and the
// silent run before the belief-net hand-over.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>

#include "cp437.h"
#include "elide_text.h"
#include "long_work.h"
#include "qt_strings.h"
#include "run_preparation.h"
#include "simulation_dialog.h"
#include "small_dialogs.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// Restores what a run changes, on every path.
template <class F>
struct TScopeExit {
  F f;
  ~TScopeExit() { f(); }
};
template <class F>
TScopeExit(F) -> TScopeExit<F>;

}  // namespace

// ---- status and progress -----------------------------------------------------------------

QString TFrmSimulation::FitStatus(const QLabel* label, const std::string& text) {
  const QFontMetrics fm(label->font());
  const int room = label->parentWidget()->isVisible() ? std::max(1, label->width() - 2) : 1 << 30;
  // The first line, then cut to the room.
  QString shown =
      Q(CutStatusText(text, 0, [&fm](const std::string& s) { return fm.horizontalAdvance(Q(s)); }));
  // Any trailing "..." from the cut is removed before eliding, so the shown text never ends with
  // two ellipses.
  if (fm.horizontalAdvance(shown) > room)
    shown = common::ElideText(fm, shown.endsWith("...") ? shown.chopped(3) : shown, room);
  return shown;
}

void TFrmSimulation::ShowRunStatus(const std::string& text, TStatusColour colour) {
  // The full text is kept in statusText_ and in the tooltip, while the label shows only the fitted
  // text.
  statusText_ = text;
  labStat->setToolTip(Q(text));
  labStat->setText(FitStatus(labStat, text));
  // An empty style sheet puts back the label's default colour after a red or maroon message.
  labStat->setStyleSheet(colour == TStatusColour::Red      ? "color: red"
                         : colour == TStatusColour::Maroon ? "color: #800000"
                                                           : "");
}

// Clock, when set, replaces the wall clock, for example in tests. Otherwise this is the wall clock
// in seconds, with millisecond resolution.
double TFrmSimulation::Now() const {
  if (Clock) return Clock();
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The timer is static, so every caller shares one throttle: events are processed at most once per
// 30 ms, and the first call always processes them.
void TFrmSimulation::PumpMessages() {
  static QElapsedTimer last;
  if (last.isValid() && last.elapsed() < 30) return;
  last.start();
  QCoreApplication::processEvents();
}

// Static callback handed to the engine. It reaches the running dialog through active_, and answers
// "go on" when no dialog is running.
bool TFrmSimulation::SimulationProgress(int32_t current, int32_t total) {
  return active_ ? active_->Progress(current, total) : true;
}

// Example: current 25 of 100 after 10 s gives 25 %, and left = 75 * 10 / 25 = 30 s. Later calls
// that give the same whole seconds and the same percentage only pump events. This skips building
// the texts.
bool TFrmSimulation::Progress(int32_t current, int32_t total) {
  const double elapsed = Now() - startTime_;
  // The texts are built only when the estimate or the percentage moves.
  const bool finished = total > 0 && current >= total;
  const int percent =
      total > 0 ? static_cast<int>(static_cast<long long>(current) * 100 / total) : 0;
  const double left =
      current > 0 && total > 0 ? static_cast<double>(total - current) * elapsed / current : -1.0;
  // A current of zero gives -1. -2 marks an estimate that is infinite, NaN or too big to convert,
  // so neither matches a real value of lastEta_.
  const long long remaining =
      std::isfinite(left) && left < 9.0e15 ? static_cast<long long>(left) : -2;
  // The finishing call always passes through, so the finishing texts are shown even when nothing
  // else moved.
  if (!finished && remaining == lastEta_ && percent == lastPercent_) {
    PumpMessages();
    return !StopRequested;
  }
  lastEta_ = remaining;
  lastPercent_ = percent;
  const TProgressState s = SimulationProgressTexts(current, total, elapsed);
  {
    // ShowRunning sets the maximum to 1 to mean "not sized yet", and the first report replaces it
    // with the real total. The value is set only while the total matches that maximum.
    if (current == 1 || progressBar->maximum() == 1) progressBar->setMaximum(total);
    if (total == progressBar->maximum()) progressBar->setValue(current);
    const QString eta = Q(s.Eta);
    if (labETA->text() != eta) labETA->setText(eta);
    const QString title = QString::number(s.Percent) + "% " + savedTitle_;
    if (main_ && main_->windowTitle() != title) main_->setWindowTitle(title);
    // The wait cursor pushed by RunClick is popped at the first run's first report. ShowIdle pops
    // any that remain.
    if (current == 1) QApplication::restoreOverrideCursor();
    if (s.Finished) {
      ShowRunStatus("Preparing output files...", TStatusColour::Normal);
      // In belief-net mode progressBar points at the progress form's bar, which stays visible.
      if (!BeliefNetMode) progressBar->setVisible(false);
      if (!StopRequested) labETA->setText("Finishing...");
    }
  }
  // This processEvents call is not throttled, so the finishing texts are painted even within 30 ms
  // of the last pump.
  if (s.Finished) QCoreApplication::processEvents();
  PumpMessages();
  return !StopRequested;
}

// Static callback for the vine transform. Like SimulationProgress, it needs active_, which
// RunClick sets before the preparation.
bool TFrmSimulation::VineTransformProgress(int16_t current, int32_t total) {
  TFrmSimulation* d = active_;
  if (!d) return true;
  d->progressBar->setMaximum(total);
  d->progressBar->setValue(current);
  const QString text = Q(VineProgressText(current, total, d->Now() - d->startTime_));
  if (d->labETA->text() != text) d->labETA->setText(text);
  PumpMessages();
  return !d->StopRequested;
}

// Only raises the flag. The run stops when a progress callback next returns false or the series
// polls StopRequested.
void TFrmSimulation::StopClick() {
  progressBar->setVisible(false);
  setWindowTitle("Finishing, please wait...");
  StopRequested = true;
}

// Escape during a run acts as Stop and the dialog stays open.
void TFrmSimulation::reject() {
  if (running_) {
    StopClick();
    return;
  }
  QDialog::reject();
}

// The window's close button during a run also acts as Stop, and the close is refused.
void TFrmSimulation::closeEvent(QCloseEvent* event) {
  if (running_) {
    StopClick();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// When the dialog comes back from being minimized while the main window is hidden, the main window
// is shown again.
void TFrmSimulation::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && !isMinimized() && main_ &&
      !main_->isVisible() && isVisible()) {
    main_->show();
    raise();
    activateWindow();
  }
}

// ---- the run -------------------------------------------------------------------------------

// The dialog's part in the preparation (workbench/core/run_preparation.cpp).
class TFrmSimulation::TPreparationWindow : public IRunPreparationWindow {
 public:
  // Holds a reference to the dialog, so it lives only on PrepareStructures' stack.
  explicit TPreparationWindow(TFrmSimulation& d) : d_(d) {}
  void BeginVineTransform(bool progress) override { d_.BeginVineTransform(progress); }
  void EndVineTransform() override { d_.EndVineTransform(); }
  bool StopRequested() override { return d_.StopRequested; }
  void ShowStatus(const std::string& text) override {
    d_.ShowRunStatus(text, TStatusColour::Normal);
    d_.labStat->repaint();  // a long check follows before the next event
  }
  TVineProgressCallback ProgressCallback() override {
    return &TFrmSimulation::VineTransformProgress;
  }
  bool RunLongWork(const TLongWork& work) override { return d_.RunLongWork(work); }

 private:
  TFrmSimulation& d_;
};

// With progress false, only the title and the buttons change. With progress true, the bar is also
// reset and the clock restarted, and VineProgressText measures elapsed time from that clock.
void TFrmSimulation::BeginVineTransform(bool progress) {
  setWindowTitle("Transforming vine...");
  butStop->setVisible(true);
  butRun->setVisible(false);
  if (progress) {
    progressBar->reset();
    progressBar->setVisible(true);
    ShowRunStatus("", TStatusColour::Normal);
    startTime_ = Now();
  }
}

void TFrmSimulation::EndVineTransform() {
  setWindowTitle("Run Simulation");
  butStop->setVisible(false);
  butRun->setVisible(true);
  progressBar->setVisible(false);
}

// Sets running_ so that Escape or closing the window requests a stop. The scope guard clears the
// estimate and restores the idle buttons whether the work ends, stops or throws.
bool TFrmSimulation::RunLongWork(const TLongWork& work) {
  BeginVineTransform(true);
  setWindowTitle("Solving copulas...");
  progressBar->setMaximum(100);
  ShowRunStatus("Solving the copulas of the correlation matrices...", TStatusColour::Normal);
  // Closing the dialog meanwhile stops the work, as it stops a run.
  running_ = true;
  TScopeExit idle{[this] {
    running_ = false;
    labETA->clear();
    EndVineTransform();
  }};
  return RunOffWindowThread(
      work,
      [this](int percent) {
        // Negative percentages are ignored, and the bar freezes once Stop is pressed.
        if (percent < 0 || StopRequested) return;
        progressBar->setValue(percent);
        const QString text = Q(VineProgressText(percent, 100, Now() - startTime_));
        if (labETA->text() != text) labETA->setText(text);
      },
      [this] { return StopRequested; });
}

// Only Types and SkipMatrices are copied out. The rest of runStructures_ stays for RestoreAfterRun
// and NormalCopulaNote.
bool TFrmSimulation::PrepareStructures(void* root, TDependenceTypeSet& types, bool& skipMatrices) {
  TPreparationWindow window(*this);
  const bool ok = PrepareRunStructures(wb_, window, root, runStructures_);
  types = runStructures_.Types;
  skipMatrices = runStructures_.SkipMatrices;
  return ok;
}

void TFrmSimulation::RestoreAfterRun(void* root, int rootType, const TDependenceTypeSet& types) {
  runStructures_.Types = types;
  RestoreRunStructures(wb_, root, rootType, runStructures_);
}

// startTime is in seconds. Example: a start of 1000.7 gives a threshold of 999, so a file modified
// at 999.5 counts and one modified at 998.9 does not. Graphics needs the samples-name button to be
// enabled and, when only selected samples are wanted, at least one checked sample. Probabilistic
// inversion also needs the .sae file.
void TFrmSimulation::EnableResultButtons(double startTime) {
  const QFileInfo sam(Q(SamplesFileName));
  // Only a file this run wrote counts.
  const bool fresh =
      sam.exists() && sam.lastModified().toMSecsSinceEpoch() / 1000.0 >= std::floor(startTime) - 1;
  if (fresh) {
    const bool graphics = butSamplesName->isEnabled() &&
                          (!chkSelected->isChecked() || !samples_.CheckedObjects(true).empty());
    butGraphics->setEnabled(graphics);
    butSensAnalysis->setEnabled(graphics);
    const QString hint = Q(ChangeFileExt(SamplesFileName, ".sam"));
    for (QPushButton* b : {butGraphics, butSensAnalysis, butProbInversion}) b->setToolTip(hint);
    butProbInversion->setEnabled(graphics && FileExists(ChangeFileExt(SamplesFileName, ".sae")));
  }
}

void TFrmSimulation::RunClick() {
  if (running_) return;
  if (!LeaveFieldsForRun()) return;
  // A file name longer than its field of the request would name another file.
  ReadChoices(choices_);
  if (const std::string tooLong = RunPathTooLong(choices_); !tooLong.empty()) {
    wb_.Prompt().Show(TMessageKind::Error, tooLong);
    return;
  }
  // The current root is fetched while the root is set to nullptr. It is put back on the early
  // return below, or through ShowIdle.
  void* root = SetCurrentDependenceStructureRoot(nullptr, nullptr);
  const int rootType = root ? GetDependenceType(root) : -1;
  // active_ routes the static progress callbacks to this dialog from here on. The guard clears
  // active_ on every exit, and only if it still points here.
  StopRequested = false;
  active_ = this;
  TScopeExit clearActive{[this] {
    if (active_ == this) active_ = nullptr;
  }};
  if (Vine_CheckNotTranscended() > 0) {
    wb_.Prompt().Show(TMessageKind::Warning,
                      "One or more vines in the model is not transcended. \n\rSimulation is "
                      "canceled");
    SetCurrentDependenceStructureRoot(root, nullptr);
    return;
  }
  SetOldDiagonalBandMode(RunsTextSetsBandMode(edRuns->text().toStdString()));
  bool skipMatrices = false;
  TDependenceTypeSet types{};
  if (!PrepareStructures(root, types, skipMatrices)) return;

  const bool processSamples = wb_.CurrentFileKind == FileKindSampleFile;
  TRunObjects objects;
  TRunRequest request = ReadRunRequest(objects);

  // A sample file being processed keeps its dependence structure as it is.
  if (!processSamples) Update_dep_structure();

  ShowRunning(request);
  startTime_ = Now();
  const double started = startTime_;
  // Setting both to -1 makes the first Progress call repaint.
  lastEta_ = -1;
  lastPercent_ = -1;
  running_ = true;
  const QString oldDir = QDir::currentPath();
  const std::string folder = ExtractFileFolder(wb_.CurrentFileName);
  // The working directory becomes the model file's folder, so relative names resolve there. The
  // guard below restores it.
  if (!folder.empty()) QDir::setCurrent(Q(folder));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The wall-clock start is kept apart from Now(), which Clock may replace. It is used for
  // comparing file times.
  const QDateTime wallStart = QDateTime::currentDateTime();

  int32_t code = 0;
  {
    // Runs after ReportOutcome, or when the series throws. It unhooks the pump before running_ is
    // cleared, then restores the directory and the idle window.
    TScopeExit idle{[&] {
      SetMessagePumpHook(nullptr);
      running_ = false;
      QDir::setCurrent(oldDir);
      ShowIdle(root, rootType, types, processSamples);
    }};
    SetMessagePumpHook(&PumpMessages);
    TEngineSimulation engine;
    // Engine, when set, replaces the built-in engine.
    ISimulationEngine& e = Engine ? *Engine : static_cast<ISimulationEngine&>(engine);
    code = RunSeries(e, request, [this] { return StopRequested; });
    ReportOutcome(e, code, request, started, wallStart);
  }
  // Cleared only here, after ReportOutcome has seen whether Stop was pressed.
  StopRequested = false;
  if (!processSamples && UpdateView) UpdateView(ViewDependence);
  // In belief-net mode the dialog closes with result 1 when the outcome asks for it.
  // RunForBeliefNet reads CloseWhenDone.
  if (BeliefNetMode && CloseWhenDone) done(1);
}

// Pressing Run leaves the fields first; false when the quantile grid refuses.
bool TFrmSimulation::LeaveFieldsForRun() {
  // Each field is replaced by what its Leave returns before the choices are read.
  edRuns->setText(Q(runs_.Leave(edRuns->text().toStdString())));
  edSeed->setText(Q(seed_.Leave(edSeed->text().toStdString())));
  edSimuls->setText(Q(simuls_.Leave(edSimuls->text().toStdString())));
  if (chkUDQuantiles->isChecked()) {
    TGridCell cell;
    if (!grid_.CheckUserQuantiles(wb_.Prompt(), &cell)) {
      // CheckUserQuantiles reports rows one higher than the table widget's index, hence Row - 1.
      grdQuantiles->setCurrentCell(cell.Row - 1, cell.Column);
      grdQuantiles->setFocus();
      return false;
    }
  }
  return true;
}

// The request from the choices and the two selection lists; it points into objects.
TRunRequest TFrmSimulation::ReadRunRequest(TRunObjects& objects) {
  ReadChoices(choices_);
  ReadList(listSelSamp, samples_);
  ReadList(listSelDistrib, distributions_);
  TRunSelection selection;
  selection.Samples = samples_.CheckedObjects(true);
  selection.Distributions = distributions_.CheckedObjects(false);
  // The request holds pointers into objects, so objects must outlive it. The progress callback is
  // the static SimulationProgress.
  return BuildRunRequest(choices_, selection, &SimulationProgress, objects, header_.get());
}

// The window while running.
void TFrmSimulation::ShowRunning(const TRunRequest& request) {
  butStop->setVisible(true);
  butRun->setVisible(false);
  butMinimize->setVisible(true);
  butClose->setVisible(false);
  for (QPushButton* b : {butReport, butGraphics, butSensAnalysis, butProbInversion})
    b->setEnabled(false);
  wb_.ReportAvailable = false;
  labStat->setVisible(false);
  ShowRunStatus("", TStatusColour::Normal);
  progressBar->reset();
  progressBar->setMaximum(1);
  progressBar->setVisible(true);
  labETA->setText(QString::number(request.runs) + " runs left");
  // Kept so that Progress can prefix the percentage and ShowIdle can put the title back.
  savedTitle_ = main_ ? main_->windowTitle() : QString();
  if (main_) main_->setWindowTitle("0% " + savedTitle_);
  setWindowTitle("Running Simulation...");
  // Paints the running state before the run blocks the event loop.
  QCoreApplication::processEvents();
}

// The window after the run, on every path.
void TFrmSimulation::ShowIdle(void* root, int rootType, const TDependenceTypeSet& types,
                              bool processSamples) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  // Puts back the dependence structures and root taken out for the run, also after a stop or a
  // failure.
  RestoreAfterRun(root, rootType, types);
  setWindowTitle(processSamples ? "Process Samples File" : "Run Simulation");
  if (main_) {
    main_->setWindowTitle(savedTitle_);
    main_->show();
  }
  if (isMinimized()) showNormal();
  if (!BeliefNetMode) progressBar->setVisible(false);
  butStop->setVisible(false);
  butRun->setVisible(true);
  butMinimize->setVisible(false);
  butClose->setVisible(true);
  labStat->setVisible(true);
}

void TFrmSimulation::ReportOutcome(ISimulationEngine& e, int32_t code, const TRunRequest& request,
                                   double started, const QDateTime& wallStart) {
  // The first character decides whether an output name was given.
  if (code >= 0 && !StopRequested && request.outputName[0] != 0)
    labETA->setText("Saving output file...");
  const std::string message = RunMessageText(WholeRunMessage(ShortStringView(request.message)));
  // The sample files this run wrote (those older than the run are not its).
  std::vector<std::string> written;
  for (const std::string& name : RunSampleFileNames(choices_)) {
    const QFileInfo file(Q(name));
    // Only files modified no earlier than one second before the run's wall-clock start count as
    // written by this run.
    if (file.exists() && file.lastModified() >= wallStart.addSecs(-1)) written.push_back(name);
  }
  const TRunOutcome outcome = FinishSeries(
      e, code, message, StopRequested, std::string(ShortStringView(request.outputName)),
      static_cast<long long>(Now() - started), BeliefNetMode, written);
  // Cleared only if that text is still showing.
  if (labETA->text() == "Saving output file...") labETA->clear();  // the save has ended
  labStat->setVisible(true);
  ShowRunStatus(outcome.Status, outcome.Colour);
  if (!outcome.ErrorBox.empty()) wb_.Prompt().Show(TMessageKind::Error, outcome.ErrorBox);
  // The matrices the user let run with the normal copula are named at the
  // end, whole: a status line would cut the names.
  if (const std::string note = NormalCopulaNote(runStructures_);
      !note.empty() && code > 0 && !BeliefNetMode)
    wb_.Prompt().Show(TMessageKind::Information, note);
  // RunClick reads this after the idle guard has run.
  CloseWhenDone = outcome.CloseWhenDone;
  if (outcome.Results) {
    // Uses the wall-clock start rather than startTime_, because file times are wall-clock times.
    EnableResultButtons(static_cast<double>(wallStart.toMSecsSinceEpoch()) / 1000.0);
    butReport->setEnabled(true);
    wb_.ReportAvailable = true;
  }
}

bool TFrmSimulation::RunForBeliefNet() {
  BeliefNetMode = true;
  // The run reports on the progress window's bar; the dialog's own comes
  // back and the window goes on every path.
  std::unique_ptr<TProgressForm> progress(CreateProgressForm(
      main_, "Launching Pellian", "Preparing variables for the Bayesian Belief Net..."));
  // Progress and ShowIdle use progressBar, so while the pointer is swapped they drive the form's
  // bar. The unique_ptr deletes the form when this function returns.
  QProgressBar* own = progressBar;
  progressBar = progress->progressBar;
  // The fixed choices of the hand-over are not the user's: the next run
  // starts from the user's own, prepared afresh when the dialog shows, and
  // they are what the settings keep.
  TScopeExit off{[this, own] {
    progressBar = own;
    BeliefNetMode = false;
    if (beliefNetChoices_) {
      beliefNetChoices_ = false;
      ApplyChoices(beforeBeliefNet_);
      ApplyBeliefNetMode();
    }
    // The next showing of the dialog prepares it again.
    prepared_ = false;
  }};
  if (!Prepare()) return false;
  RunClick();
  // true only when the run asked for the dialog to close.
  return CloseWhenDone;
}

}  // namespace tesmira::wb
