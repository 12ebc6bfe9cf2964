// The main window's file commands, variable selection, runs and scripts.
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include "file_commands.h"
#include "main_window.h"
#include "qt_strings.h"
#include "reader_host.h"
#include "run_listener.h"
#include "services.h"
#include "settings.h"
#include "settings_file.h"
#include "text_samples.h"
#include "var_picker.h"

namespace tesvane {

namespace {

// While a file is read, the user's input reaches only the Cancel button and
// the dialogs the reader shows (the variable picker, message boxes); clicks
// and keys meant for anything else are dropped, shortcuts too. The window's
// close is no input: it stops the load.
class TLoadInputFilter : public QObject {
 public:
  // The filter is installed on the whole application for as long as this object lives, so a load
  // blocks input only inside the scope that holds it, and the destructor lifts the block on every
  // way out of that scope, exceptions included.
  explicit TLoadInputFilter(QWidget* allowed) : allowed_(allowed) {
    qApp->installEventFilter(this);
  }
  ~TLoadInputFilter() override { qApp->removeEventFilter(this); }
  // Not copyable, so each installation is removed exactly once, by the object that made it.
  TLoadInputFilter(const TLoadInputFilter&) = delete;
  TLoadInputFilter& operator=(const TLoadInputFilter&) = delete;

  // Only input events are judged and everything else passes. Returning true drops the event, so
  // the result is true for input aimed at any widget outside the allowed one.
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ContextMenu:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut: break;
      default: return false;
    }
    // While a modal dialog is open, such as the variable picker or a message box, all input
    // passes, so the reader's questions can still be answered during a load.
    if (QApplication::activeModalWidget() != nullptr) return false;
    // A watched object that is no widget, such as the window system's window, lets its input
    // through so it can reach the widget it is meant for and be judged there; only a shortcut is
    // stopped at that level.
    const auto* w = qobject_cast<QWidget*>(watched);
    // Input reaches the window system's window first and a widget after it.
    if (w == nullptr) return e->type() == QEvent::Shortcut;
    // For example, a click on the Cancel button or on a child of it passes, and a click on Run or
    // on a menu is dropped.
    return !(w == allowed_ || allowed_->isAncestorOf(w));
  }

 private:
  QWidget* allowed_;
};
}  // namespace

// Does nothing during a run. The file dialog starts with the "All supported files" filter, the
// fourth entry, and opens at the most recent file.
void TFormTesvaneMain::OpenFileCommand() {
  if (Running()) return;
  const QStringList filters = {"Converted Tesmira sample files (*.sae *.csv)",
                               "Tesmira sample files (*.sam)", "Pellian files (*.samhdr)",
                               "All supported files (*.sae *.csv *.sam *.samhdr)", "All files (*)"};
  const QString start = recent_.empty() ? QString() : Q(recent_.front());
  const QString path = AbsolutePath(Services().OpenFile(this, "Open", filters, 3, {}, start));
  if (path.isEmpty()) return;
  // The path joins the recent files whatever the outcome.
  struct TAddRecent {
    TFormTesvaneMain* w;
    std::string path;
    ~TAddRecent() {
      if (AddOpenedToRecentFiles(w->recent_, path, w->recentSlots_)) w->RebuildReopenMenu();
    }
  } addRecent{this, S(path)};
  OpenSampleFile(path);
}

// Out-of-range positions are ignored. A file that no longer exists is reported, taken from the
// recent list, and the slot count drops by one.
void TFormTesvaneMain::ReopenEntry(int position) {
  if (Running() || position < 0 || position >= static_cast<int>(recent_.size())) return;
  // Taken by value because RemoveFromRecentFiles changes recent_, which would leave a reference
  // into it invalid.
  const std::string path = recent_[static_cast<size_t>(position)];
  if (QFileInfo::exists(Q(path))) {
    OpenSampleFile(Q(path));
    return;
  }
  ShowMessage("File " + path + " does not exist.");
  RemoveFromRecentFiles(recent_, path);
  --recentSlots_;
  RebuildReopenMenu();
}

