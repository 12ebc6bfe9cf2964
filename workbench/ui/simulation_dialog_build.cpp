// The Run Simulation dialog's controls: the simulation and output boxes, the
// extra pages' tabs, the status bar and the buttons, and their wiring.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "qt_strings.h"
#include "simulation_dialog.h"
#include "utilities.h"
#include "workbench.h"

namespace tesmira::wb {

namespace {

// Creates a line edit owned by parent with its starting text, and gives it an object name so it
// can be looked up by that name.
QLineEdit* NamedEdit(QWidget* parent, const char* name, const char* text) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  return e;
}

// Creates a check box owned by parent and gives it an object name, in the same way as NamedEdit.
QCheckBox* NamedCheck(QWidget* parent, const char* name, const char* text) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  return c;
}

}  // namespace

// Lays the dialog out in two columns: the left one takes all extra width (stretch 1) and stacks
// the simulation box, the output options, the hidden extra pages and the status bar; the right one
// holds the buttons. The wiring comes last because connect needs every control pointer to be
// already created.
void TFrmSimulation::Build() {
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  top->addLayout(left, 1);
  left->addWidget(BuildSimulationBox());
  left->addWidget(BuildOptionsBox());
  left->addWidget(BuildExtraPages());
  left->addWidget(BuildStatusBar());
  auto* right = new QVBoxLayout;
  top->addLayout(right);
  BuildButtons(*right);
  ConnectFields();
  ConnectButtons();
}

// The controls are created with the dialog as parent. Adding them to the group box's grid then
// reparents them to the box.
QWidget* TFrmSimulation::BuildSimulationBox() {
  auto* panSim = new QGroupBox("Simulation", this);
  panSim->setObjectName("panSim");
  auto* g = new QGridLayout(panSim);
  edRuns = NamedEdit(this, "edRuns", "10");
  labSamples = new QLabel("=1000 samples", this);
  labSamples->setObjectName("labSamples");
  labSamples->setToolTip("1 run = 100 samples");
  edSeed = NamedEdit(this, "edSeed", "1");
  edSeed->setToolTip("0 = clock-based");
  edSimuls = NamedEdit(this, "edSimuls", "1");
  chkSepSampleFiles = new QCheckBox("Separate sample files", this);
  chkSepSampleFiles->setObjectName("chkSepSampleFiles");
  // Starts disabled. The edSimuls textChanged handler enables it only when the repeat count parses
  // to a value above 1.
  chkSepSampleFiles->setEnabled(false);
  g->addWidget(new QLabel("Number Of Runs:", this), 0, 0);
  g->addWidget(edRuns, 0, 1);
  g->addWidget(labSamples, 0, 2);
  g->addWidget(new QLabel("Random Seed (0 = clock based):", this), 1, 0);
  g->addWidget(edSeed, 1, 1);
  g->addWidget(new QLabel("Repeat the whole simulation", this), 2, 0);
  g->addWidget(edSimuls, 2, 1);
  g->addWidget(new QLabel("times", this), 2, 2);
  // Spans all three columns of the grid, under the three field rows.
  g->addWidget(chkSepSampleFiles, 3, 0, 1, 3);
  return panSim;
}

