// The Run Simulation dialog's settings (the choices kept in the settings
// file), the preparing of its fields for what is open, and the files it names.
#include "simulation_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <cstring>

#include "ini_file.h"
#include "model_helpers.h"
#include "qt_strings.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/objects.h"
#include "tesmira/short_string.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {}  // namespace

TFrmSimulation::TFrmSimulation(TPanelWorkbench& wb, QWidget* mainWindow, QString settingsPath,
                               QWidget* parent)
    : QDialog(parent), wb_(wb), main_(mainWindow), settingsPath_(std::move(settingsPath)) {
  setObjectName("FrmSimulation");
  setWindowTitle("Run Simulation");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Build();
  // An explicit minimum stops the layout from enforcing its own, so the
  // minimum is the designed 390 x 390 grown to what the labels need in the
  // fonts at hand.
  setMinimumSize(minimumSizeHint().expandedTo(QSize(390, 390)));
  // The starting size is 390 x 514, widened or heightened to the minimum: with a minimum of 420 x
  // 390 it becomes 420 x 514.
  resize(QSize(390, 514).expandedTo(minimumSize()));
}

TFrmSimulation::~TFrmSimulation() {
  // active_ is cleared only when it names this dialog, so a registration of another dialog is
  // kept.
  if (active_ == this) active_ = nullptr;
  // A focused edit reports its end while the dialog goes away.
  for (QLineEdit* e : {edRuns, edSeed, edSimuls}) e->disconnect(this);
  // Settings are written only once the first Prepare has loaded them (firstShow_ false) and only
  // when there is a settings file.
  if (firstShow_ || settingsPath_.isEmpty()) return;
  // Starts from the loaded choices, and ReadChoices then overwrites them with the current fields.
  TSimulationChoices c = choices_;
  ReadChoices(c);
  try {
    common::TIniFile ini(settingsPath_.toStdString());
    SimulationSettings(ini, false, c);
  } catch (const std::exception&) {
    // A settings file that cannot be written keeps its old values.
  }
}

// ---- choices ------------------------------------------------------------------------

void TFrmSimulation::ApplyChoices(const TSimulationChoices& c) {
  cbxCorrelation->setCurrentIndex(c.CorrelationKind);
  edRuns->setText(QString::number(c.Runs));
  // runs_ and seed_ are given the new text because ReadChoices takes Runs and Seed from them, not
  // from the edit fields.
  runs_.Leave(std::to_string(c.Runs));
  edSeed->setText(QString::number(c.Seed));
  seed_.Leave(std::to_string(c.Seed));
  chkMakeDistributionFile->setChecked(c.MakeDistributionFile);
  edFileExt->setText(Q(c.DistributionFileExt));
  chkSelDistrib->setChecked(c.SelectedDistributions);
  chkInput->setChecked(c.Input);
  chkOutput->setChecked(c.Output);
  chkBinary->setChecked(c.Binary);
  chkSelected->setChecked(c.Selected);
  radioTSO->setChecked(c.Tso);
}

void TFrmSimulation::ReadChoices(TSimulationChoices& c) const {
  c.CorrelationKind = cbxCorrelation->currentIndex();
  c.Runs = runs_.Value();
  c.Seed = seed_.Value();
  c.Simulations = simuls_.Value();
  c.SeparateSampleFiles = chkSepSampleFiles->isChecked();
  c.UserQuantiles = chkUDQuantiles->isChecked();
  c.MakeDistributionFile = chkMakeDistributionFile->isChecked();
  c.DistributionFileExt = edFileExt->text().toStdString();
  c.SelectedDistributions = chkSelDistrib->isChecked();
  c.Input = chkInput->isChecked();
  c.Output = chkOutput->isChecked();
  c.Binary = chkBinary->isChecked();
  c.Selected = chkSelected->isChecked();
  c.Xls = chkXls->isChecked();
  c.Tso = radioTSO->isChecked();
  // The remaining values do not come from widgets: quantiles come from the display settings, the
  // kind and source from the workbench, and the file names from the dialog's own members.
  c.QuantPerDistrib = CurrentDisplaySettings().quantperdistrib;
  c.ProcessSamples = wb_.CurrentFileKind == FileKindSampleFile;
  c.SourceSampleFile = wb_.CurrentFileName;
  c.SamplesFileName = SamplesFileName;
  c.OutputFileName = OutputFileName;
}