// Missing, locked and wrong-extension paths are refused with a message. A .sam file is first
// converted, and the .sae file beside it is then loaded in its place; a failed conversion ends the
// command. Every other kind is loaded as it is.
void TFormTesvaneMain::OpenSampleFile(const QString& qpath) {
  if (Running()) return;
  std::string path = S(AbsolutePath(qpath));
  SetBusyCursor(true);
  const TOpenKind kind = ClassifyOpenPath(path);
  switch (kind) {
    case TOpenKind::Missing:
    case TOpenKind::Locked:
    case TOpenKind::WrongExtension:
      SetBusyCursor(false);
      ShowMessage(OpenRefusalMessage(kind, path));
      return;
    case TOpenKind::Sam:
      if (!ConvertSamToSae(path, *this)) {
        SetBusyCursor(false);
        return;
      }
      path = ChangeExtension(path, ".sae");
      break;
    default: break;
  }
  // The lists come unchecked and so do their boxes; a box the user had
  // checked checks every entry of its new list.
  const bool allBase = ckSelAllConditioning->isChecked();
  const bool allPredicted = ckSelAllConditioned->isChecked();
  if (!LoadSamplesAndRefresh(Q(path))) return;
  ckSelAllConditioning->setChecked(allBase);
  ckSelAllConditioned->setChecked(allPredicted);
  SelectAllClicked(ckSelAllConditioning, false);
  SelectAllClicked(ckSelAllConditioned, false);
}

// Returns true only when the new file was read and shown. While loading_ is set, the file commands
// and Run are disabled and only Cancel is live.
bool TFormTesvaneMain::LoadSamplesAndRefresh(const QString& path) {
  SetBusyCursor(false);
  if (path.isEmpty()) return false;
  // The file is read beside the one loaded, which stays until the new one is
  // complete: a cancelled load leaves the window as it was.
  TFileData loaded;
  loaded.FileName = S(path);
  bool ok = false, cancelled = false;
  std::string error;
  loading_ = true;
  loadCancelled_ = false;
  UpdateCommandStates();
  btnCancel->setEnabled(true);
  try {
    // Scoped to the try block, so input is free again before any message about the outcome is
    // shown.
    TLoadInputFilter onlyCancel(btnCancel);
    // The settings file is asked at each load, so a saved option counts at once.
    TVariableChoice choice;
    choice.ImportSelected = ReadImportSelected(TIniFile(SettingsFileName()));
    // The reader asks for a choice through this callback, and the modal picker is let through by
    // the input filter.
    choice.Pick = [this](const TRandVarList& variables, int32_t maximum, TIntList& checkedIds) {
      return PickVariables(variables, maximum, checkedIds);
    };
    ok = ReadSampleFile(loaded, nullptr, choice, *this);
  } catch (const ELoadCancelled&) {
    cancelled = true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Reset on every outcome, before any message or close, so the commands come back whether the
  // read succeeded, failed or was cancelled.
  loading_ = false;
  UpdateCommandStates();
  btnCancel->setEnabled(false);
  ShowProgress(false);
  SetBusyCursor(false);
  if (cancelled) {
    SetStatus("Loading cancelled");
    // A close asked for during the load was put off, and it is done now that the load is over.
    if (closeWhenDone_) close();
    return false;
  }
  SetStatus("Ready to perform calculations");
  // A failed read also unloads the file that was loaded before, whereas a cancel leaves that file
  // in place.
  if (!ok) {
    // The reader's own message follows the documented one.
    std::string text = "The format of file " + S(path) + " is not correct";
    if (!error.empty()) text += "\n" + error;
    UnloadSampleFile();
    ShowMessage(text);
    if (closeWhenDone_) close();
    return false;
  }
  // The old file is dropped only now, just before the new data replaces it.
  UnloadSampleFile();
  session_.FileData = std::move(loaded);
  RefreshAfterLoad();
  // The window was closed while the file was read.
  if (closeWhenDone_) close();
  return true;
}

// Both lists get the same names, in the file's order, all unchecked. Signals are blocked while
// they are filled, so adding items raises no change notifications.
void TFormTesvaneMain::RefreshAfterLoad() {
  const QString path = Q(session_.FileData.FileName);
  lblFileName->SetFullText(QFileInfo(path).fileName());
  lblFileName->SetFixedToolTip(path);
  setWindowTitle("Tesvane - " + path);
  for (QListWidget* list : {cklstConditioned, cklstConditioning}) {
    list->blockSignals(true);
    list->clear();
    for (const std::string& name : session_.FileData.Names) {
      auto* item = new QListWidgetItem(Q(name), list);
      item->setToolTip(Q(name));  // the list cuts a long name with "..."
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    list->blockSignals(false);
  }
  lblVarCount->setText(QString("%1 variables").arg(session_.FileData.VarCount));
  // Rows left out for a value that is no number are said beside the count.
  const std::string leftOut = LeftOutText(session_.FileData.LeftOut);
  lblSampleCount->setText(QString("%1 samples per variable").arg(session_.FileData.SampleCount) +
                          (leftOut.empty() ? QString() : "; " + Q(leftOut)));
  // Each "Select all" box says what its list holds: nothing checked.
  for (QCheckBox* box : {ckSelAllConditioned, ckSelAllConditioning}) {
    box->setChecked(false);
    box->setEnabled(true);
  }
  // Nothing is checked yet, so Run stays off until both lists have a check.
  runAllowed_ = false;
  UpdateCommandStates();
}

// Does nothing during a run, because the worker uses session_.FileData by reference. It clears the
// results before the file data and its variables are released.
void TFormTesvaneMain::UnloadSampleFile() {
  if (Running()) return;
  lblFileName->SetFullText("Sample file name");
  lblFileName->SetFixedToolTip({});
  setWindowTitle("Tesvane - [No sample file loaded]");
  cklstConditioned->clear();
  cklstConditioning->clear();
  EnableResultCommands(false);
  ckSelAllConditioned->setEnabled(false);
  ckSelAllConditioning->setEnabled(false);
  lblVarCount->setText("Number of variables");
  lblSampleCount->setText("Number of samples");
  runAllowed_ = false;
  statusPanel3->clear();
  SetStatus("Ready to perform calculations");
  ClearResults();
  session_.FileData.Close();
  session_.FileData.Variables.FreeItems();
  SetNavigator(-1, -1, -1);
  UpdateCommandStates();
}

int32_t TFormTesvaneMain::CountChecked(const QListWidget* list) const {
  int32_t n = 0;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) ++n;
  return n;
}

// The positions are row indexes, which match the order of Names because RefreshAfterLoad filled
// the rows in that order.
std::vector<int32_t> TFormTesvaneMain::CheckedPositions(const QListWidget* list) const {
  std::vector<int32_t> positions;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) positions.push_back(i);
  return positions;
}