QWidget* TFrmSimulation::BuildOptionsBox() {
  auto* panOptions = new QGroupBox("Output options:", this);
  panOptions->setObjectName("panOptions");
  auto* o = new QGridLayout(panOptions);
  cbxCorrelation = new QComboBox(this);
  cbxCorrelation->setObjectName("cbxCorrelation");
  cbxCorrelation->addItems({"None", "Product Moment", "Rank Correlation"});
  // Index 1 makes Product Moment the starting correlation type.
  cbxCorrelation->setCurrentIndex(1);
  chkUDQuantiles = NamedCheck(this, "chkUDQuantiles", "User Defined Quantiles");
  chkMakeDistributionFile = NamedCheck(this, "chkMakeDistributionFile", "Make Distribution File");
  edFileExt = NamedEdit(this, "edFileExt", ".DIS");
  // Four characters at most, so the default ".DIS" just fits.
  edFileExt->setMaxLength(4);
  chkSelDistrib = NamedCheck(this, "chkSelDistrib", "Selected Distributions");
  chkInput = NamedCheck(this, "chkInput", "Input Samples");
  chkOutput = NamedCheck(this, "chkOutput", "Output Samples");
  chkBinary = NamedCheck(this, "chkBinary", "In Binary (.tps) format");
  chkSelected = NamedCheck(this, "chkSelected", "Selected Samples");
  chkXls = NamedCheck(this, "chkXls", "In Excel-compliant (.sae) format");
  // Hidden from the start. Its toggled handler in ConnectFields still rewrites SamplesFileName
  // whenever its state changes.
  chkXls->setVisible(false);
  // Input and output samples both start checked, so RefreshInputOutput sees both kinds chosen at
  // first.
  chkInput->setChecked(true);
  chkOutput->setChecked(true);
  labSamplesOutput = new QLabel(this);
  labSamplesOutput->setObjectName("labSamplesOutput");
  butSamplesName = new QPushButton("Browse...", this);
  butSamplesName->setObjectName("butSamplesName");
  labOutput = new QLabel(this);
  labOutput->setObjectName("labOutput");
  butName = new QPushButton("Browse...", this);
  butName->setObjectName("butName");
  // Enter in an edit box presses no button of the dialog: not a file
  // dialog either.
  butSamplesName->setAutoDefault(false);
  butName->setAutoDefault(false);
  // Default starts checked, but both format radios are hidden. radioTSO's toggled signal still
  // refreshes the output label.
  radioTSO = new QRadioButton("Default", this);
  radioTSO->setObjectName("radioTSO");
  radioTSO->setChecked(true);
  radioSIM = new QRadioButton("DOS Tesmira - compatible", this);
  radioSIM->setObjectName("radioSIM");
  radioTSO->setVisible(false);
  radioSIM->setVisible(false);
  // row advances only on the last widget of a grid line, so widgets placed with plain row share
  // that line. For example, chkMakeDistributionFile, labFileExt and edFileExt all land on row 2.
  int row = 0;
  o->addWidget(new QLabel("Correlation Matrix Type:", this), row, 0);
  o->addWidget(cbxCorrelation, row++, 1, 1, 2);
  o->addWidget(chkUDQuantiles, row++, 0, 1, 3);
  o->addWidget(chkMakeDistributionFile, row, 0);
  auto* labFileExt = new QLabel("File Extension:", this);
  labFileExt->setObjectName("labFileExt");
  o->addWidget(labFileExt, row, 1);
  o->addWidget(edFileExt, row++, 2);
  o->addWidget(chkSelDistrib, row++, 0, 1, 3);
  o->addWidget(new QLabel("Save:", this), row++, 0);
  o->addWidget(chkInput, row, 0);
  o->addWidget(chkOutput, row++, 1);
  o->addWidget(chkBinary, row, 0);
  o->addWidget(chkSelected, row++, 1);
  o->addWidget(chkXls, row++, 0, 1, 3);
  o->addWidget(new QLabel("Samples File:", this), row, 0);
  o->addWidget(labSamplesOutput, row, 1);
  o->addWidget(butSamplesName, row++, 2);
  o->addWidget(new QLabel("Output File:", this), row, 0);
  o->addWidget(labOutput, row, 1);
  o->addWidget(butName, row++, 2);
  o->addWidget(radioTSO, row, 0);
  o->addWidget(radioSIM, row++, 1);
  return panOptions;
}