// ---- showing -------------------------------------------------------------------------

void TFrmSimulation::hideEvent(QHideEvent* event) {
  // The frame's top-left is remembered on hiding and restored on the next show.
  lastFrame_ = frameGeometry().topLeft();
  placed_ = true;
  QDialog::hideEvent(event);
}

void TFrmSimulation::showEvent(QShowEvent* event) {
  // A spontaneous show comes from the window system, for example on un-minimizing, and keeps the
  // window's own position.
  if (placed_ && !event->spontaneous()) move(lastFrame_);
  QDialog::showEvent(event);
  // Showing prepares the dialog unless a run is going on, the dialog is minimized, belief-net mode
  // is on, or Prepare was already called for this show. prepared_ is then reset, so the next show
  // prepares again.
  if (!running_ && !isMinimized() && !BeliefNetMode && !prepared_) Prepare();
  prepared_ = false;
}

bool TFrmSimulation::Prepare() {
  prepared_ = true;
  butReport->setEnabled(wb_.CurrentFileKind == FileKindOutputFile || wb_.ReportAvailable);
  ShowRunStatus(kIdleStatus, TStatusColour::Normal);
  if (firstShow_) {
    firstShow_ = false;
    if (!settingsPath_.isEmpty()) {
      common::TIniFile ini(settingsPath_.toStdString());
      // The order matters: fields go into default choices, the settings file overrides them (true
      // means reading), and the result goes back into the fields.
      choices_ = TSimulationChoices{};
      ReadChoices(choices_);
      SimulationSettings(ini, true, choices_);
      ApplyChoices(choices_);
    }
  }
  // A failed source check ends the preparation; PrepareSource has already shown its message.
  if (!PrepareSource()) return false;
  radioSIM->setChecked(!radioTSO->isChecked());
  labSamples->setText(Q(RunsLabelText(edRuns->text().toStdString())));
  RefreshDistributionControls();
  RefreshInputOutput();
  // The output name is reset to the model's name on first use or when the model changed. The
  // comparison ignores letter case, so "A.tsm" and "a.tsm" count as the same model.
  if (lastModelForOutput_.empty() ||
      QString::compare(Q(lastModelForOutput_), Q(wb_.CurrentFileName), Qt::CaseInsensitive) != 0)
    OutputFileName = wb_.CurrentFileName;
  RefreshOutputLabel();
  // Results belong to the model they came from: a new or another model has
  // none to open yet.
  if (wb_.CurrentFileName.empty() ||
      QString::compare(Q(lastModelForOutput_), Q(wb_.CurrentFileName), Qt::CaseInsensitive) != 0)
    for (QPushButton* b : {butGraphics, butSensAnalysis, butProbInversion}) b->setEnabled(false);
  lastModelForOutput_ = wb_.CurrentFileName;
  labSamplesOutput->setText(Q(ExtractFileName(SamplesFileName)));
  RefreshObjectLists();
  labNote->clear();
  // Called again so the sample list is filled after RefreshObjectLists has run.
  RefreshInputOutput();
  CloseWhenDone = false;
  ApplyBeliefNetMode();
  return true;
}

// Runs and seed of a sample file's series are fixed by the file.
void TFrmSimulation::FixRuns(int count) {
  // Runs come from the sample file's count, and the seed is always 1; both trackers get the same
  // text as the fields.
  edRuns->setText(QString::number(ProcessSamplesRuns(count)));
  runs_.Leave(edRuns->text().toStdString());
  edSeed->setText("1");
  seed_.Leave("1");
}