// Run needs at least one check in each list. The box follows its list: with 3 of 3 checked it is
// checked, with 2 of 3 it is not, and an empty list leaves it unchecked.
void TFormTesvaneMain::CheckListChanged(QListWidget* list) {
  runAllowed_ = CountChecked(cklstConditioned) > 0 && CountChecked(cklstConditioning) > 0;
  QCheckBox* box = list == cklstConditioned ? ckSelAllConditioned : ckSelAllConditioning;
  box->setChecked(list->count() > 0 && CountChecked(list) == list->count());
  UpdateCommandStates();
}

// A checked box checks every entry of its own list. Unchecking clears the list only when the user
// clicked the box, so a box cleared because one entry was unchecked keeps the other checks.
void TFormTesvaneMain::SelectAllClicked(QCheckBox* box, bool byUser) {
  QListWidget* own = box == ckSelAllConditioned ? cklstConditioned : cklstConditioning;
  QListWidget* other = own == cklstConditioned ? cklstConditioning : cklstConditioned;
  auto setAll = [&](Qt::CheckState state) {
    own->blockSignals(true);
    for (int i = 0; i < own->count(); ++i) own->item(i)->setCheckState(state);
    own->blockSignals(false);
  };
  if (box->isChecked()) {
    setAll(Qt::Checked);
    // Run is allowed only when the other list already has a check and this list is not empty;
    // otherwise runAllowed_ stays as it was.
    if (CountChecked(other) > 0 && own->count() > 0) runAllowed_ = true;
  } else if (byUser) {
    setAll(Qt::Unchecked);
    runAllowed_ = false;
  }
  UpdateCommandStates();
}

// A load counts as running, so no command here can start in the middle of one.
void TFormTesvaneMain::UpdateCommandStates() {
  const bool running = Running() || loading_;
  btnRun->setEnabled(runAllowed_ && !running);
  btnClear->setEnabled(!running);
  actClose->setEnabled(!running);
  actOpen->setEnabled(!running);
  mnuReopen->setEnabled(!running);
  actRunScript->setEnabled(!running);
}

void TFormTesvaneMain::btnCalculateBatchClick() {
  if (Running()) return;
  // Nothing runs without samples, and when BuildRunJobs refuses the checked variables, no run is
  // started.
  if (session_.FileData.SampleCount <= 0) {
    ShowMessage("There is no samples loaded.");
    return;
  }
  if (!BuildRunJobs(session_.FileData, session_.RunData, CheckedPositions(cklstConditioned),
                    CheckedPositions(cklstConditioning), *listener_))
    return;
  StartRun();
}