// The tabs go in a fixed order (0 quantiles, 1 selected samples, 2 selected distributions), and
// LayoutExtraPages shows them by these indices. The tabs and the whole panel start hidden.
QWidget* TFrmSimulation::BuildExtraPages() {
  panExtra = new QTabWidget(this);
  panExtra->setObjectName("panExtra");
  tabQuantiles = BuildQuantilePage();
  tabSelect = BuildListPage(listSelSamp, "listSelSamp");
  // BuildListPage names only the list, so the page gets its name here. The quantile page names
  // itself.
  tabSelect->setObjectName("tabSelect");
  tabDistributions = BuildListPage(listSelDistrib, "listSelDistrib");
  tabDistributions->setObjectName("tabDistributions");
  panExtra->addTab(tabQuantiles, "User Defined Quantiles");
  panExtra->addTab(tabSelect, "Selected Samples");
  panExtra->addTab(tabDistributions, "Selected Distributions");
  for (int i = 0; i < 3; ++i) panExtra->setTabVisible(i, false);
  panExtra->setVisible(false);
  return panExtra;
}

QWidget* TFrmSimulation::BuildStatusBar() {
  auto* status = new QWidget(this);
  status->setObjectName("Panel6");
  // The status has a line of its own, the progress bar and the time left
  // the line below while a run shows them, so that a long status is not cut
  // to the room a bar leaves.
  auto* rows = new QVBoxLayout(status);
  // Thin margins keep the status strip close to the bottom edge.
  rows->setContentsMargins(2, 2, 2, 2);
  auto* s = new QHBoxLayout;
  labStat = new QLabel(kIdleStatus, status);
  labStat->setObjectName("labStat");
  // A long status does not widen the dialog: it is cut to the room left.
  labStat->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The dialog watches the label's events, so eventFilter can cut the status text again whenever
  // the label is resized.
  labStat->installEventFilter(this);
  progressBar = new QProgressBar(status);
  progressBar->setObjectName("m_progressBar");
  // The bar stays hidden while idle. Stretch 1 below gives it all the width that the time label
  // leaves.
  progressBar->setVisible(false);
  labETA = new QLabel(status);
  labETA->setObjectName("labETA");
  rows->addWidget(labStat);
  s->addWidget(progressBar, 1);
  s->addWidget(labETA);
  rows->addLayout(s);
  return status;
}

// Every button is created through the lambda, so each gets its object name, is not auto-default
// and lands in the right column in call order.
void TFrmSimulation::BuildButtons(QVBoxLayout& right) {
  auto button = [this, &right](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // With no auto-default button, Enter in a field presses neither Run nor Close.
    b->setAutoDefault(false);
    right.addWidget(b);
    return b;
  };
  butRun = button("butRun", "Run");
  butStop = button("butStop", "Stop");
  // Stop and Minimize start hidden. Only Run and Close show while idle.
  butStop->setVisible(false);
  butClose = button("butClose", "Close");
  butMinimize = button("butMinimize", "Minimize");
  butMinimize->setVisible(false);
  right.addSpacing(12);
  butReport = button("butReport", "Display Report");
  butGraphics = button("butGraphics", "Display Graphics");
  butSensAnalysis = button("butSensAnalysis", "Sensitiv. Analysis");
  butProbInversion = button("butProbInversion", "Prob. Inversion");
  // The four result buttons start disabled.
  for (QPushButton* b : {butReport, butGraphics, butSensAnalysis, butProbInversion})
    b->setEnabled(false);
  labNote = new QLabel(this);
  labNote->setObjectName("labNote");
  // Wrapping lets a long note grow downward instead of widening the button column.
  labNote->setWordWrap(true);
  right.addWidget(labNote);
  right.addStretch(1);
}