// The title, the samples file and the runs and seed fields from what is open:
// a sample file to process or a model, whose first sample-file variable may
// fix the runs. False after an error message.
bool TFrmSimulation::PrepareSource() {
  // Both fields start disabled; only a model without a sample-file variable, or one whose
  // probability file is found, enables them again.
  edRuns->setEnabled(false);
  edSeed->setEnabled(false);
  header_.reset();
  if (wb_.CurrentFileKind == FileKindSampleFile) {
    setWindowTitle("Process Samples File");
    void* h = nullptr;
    // A header that is not of the sample-file kind, or is null, stops preparation with an error
    // and hides the dialog.
    if (GetFileHeader(wb_.CurrentFileName.c_str(), &h) != TsmKindSampleFile || !h) {
      wb_.Prompt().Show(TMessageKind::Error, "Unexpected file header returned.");
      hide();
      return false;
    }
    header_ = std::make_unique<TSampleFileHeader>();
    std::memcpy(header_.get(), h, sizeof(TSampleFileHeader));
    FixRuns(header_->count);
    SamplesFileName = ProcessSamplesFileName(wb_.CurrentFileName, chkXls->isChecked());
  } else {
    setWindowTitle("Run Simulation");
    // The samples file takes the model's name with ".sae" when the Excel box is checked and ".sam"
    // otherwise.
    SamplesFileName = ChangeFileExt(wb_.CurrentFileName, chkXls->isChecked() ? ".sae" : ".sam");
    const int first = FirstSampleFileVariable();
    if (first > 0) {
      auto* rv = static_cast<TExtendedRandomVariable*>(Get_TSMObject(first, ObjRandomVariable));
      const std::string sam =
          AbsoluteFromModel(GetDistributionFileName(*rv), "", wb_.CurrentFileName);
      void* h = nullptr;
      if (GetFileHeader(sam.c_str(), &h) != TsmKindSampleFile || !h) {
        wb_.Prompt().Show(TMessageKind::Error,
                          ("Unexpected file header returned for file " + sam).substr(0, 167));
        return false;
      }
      // The probability file where the run finds it (any letter case).
      char prb[1024] = {};
      // When the probability file is found, runs and seed stay editable; otherwise they are fixed
      // by the sample file's count.
      if (FindProbabilityFile(rv, prb, sizeof prb) > 0) {
        edRuns->setEnabled(true);
        edSeed->setEnabled(true);
      } else {
        FixRuns(static_cast<TSampleFileHeader*>(h)->count);
      }
    } else {
      edRuns->setEnabled(true);
      edSeed->setEnabled(true);
    }
  }
  return true;
}

// A belief-net run fixes the runs and outputs and locks their fields; other runs free them.
void TFrmSimulation::ApplyBeliefNetMode() {
  const bool belief = BeliefNetMode;
  if (belief) {
    // The choices before belief-net mode are read only on entering it, so later calls cannot
    // overwrite them with the forced values.
    if (!beliefNetChoices_) ReadChoices(beforeBeliefNet_);
    beliefNetChoices_ = true;
    // Belief-net runs are forced to 100 runs, saved input samples in binary, no output and no
    // selection.
    edRuns->setText("100");
    runs_.Leave("100");
    chkInput->setChecked(true);
    chkOutput->setChecked(false);
    chkBinary->setChecked(true);
    chkSelected->setChecked(false);
  }
  edRuns->setReadOnly(belief);
  // Outside belief-net mode the runs field's enabling is left as PrepareSource set it.
  if (belief) edRuns->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{chkInput, chkOutput, cbxCorrelation})
    w->setEnabled(!belief);
  if (belief) {
    chkBinary->setEnabled(false);
    chkSelected->setEnabled(false);
  }
  butName->setEnabled(!belief && radioTSO->isChecked());
  butSamplesName->setEnabled(!belief && chkSelected->isEnabled());
}

void TFrmSimulation::RefreshDistributionControls() {
  const bool on = chkMakeDistributionFile->isChecked();
  edFileExt->setEnabled(on);
  // The label is found by object name, and nothing happens when it is absent.
  if (QWidget* lab = findChild<QWidget*>("labFileExt")) lab->setEnabled(on);
  chkSelDistrib->setEnabled(on);
  LayoutExtraPages();
}