void TFormTesvaneMain::StartRun() {
  if (Running()) return;
  // The degree shown now serves the whole run.
  const TRunParameters parameters =
      ReadRunParameters(TIniFile(SettingsFileName()), trkDegree->value());
  SetBusyCursor(true);
  // The worker reads and writes session_ and reports through listener_ by reference, so both must
  // outlive it; FinishRun waits for it before it is released.
  worker_ =
      std::make_unique<TMyThread>(session_.FileData, session_.RunData, *listener_, parameters);
  UpdateCommandStates();
  mnuReopen->setEnabled(false);
  worker_->Start();
}

void TFormTesvaneMain::CancelButtonClick() {
  // A load is stopped through the flag that the reader polls via LoadCancelled, and a run through
  // the worker's Terminate.
  if (loading_) loadCancelled_ = true;
  if (worker_) worker_->Terminate();
  btnCancel->setEnabled(false);
}

void TFormTesvaneMain::ToggleProgressBar() { ProgressBar1->setVisible(!ProgressBar1->isVisible()); }

// Results from index rowItems_.size() on are the ones not yet shown. They are taken under the
// run's lock, and the rows are added after the lock is released, so the worker is not held up by
// the grid. For example, with 4 rows shown and 7 results, 3 rows are added and numbered from
// nextNumber_.
void TFormTesvaneMain::ShowPendingRows() {
  std::vector<TSensitivityItem*> arrived;
  {
    std::lock_guard<std::mutex> guard(session_.RunData.Lock);
    for (size_t i = rowItems_.size(); i < session_.RunData.Results.size(); ++i)
      arrived.push_back(session_.RunData.Results[i].get());
  }
  if (arrived.empty()) return;
  gridMainList->BeginUpdate();
  for (TSensitivityItem* item : arrived) AddResultRow(*item, QString::number(nextNumber_++));
  gridMainList->SetGutterStrings(rowNumbers_);
  gridMainList->EndUpdate();
}

void TFormTesvaneMain::FinishRun() {
  // Rows that arrived since the last update are shown before the worker is released.
  ShowPendingRows();
  if (worker_) {
    worker_->WaitFor();  // the worker has made its last call
    worker_.reset();
  }
  btnCancel->setEnabled(false);
  SetBusyCursor(false);
  if (rowItems_.empty()) {
    SetNavigator(0, 0, 0);
    EnableResultCommands(false);
  } else {
    EnableResultCommands(true);
    // The navigator runs from 1 to the row count, and its position is the grid's current row plus
    // one because grid rows count from 0.
    SetNavigator(1, static_cast<int>(rowItems_.size()), gridMainList->Row() + 1);
  }
  // The step buttons are enabled only when there is more than one result to step between.
  btnNavPrev->setEnabled(rowItems_.size() > 1);
  btnNavNext->setEnabled(rowItems_.size() > 1);
  SetStatus("Ready to perform calculations");
  UpdateCommandStates();
  // A close asked for during the run was put off until now.
  if (closeWhenDone_) close();
}

void TFormTesvaneMain::RunScriptCommand() {
  if (Running()) return;
  const QString path = AbsolutePath(Services().OpenFile(
      this, "Open Pellian Script File", {"Pellian Script File (*.pelscript)"}, 0, "pelscript", {}));
  if (!path.isEmpty()) RunScript(path);
}

// The script runs to its end on the GUI thread, against the window's session, with the window as
// its host.
void TFormTesvaneMain::RunScript(const QString& path) {
  if (Running()) return;
  TScriptExecutor executor(S(path), session_.FileData, session_.RunData, *this);
  executor.Run();
}

bool TFormTesvaneMain::PickVariables(const TRandVarList& variables, int32_t maximum,
                                     TIntList& checkedIds) {
  // The busy cursor is lifted while the dialog is open and then put back as it was. checkedIds is
  // written only when the dialog is accepted.
  const bool busy = busy_;
  SetBusyCursor(false);
  TRandVarPickerForm picker(this);
  picker.InitPicker(variables, maximum);
  const bool ok = Services().Exec(picker) == QDialog::Accepted;
  if (ok) checkedIds = picker.GetCheckedIds();
  SetBusyCursor(busy);
  return ok;
}

}  // namespace tesvane