// The fields and their labels.
void TFrmSimulation::ConnectFields() {
  // On each keystroke the samples label is rebuilt from the typed runs text, and the field turns
  // red when runs_.Changed rejects the text. The text itself is only replaced when editing
  // finishes.
  connect(edRuns, &QLineEdit::textChanged, this, [this](const QString& t) {
    const std::string text = t.toStdString();
    labSamples->setText(Q(RunsLabelText(text)));
    edRuns->setStyleSheet(runs_.Changed(text) ? "" : "color: red");
  });
  // On leaving the field, the text becomes whatever runs_.Leave returns for the typed text.
  connect(edRuns, &QLineEdit::editingFinished, this,
          [this] { edRuns->setText(Q(runs_.Leave(edRuns->text().toStdString()))); });
  connect(edSeed, &QLineEdit::textChanged, this, [this](const QString& t) {
    edSeed->setStyleSheet(seed_.Changed(t.toStdString()) ? "" : "color: red");
  });
  connect(edSeed, &QLineEdit::editingFinished, this,
          [this] { edSeed->setText(Q(seed_.Leave(edSeed->text().toStdString()))); });
  connect(edSimuls, &QLineEdit::textChanged, this, [this](const QString& t) {
    // The repeat count is parsed here rather than checked with Changed, because its value decides
    // the separate-files box: an unreadable text or a count of 1 disables it.
    const std::optional<long long> v = simuls_.Parse(t.toStdString());
    edSimuls->setStyleSheet(v ? "" : "color: red");
    chkSepSampleFiles->setEnabled(v && *v > 1);
  });
  connect(edSimuls, &QLineEdit::editingFinished, this,
          [this] { edSimuls->setText(Q(simuls_.Leave(edSimuls->text().toStdString()))); });

  connect(chkMakeDistributionFile, &QCheckBox::toggled, this,
          [this] { RefreshDistributionControls(); });
  // The three boxes share one refresh, so any change to which samples are saved updates the same
  // dependent controls.
  for (QCheckBox* c : {chkInput, chkOutput, chkSepSampleFiles})
    connect(c, &QCheckBox::toggled, this, [this] { RefreshInputOutput(); });
  connect(chkSelected, &QCheckBox::toggled, this, [this] { LayoutExtraPages(); });
  connect(chkSelDistrib, &QCheckBox::toggled, this, [this] { LayoutExtraPages(); });
  // This uses clicked, not toggled, so only a user's click passes byUser true.
  // ClearUserDefinedQuantiles calls setChecked(false), which does not emit clicked, so it calls
  // UDQuantilesClick(false) itself.
  connect(chkUDQuantiles, &QCheckBox::clicked, this, [this] { UDQuantilesClick(true); });
  connect(chkXls, &QCheckBox::toggled, this, [this](bool on) {
    // The samples file becomes the current model file with its extension swapped (.sae when
    // checked, .sam otherwise). The label shows only the file's name part.
    SamplesFileName = ChangeFileExt(wb_.CurrentFileName, on ? ".sae" : ".sam");
    labSamplesOutput->setText(Q(ExtractFileName(SamplesFileName)));
  });
  connect(radioTSO, &QRadioButton::toggled, this, [this] { RefreshOutputLabel(); });
  connect(butName, &QPushButton::clicked, this, [this] { ChooseOutputName(); });
  connect(butSamplesName, &QPushButton::clicked, this, [this] { ChooseSamplesName(); });
}

void TFrmSimulation::ConnectButtons() {
  connect(butRun, &QPushButton::clicked, this, [this] { RunClick(); });
  connect(butStop, &QPushButton::clicked, this, [this] { StopClick(); });
  // Close and Display Report both end the dialog, with the results 1 and 6. Whoever runs the
  // dialog tells the two apart by that result.
  connect(butClose, &QPushButton::clicked, this, [this] { done(1); });
  connect(butMinimize, &QPushButton::clicked, this, [this] {
    // Minimize hides the main window as well as the dialog. main_ may be null, in which case only
    // the dialog minimizes.
    if (main_) main_->hide();
    showMinimized();
  });
  connect(butReport, &QPushButton::clicked, this, [this] { done(6); });
  // The three result programs all go through LaunchResult, each with its own TSiblingProgram
  // value.
  connect(butGraphics, &QPushButton::clicked, this,
          [this] { LaunchResult(TSiblingProgram::Display); });
  connect(butSensAnalysis, &QPushButton::clicked, this,
          [this] { LaunchResult(TSiblingProgram::Sensitivity); });
  connect(butProbInversion, &QPushButton::clicked, this,
          [this] { LaunchResult(TSiblingProgram::ProbInversion); });
}

}  // namespace tesmira::wb