void TFrmSimulation::RefreshInputOutput() {
  const bool in = chkInput->isChecked(), out = chkOutput->isChecked();
  // The note appears only with input checked and output unchecked; the "\n\r" in it is turned into
  // "\n" on the next line.
  labNote->setText(in && !out ? "Note:\n\rChecking the Save Input Samples only will cause no "
                                "output processing done and no simulation files saved!"
                              : "");
  labNote->setText(labNote->text().replace("\n\r", "\n"));
  // The Selected box is enabled when input or output is saved, and the binary box, the samples
  // label and the samples-name button follow it.
  chkSelected->setEnabled(in || out);
  const bool sel = chkSelected->isEnabled();
  chkBinary->setEnabled(sel);
  labSamplesOutput->setEnabled(sel);
  butSamplesName->setEnabled(sel && !BeliefNetMode);
  samples_.EnableByKind(in, out);
  FillList(listSelSamp, samples_);
  LayoutExtraPages();
}

void TFrmSimulation::RefreshOutputLabel() {
  const bool def = radioTSO->isChecked();
  if (def) {
    // With .tso output, a non-empty name is forced to ".tso". With .sim output, the label shows
    // the model's name with ".sim", and OutputFileName is left unchanged.
    if (!OutputFileName.empty()) OutputFileName = ChangeFileExt(OutputFileName, ".tso");
    labOutput->setText(Q(ExtractFileName(OutputFileName)));
  } else {
    labOutput->setText(Q(ExtractFileName(ChangeFileExt(wb_.CurrentFileName, ".sim"))));
  }
  labOutput->setEnabled(def);
  butName->setEnabled(def && !BeliefNetMode);
}

// ---- file names ----------------------------------------------------------------------

void TFrmSimulation::ChooseOutputName() {
  TFileDialogOptions o;
  o.Title = "Save As";
  o.Filter = "Tesmira output file (.tso)|*.tso";
  o.InitialName = ChangeFileExt(OutputFileName, "");
  std::string name;
  if (!wb_.Chooser().ChooseSave(o, name)) return;
  std::string ext = QFileInfo(Q(name)).suffix().toLower().toStdString();
  // The suffix is compared in lower case, so "run.SIM" switches to .sim output. "run.tso" is kept,
  // "run" becomes "run.tso", and "run.txt" becomes "run.txt.tso" because the next line replaces
  // the changed extension.
  if (ext == "sim") {
    radioSIM->setChecked(true);
  } else {
    OutputFileName = ext == "tso" ? name : ChangeFileExt(name, ".tso");
    if (ext != "tso" && !ext.empty()) OutputFileName = name + ".tso";
    radioTSO->setChecked(true);
  }
  labOutput->setText(Q(ExtractFileName(OutputFileName)));
}

void TFrmSimulation::ChooseSamplesName() {
  TFileDialogOptions o;
  o.Title = "Save As";
  o.Filter = chkXls->isChecked() ? "Excel-compliant sample file (.sae)|*.sae"
                                 : "Sample file (.sam, .sae)|*.sam;*.sae";
  o.InitialName = ChangeFileExt(SamplesFileName, "");
  std::string name;
  if (!wb_.Chooser().ChooseSave(o, name)) return;
  // A name without a suffix gets ".sam" whichever filter is shown: "out" becomes "out.sam".
  if (QFileInfo(Q(name)).suffix().isEmpty()) name += ".sam";
  SamplesFileName = name;
  labSamplesOutput->setText(Q(ExtractFileName(SamplesFileName)));
}

void TFrmSimulation::LaunchResult(TSiblingProgram program) {
  std::string file = ChangeFileExt(SamplesFileName, ".sam");
  // The sample file is looked for as ".sam", or as ".sae" for probabilistic inversion. A non-empty
  // FindDerivedFile result replaces it, and nothing is launched when no Launch callback is set.
  if (program == TSiblingProgram::ProbInversion) file = ChangeFileExt(file, ".sae");
  if (std::string found = FindDerivedFile(file); !found.empty()) file = found;
  if (Launch) Launch(program, file);
}

}  // namespace tesmira::wb
