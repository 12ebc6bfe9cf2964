// The "Run Simulation" dialog driven offscreen over real models: fields,
// series, outcomes, process-samples mode, the quantile grid and the lists.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "../../../examples/model_builder.h"
#include "run_preparation.h"
#include "simulation_dialog.h"
#include "small_dialogs.h"
#include "tesmira/simulation.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

// Records the calls and can stand in for the engine; with real set it runs
// the engine and moves the clock on.
struct Recorder : ISimulationEngine {
  std::vector<int> seeds, indices;
  std::vector<std::string> writes;
  std::function<void(TRunRequest&)> during;
  std::function<void()> writing;
  bool real = false;
  double* clock = nullptr;
  double runSeconds = 0;
  int32_t Run(TRunRequest& r) override {
    seeds.push_back(r.seed);
    indices.push_back(r.simulationIndex);
    if (during) during(r);
    if (clock) *clock += runSeconds;
    return real ? Run_simul(&r) : 1;
  }
  int32_t WriteOutput(const std::string& name) override {
    writes.push_back(name);
    if (writing) writing();
    return real ? TEngineSimulation().WriteOutput(name) : 1;
  }
  std::string WriteFailure() override { return real ? TEngineSimulation().WriteFailure() : ""; }
};

class SimulationDialogTest : public WindowTest {
 protected:
  // A model saved as m.tsm with the variables (normal, or Uniform(0,1)) and
  // formulas, open in the workbench.
  void Model(std::vector<std::string> variables, std::vector<std::string> formulas,
             bool uniform = false) {
    for (const std::string& v : variables) {
      if (uniform)
        example::AddVariable(v, DistUniform, 0, 1);
      else
        AddVariable(v);
    }
    for (const std::string& f : formulas) AddFormula(f, variables[0] + "*2");
    SyncNodes();
    model = Path("m.tsm");
    ASSERT_GT(WriteTSMFile(model.c_str()), 0);
    wb.CurrentFileName = model;
    wb.FileOpen = true;
    wb.CurrentFileKind = FileKindModelFile;
  }
  TFrmSimulation& Dialog() {
    dialog.reset();
    main = std::make_unique<QWidget>();
    main->setWindowTitle("m.tsm - Tesmira");
    dialog = std::make_unique<TFrmSimulation>(wb, main.get(), settings);
    dialog->Engine = &engine;
    dialog->Clock = [this] { return now; };
    dialog->Prepare();
    return *dialog;
  }
  void TearDown() override {
    dialog.reset();
    WindowTest::TearDown();
  }
  static void Leave(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->editingFinished();
  }

  std::string model;
  Recorder engine;
  double now = 1000;
  std::unique_ptr<QWidget> main;
  std::unique_ptr<TFrmSimulation> dialog;
};

TEST_F(SimulationDialogTest, RunsFieldShowsItsValueAndSetsTheBandMode) {
  Model({"a"}, {"f"});
  TFrmSimulation& d = Dialog();
  EXPECT_EQ(d.windowTitle().toStdString(), "Run Simulation");
  EXPECT_EQ(d.labStat->text().toStdString(), "Press run to start the simulation.");
  Leave(d.edRuns, "65535");
  EXPECT_EQ(d.edRuns->text().toStdString(), "65534");
  Leave(d.edRuns, "0");
  EXPECT_EQ(d.edRuns->text().toStdString(), "1");
  d.edRuns->setText("12");
  Leave(d.edRuns, "12");
  d.edRuns->setText("abc");
  EXPECT_EQ(d.labSamples->text().toStdString(), "= <error>");
  EXPECT_NE(d.edRuns->styleSheet().indexOf("red"), -1);
  Leave(d.edRuns, "abc");
  EXPECT_EQ(d.edRuns->text().toStdString(), "12");
  EXPECT_EQ(d.labSamples->text().toStdString(), "=1200 samples");

  Leave(d.edRuns, "+10");
  EXPECT_EQ(d.edRuns->text().toStdString(), "+10");
  d.RunClick();
  EXPECT_TRUE(GetOldDiagonalBandMode());
  Leave(d.edRuns, "10");
  d.RunClick();
  EXPECT_FALSE(GetOldDiagonalBandMode());
}

// Enter typed into an edit box opens no file dialog.
TEST_F(SimulationDialogTest, EnterInTheRunsBoxPressesNoBrowseButton) {
  Model({"a"}, {"f"});
  TFrmSimulation& d = Dialog();
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QTest::mouseClick(d.edRuns, Qt::LeftButton);
  d.edRuns->selectAll();
  QTest::keyClicks(d.edRuns, "50");
  QTest::keyClick(d.edRuns, Qt::Key_Return);
  QTest::keyClick(d.edSeed, Qt::Key_Return);
  EXPECT_EQ(f.chooser.saveCalls, 0);
  EXPECT_EQ(d.edRuns->text().toStdString(), "50");
  d.hide();
}

TEST_F(SimulationDialogTest, SeriesUsesConsecutiveSeedsAndWritesOneOutput) {
  Model({"a"}, {"f"});
  TFrmSimulation& d = Dialog();
  Leave(d.edSeed, "5");
  Leave(d.edSimuls, "3");
  EXPECT_TRUE(d.chkSepSampleFiles->isEnabled());
  d.RunClick();
  EXPECT_EQ(engine.seeds, (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(engine.indices, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(engine.writes, (std::vector<std::string>{Path("m.tso")}));
  EXPECT_EQ(main->windowTitle().toStdString(), "m.tsm - Tesmira");
  EXPECT_TRUE(d.butRun->isVisibleTo(&d));
  EXPECT_FALSE(d.butStop->isVisibleTo(&d));
}

TEST_F(SimulationDialogTest, StopFromATimerEndsTheSeries) {
  Model({"a"}, {"f"});
  TFrmSimulation& d = Dialog();
  Leave(d.edSimuls, "3");
  engine.during = [&](TRunRequest& r) {
    QTimer::singleShot(0, d.butStop, [&d] { QTest::mouseClick(d.butStop, Qt::LeftButton); });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    r.progress(1, 3000);
  };
  d.RunClick();
  EXPECT_EQ(engine.seeds.size(), 1u);
  EXPECT_EQ(d.labStat->text().toStdString(), "Simulation canceled by the user");
  EXPECT_TRUE(engine.writes.empty());
  EXPECT_FALSE(d.StopRequested);
}

TEST_F(SimulationDialogTest, EscapeAndCloseActAsStopWhileRunning) {
  Model({"a"}, {"f"});
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how == 0 ? "Esc" : "close");
    TFrmSimulation& d = Dialog();
    d.show();
    Leave(d.edSimuls, "3");
    engine.seeds.clear();
    engine.during = [&d, how](TRunRequest&) {
      if (how == 0)
        QTest::keyClick(&d, Qt::Key_Escape);
      else
        d.close();
    };
    d.RunClick();
    EXPECT_EQ(engine.seeds.size(), 1u);
    EXPECT_EQ(d.labStat->toolTip().toStdString(), "Simulation canceled by the user");
    EXPECT_TRUE(d.isVisible());
  }
}

TEST_F(SimulationDialogTest, RealRunWritesItsFilesAndReportsTheTime) {
  Model({"a", "b", "c"}, {"f", "g"});
  TFrmSimulation& d = Dialog();
  EXPECT_EQ(d.OutputFileName, Path("m.tso"));
  EXPECT_EQ(d.SamplesFileName, Path("m.sam"));
  EXPECT_EQ(d.listSelSamp->count(), 5);
  EXPECT_EQ(d.listSelDistrib->count(), 2);
  Leave(d.edRuns, "2");
  engine.real = true;
  engine.clock = &now;
  engine.runSeconds = 75;
  QString whileSaving;
  engine.writing = [&] { whileSaving = d.labETA->text(); };
  d.RunClick();
  EXPECT_EQ(whileSaving, "Saving output file...");
  EXPECT_EQ(d.labETA->text(), "");
  EXPECT_EQ(d.labStat->text().toStdString(), "Simulation FINISHED! Time used:1 m 15 s");
  EXPECT_TRUE(std::filesystem::exists(Path("m.sam")));
  EXPECT_TRUE(std::filesystem::exists(Path("m.tso")));
  EXPECT_TRUE(d.butReport->isEnabled());
  EXPECT_TRUE(d.butGraphics->isEnabled());
  EXPECT_EQ(d.butGraphics->toolTip().toStdString(), Path("m.sam"));
  EXPECT_TRUE(wb.ReportAvailable);

  std::vector<std::pair<TSiblingProgram, std::string>> launched;
  d.Launch = [&](TSiblingProgram p, const std::string& f) { launched.emplace_back(p, f); };
  QTest::mouseClick(d.butGraphics, Qt::LeftButton);
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].second, Path("m.sam"));

  // A new model that was never saved has no results to open.
  wb.CurrentFileName.clear();
  wb.ReportAvailable = false;
  d.Prepare();
  for (QPushButton* b : {d.butGraphics, d.butSensAnalysis, d.butProbInversion, d.butReport})
    EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(SimulationDialogTest, FailedRunKeepsResultButtonsOffDespiteAnOldSampleFile) {
  Model({"a"}, {"f"});
  TExtendedRandomVariable rv = Normal("q");
  rv.distribution.distType = 11;
  SetShortString(rv.distribution.u.fileName, Path("missing.DIS"));
  ASSERT_GT(Create_TSMObject(ObjRandomVariable, &rv), 0);
  SyncNodes();
  WriteText(Path("m.sam"), "old");
  std::filesystem::last_write_time(
      Path("m.sam"), std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  TFrmSimulation& d = Dialog();
  engine.real = true;
  d.RunClick();
  const std::string status = d.labStat->toolTip().toStdString();
  EXPECT_EQ(status.rfind("Failure in the simulation process: ", 0), 0u) << status;
  EXPECT_NE(d.labStat->styleSheet().indexOf("red"), -1);
  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_EQ(f.prompt.shown.back().text, status);
  EXPECT_EQ(f.prompt.shown.back().kind, TMessageKind::Error);
  EXPECT_FALSE(d.butReport->isEnabled());
  EXPECT_FALSE(d.butGraphics->isEnabled());
  EXPECT_FALSE(wb.ReportAvailable);
}

TEST_F(SimulationDialogTest, FailedOutputWriteShowsItsMessage) {
  Model({"a"}, {"f"});
  TFrmSimulation& d = Dialog();
  d.OutputFileName = Path("none/m.tso");
  engine.real = true;
  d.RunClick();
  const std::string text = "Failure when saving the Output file " + Path("none/m.tso") +
                           ": No such file or directory\nThe run wrote " + Path("m.sam") + ", " +
                           Path("m.sae");
  EXPECT_EQ(d.labStat->toolTip().toStdString(), text);
  EXPECT_EQ(f.prompt.Texts().back(), text);
  EXPECT_FALSE(d.CloseWhenDone);
}

// A formula's value that a double holds and a single does not fails the run
// in the window with the engine's own refusal, and the previous run's files
// stay as they were.
TEST_F(SimulationDialogTest, AValuePastASingleFailsTheRunAndKeepsThePreviousFiles) {
  Model({"a"}, {"f"});
  TFrmSimulation& d = Dialog();
  engine.real = true;
  d.RunClick();
  ASSERT_EQ(d.labStat->toolTip().toStdString().rfind("Simulation FINISHED!", 0), 0u)
      << d.labStat->toolTip().toStdString();
  auto files = [&] {
    std::map<std::string, std::string> bytes;
    for (const auto& e : std::filesystem::directory_iterator(Path("")))
      bytes[e.path().filename().string()] = ReadText(e.path().string());
    return bytes;
  };
  const auto before = files();
  ASSERT_TRUE(before.contains("m.sam") && before.contains("m.tso"));
  TUdf* f = Fetch_UDF(0, "f");
  ASSERT_NE(f, nullptr);
  example::SetName(f->text, 255, "1e39+a*0");
  d.RunClick();
  const std::string status = d.labStat->toolTip().toStdString();
  EXPECT_EQ(status,
            "Failure in the simulation process: Overflow: a value past a single's range (1e+39) "
            "in udf # 1 f : `1e39+a*0` at sample 1");
  EXPECT_FALSE(d.butGraphics->isEnabled());
  EXPECT_TRUE(files() == before) << "a file of the previous run was replaced or added";
}

// A distribution file whose quantiles decrease runs as it stands, and the
// window says where, as the engine's run does.
TEST_F(SimulationDialogTest, DecreasingQuantilesOfADistributionFileAreSaid) {
  Model({"a"}, {"f"});
  std::string text;
  for (int i = 0; i <= 100; ++i) text += std::to_string(i) + "  " + (i == 7 ? "-5" : "1") + "\n";
  WriteText(Path("q.dis"), text);
  TExtendedRandomVariable rv = Normal("q");
  rv.distribution.distType = DistFile100;
  SetShortString(rv.distribution.u.fileName, "q.dis");
  ASSERT_GT(Create_TSMObject(ObjRandomVariable, &rv), 0);
  SyncNodes();
  TFrmSimulation& d = Dialog();
  engine.real = true;
  d.RunClick();
  EXPECT_EQ(d.labStat->toolTip().toStdString(),
            "Warning: Decreasing quantiles in the distribution file q.dis at line 8; check the "
            "variable `q`");
  EXPECT_TRUE(d.butGraphics->isEnabled());
}

TEST_F(SimulationDialogTest, ProcessSamplesModeFixesRunsAndSeed) {
  std::string sam = "1\nx\n0\n250    ;* Number of samples per variable\n";
  for (int i = 0; i < 250; ++i) sam += std::to_string(i) + "\n";
  WriteText(Path("s.sam"), sam);
  WriteText(Path("s_post.sam"), "taken");
  wb.CurrentFileName = Path("s.sam");
  wb.FileOpen = true;
  wb.CurrentFileKind = FileKindSampleFile;
  TFrmSimulation& d = Dialog();
  EXPECT_EQ(d.windowTitle().toStdString(), "Process Samples File");
  EXPECT_EQ(d.edRuns->text().toStdString(), "3");
  EXPECT_EQ(d.edSeed->text().toStdString(), "1");
  EXPECT_FALSE(d.edRuns->isEnabled());
  EXPECT_FALSE(d.edSeed->isEnabled());
  EXPECT_EQ(d.SamplesFileName, Path("s_post1.sam"));
  EXPECT_EQ(d.listSelSamp->count(), 1);
}

// File names are the file system's bytes: a sample file whose name has letters
// outside ASCII opens like any other.
TEST_F(SimulationDialogTest, ProcessSamplesOpensANameOutsideAscii) {
  std::string sam = "1\nx\n0\n10    ;* Number of samples per variable\n";
  for (int i = 0; i < 10; ++i) sam += std::to_string(i) + "\n";
  WriteText(Path("m\u00fcnze.sam"), sam);
  wb.CurrentFileName = Path("m\u00fcnze.sam");
  wb.FileOpen = true;
  wb.CurrentFileKind = FileKindSampleFile;
  TFrmSimulation& d = Dialog();
  EXPECT_EQ(d.windowTitle().toStdString(), "Process Samples File");
  EXPECT_TRUE(f.prompt.Texts().empty());
  EXPECT_EQ(d.listSelSamp->count(), 1);
}

// A check box is wider than its text when the layout stretches it; a click
// lands on its indicator as a user's would.
QPoint OnIndicator(const QWidget* box) { return QPoint(8, box->height() / 2); }

TEST_F(SimulationDialogTest, QuantileGridColoursKeysAndTheQuestion) {
  Model({"a"}, {"f", "g"});
  TFrmSimulation& d = Dialog();
  d.show();
  QTest::mouseClick(d.chkUDQuantiles, Qt::LeftButton, {}, OnIndicator(d.chkUDQuantiles));
  ASSERT_TRUE(d.chkUDQuantiles->isChecked());
  EXPECT_TRUE(d.panExtra->isVisibleTo(&d));
  EXPECT_EQ(d.grdQuantiles->rowCount(), 2);
  EXPECT_EQ(d.grdQuantiles->item(1, 0)->text().toStdString(), "g");
  d.grdQuantiles->setFocus();
  d.grdQuantiles->setCurrentCell(0, 2);
  d.grdQuantiles->item(0, 2)->setText("0.5");  // Q1 empty: an orphan
  d.grdQuantiles->setCurrentCell(0, 3);
  d.grdQuantiles->setCurrentCell(0, 2);
  EXPECT_EQ(d.labStat->toolTip().toStdString(), "An orphan UDQ: will be ignored during simulation");
  EXPECT_NE(d.labStat->styleSheet().indexOf("red"), -1);
  EXPECT_EQ(d.grdQuantiles->item(0, 2)->foreground().color(), QColor(Qt::blue));

  d.grdQuantiles->setCurrentCell(1, 1);
  d.grdQuantiles->item(1, 1)->setText("1");
  QTest::keyClick(d.grdQuantiles, Qt::Key_Tab);  // text here: one to the right
  EXPECT_EQ(d.grdQuantiles->currentRow(), 1);
  EXPECT_EQ(d.grdQuantiles->currentColumn(), 2);
  QTest::keyClick(d.grdQuantiles, Qt::Key_Tab);  // the rest is empty: the next row, wrapping
  EXPECT_EQ(d.grdQuantiles->currentRow(), 0);
  EXPECT_EQ(d.grdQuantiles->currentColumn(), 1);
  QTest::keyClick(d.grdQuantiles, Qt::Key_Backtab);  // the last row at its first empty target
  EXPECT_EQ(d.grdQuantiles->currentRow(), 1);
  EXPECT_EQ(d.grdQuantiles->currentColumn(), 2);

  f.prompt.answers = {TAnswer::No};
  d.RunClick();
  EXPECT_TRUE(engine.seeds.empty());
  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_NE(f.prompt.shown.back().text.find("qunatiles with values not in (0, 1) interval."),
            std::string::npos);
  EXPECT_EQ(d.grdQuantiles->currentRow(), 1);
  EXPECT_EQ(d.grdQuantiles->currentColumn(), 1);
}

TEST_F(SimulationDialogTest, SelectionPageCommandsAndRenamedFormulas) {
  Model({"a", "b", "c"}, {"f", "g"});
  TFrmSimulation& d = Dialog();
  d.show();
  QTest::mouseClick(d.chkSelected, Qt::LeftButton, {}, OnIndicator(d.chkSelected));
  EXPECT_EQ(d.panExtra->currentWidget(), d.tabSelect);
  // The list's pop-up commands carry their shortcuts on the list itself.
  auto command = [&d](const QString& text, const QKeySequence& key) {
    for (QAction* a : d.listSelSamp->actions())
      if (a->text() == text) {
        EXPECT_EQ(a->shortcut(), key);
        a->trigger();
      }
  };
  command("Select None", QKeySequence("Ctrl+U"));
  command("Select All Output Samples", QKeySequence("Ctrl+O"));
  std::vector<bool> checks;
  for (int i = 0; i < d.listSelSamp->count(); ++i)
    checks.push_back(d.listSelSamp->item(i)->checkState() == Qt::Checked);
  EXPECT_EQ(checks, (std::vector<bool>{false, false, false, true, true}));

  d.listSelSamp->item(0)->setCheckState(Qt::Checked);
  TUdf* g = Fetch_UDF(0, "g");
  ASSERT_NE(g, nullptr);
  SetShortString(g->name, "h");
  d.Prepare();
  QStringList texts;
  for (int i = 0; i < d.listSelSamp->count(); ++i) texts << d.listSelSamp->item(i)->text();
  EXPECT_EQ(texts, QStringList({"a", "b", "c", "f", "h"}));
  EXPECT_EQ(d.listSelSamp->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(d.listSelSamp->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(d.listSelSamp->item(4)->checkState(), Qt::Checked);
  EXPECT_EQ(d.listSelDistrib->item(1)->text().toStdString(), "h");
}

TEST_F(SimulationDialogTest, MinimizeHidesTheMainWindowUntilTheDialogIsRestored) {
  Model({"a"}, {"f"});
  TFrmSimulation& d = Dialog();
  main->show();
  d.show();
  bool minimized = false, mainHidden = false, mainBack = false;
  engine.during = [&](TRunRequest&) {
    ASSERT_TRUE(d.butMinimize->isVisible());
    QTest::mouseClick(d.butMinimize, Qt::LeftButton);
    minimized = d.isMinimized();
    mainHidden = !main->isVisible();
    d.showNormal();  // the user brings the dialog back while it runs
    mainBack = main->isVisible();
    QTest::mouseClick(d.butMinimize, Qt::LeftButton);
  };
  d.RunClick();
  EXPECT_TRUE(minimized);
  EXPECT_TRUE(mainHidden);
  EXPECT_TRUE(mainBack);
  // The end of the run restores both.
  EXPECT_FALSE(d.isMinimized());
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(d.butClose->isVisibleTo(&d));
  EXPECT_FALSE(d.butMinimize->isVisibleTo(&d));
}

// Each opening stands where the last one was closed, also when the window
// system moves the hidden window by its title bar's height.
TEST_F(SimulationDialogTest, ReopensWhereItWasClosed) {
  Model({"a"}, {"f"});
  TFrmSimulation& d = Dialog();
  d.show();
  d.move(120, 90);
  QApplication::processEvents();
  const QPoint placed = d.frameGeometry().topLeft();
  for (int opening = 0; opening < 3; ++opening) {
    d.hide();
    d.move(d.pos() + QPoint(0, 20));
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.frameGeometry().topLeft(), placed) << opening;
  }
}

TEST_F(SimulationDialogTest, BeliefNetRunReportsInItsLaunchingWindow) {
  Model({"a", "b"}, {"f"});
  TFrmSimulation& d = Dialog();
  QProgressBar* own = d.progressBar;
  QString caption, message;
  int value = -1, runs = 0, options = 0;
  engine.during = [&](TRunRequest& r) {
    runs = r.runs;
    options = r.options;
    auto* form = qobject_cast<TProgressForm*>(d.progressBar->window());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    caption = form->windowTitle();
    message = form->lblMessage->text();
    r.progress(50, 100);
    value = form->progressBar->value();
    r.message[0] = 0;  // a clean run
  };
  EXPECT_TRUE(d.RunForBeliefNet());
  EXPECT_EQ(caption.toStdString(), "Launching Pellian");
  EXPECT_EQ(message.toStdString(), "Preparing variables for the Bayesian Belief Net...");
  EXPECT_EQ(value, 50);
  EXPECT_EQ(d.progressBar, own);
  EXPECT_FALSE(d.BeliefNetMode);
  EXPECT_TRUE(main->findChildren<TProgressForm*>().isEmpty());
  // The silent run samples the inputs only, in binary, 100 runs; the
  // dialog then holds the user's own choices again.
  EXPECT_EQ(runs, 100);
  EXPECT_EQ(options & (RunWriteInputs | RunWriteOutputs | RunWriteBinary),
            RunWriteInputs | RunWriteBinary);
  EXPECT_EQ(d.edRuns->text().toStdString(), "10");
  EXPECT_FALSE(d.chkBinary->isChecked());
}

// Run steps 3 to 6 on real structures: vines are checked and converted for
// the run, matrices verified and converted, and everything comes back.
class SimulationStructuresTest : public SimulationDialogTest {
 protected:
  // The run's sample file path keeps 255 letters: a long TMPDIR cannot cut it.
  SimulationStructuresTest() { shortFolder_ = true; }
  // The variables as one structure: a chain for a D-vine, a star under the
  // first name otherwise; no current structure afterwards.
  static void Structure(const std::vector<const char*>& names, int type) {
    for (std::size_t k = 1; k < names.size(); ++k)
      ASSERT_TRUE(
          example::Link(type == DepDVine ? names[k - 1] : names[0], names[k], 0.0, CopulaNormal));
    SetCurrentDependenceStructureRoot(Node(names[0]), "");
    ASSERT_EQ(SetDependenceType(nullptr, type), 1);
  }
  // The types of every structure (with a current structure the engine
  // reports that one's only).
  static std::vector<int> Types() {
    void* current = SetCurrentDependenceStructureRoot(nullptr, "");
    TDependenceTypeSet set{};
    GetModelDependenceTypes(&set);
    SetCurrentDependenceStructureRoot(current, "");
    std::vector<int> types;
    for (int t = 0; t <= 4; ++t)
      if ((set.bits[0] >> t) & 1) types.push_back(t);
    return types;
  }
  // What the run saw: the model's structure types and the swap state.
  void RecordDuringRun() {
    engine.during = [this](TRunRequest&) {
      typesDuring = Types();
      swapDuring = wb.StructureSwapState;
    };
  }
  std::vector<int> typesDuring;
  std::optional<TStructureSwap> swapDuring;  // none: the run never started
};

TEST_F(SimulationStructuresTest, VineWithoutHigherLevelsCancelsTheRun) {
  Model({"a", "b", "c"}, {"f"});
  Structure({"a", "b", "c"}, DepDVine);
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(Node("b"), 1, 0.4));
  TFrmSimulation& d = Dialog();
  SetCurrentDependenceStructureRoot(Node("a"), "");
  d.RunClick();
  EXPECT_TRUE(engine.seeds.empty());
  EXPECT_EQ(f.prompt.Texts(),
            (std::vector<std::string>{"One or more vines in the model is not transcended. "
                                      "\n\rSimulation is canceled"}));
  EXPECT_EQ(f.prompt.shown.back().kind, TMessageKind::Warning);
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node("a"));
}

// A D-vine is sampled as a D-vine: the run sees the user's
// structure, whatever the copula (the conversion to a canonical vine keeps
// the pairs of the normal copula only).
TEST_F(SimulationStructuresTest, DVineRunsAsADVine) {
  Model({"a", "b", "c"}, {"f"});
  Structure({"a", "b", "c"}, DepDVine);
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(Node("b"), 1, 0.4));
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 2, 0.3));
  ASSERT_EQ(SetBivariateType(nullptr, CopulaClayton), 1);
  TFrmSimulation& d = Dialog();
  SetCurrentDependenceStructureRoot(Node("a"), "");
  RecordDuringRun();
  engine.real = true;
  Leave(d.edRuns, "2");
  d.RunClick();
  EXPECT_EQ(d.labStat->toolTip().toStdString().rfind("Simulation FINISHED!", 0), 0u)
      << d.labStat->toolTip().toStdString();
  EXPECT_TRUE(f.prompt.shown.empty());
  EXPECT_EQ(typesDuring, std::vector<int>{DepDVine});
  EXPECT_EQ(swapDuring, TStructureSwap::None);
  EXPECT_EQ(Types(), std::vector<int>{DepDVine});
  EXPECT_EQ(wb.StructureSwapState, TStructureSwap::None);
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node("a"));
  EXPECT_NEAR(Vine_GetCorrValue(Node("a"), 1), 0.6, 1e-6);
  EXPECT_NEAR(Vine_GetCorrValue(Node("b"), 1), 0.4, 1e-6);
  EXPECT_NEAR(Vine_GetCorrValue(Node("a"), 2), 0.3, 1e-6);
}

// With the old diagonal band mode on (step 5) the D-vine runs as a canonical
// vine and comes back; with another copula than the normal one the user is
// told first which pairs that conversion does not keep, and may cancel.
TEST_F(SimulationStructuresTest, DVineInTheOldBandModeRunsAsACanonicalVineAfterAWarning) {
  Model({"a", "b", "c"}, {"f"});
  Structure({"a", "b", "c"}, DepDVine);
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(Node("b"), 1, 0.4));
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 2, 0.3));
  SetCurrentDependenceStructureRoot(nullptr, "");
  TFrmSimulation& d = Dialog();
  (void)d;
  struct : IRunPreparationWindow {
  } window;
  SetOldDiagonalBandMode(true);
  // The normal copula: exact, no warning.
  TRunStructures run;
  SetCurrentDependenceStructureRoot(Node("a"), "");
  ASSERT_EQ(SetBivariateType(nullptr, CopulaNormal), 1);
  SetCurrentDependenceStructureRoot(nullptr, "");
  ASSERT_TRUE(PrepareRunStructures(wb, window, nullptr, run));
  EXPECT_EQ(f.prompt.Texts(), std::vector<std::string>{});
  EXPECT_EQ(Types(), std::vector<int>{DepCanonicalVine});
  EXPECT_EQ(wb.StructureSwapState, TStructureSwap::DVine);
  RestoreRunStructures(wb, nullptr, -1, run);
  EXPECT_EQ(Types(), std::vector<int>{DepDVine});
  // Clayton: the pairs but the first are named; No cancels.
  SetCurrentDependenceStructureRoot(Node("a"), "");
  ASSERT_EQ(SetBivariateType(nullptr, CopulaClayton), 1);
  SetCurrentDependenceStructureRoot(nullptr, "");
  f.prompt.answers = {TAnswer::No};
  EXPECT_FALSE(PrepareRunStructures(wb, window, nullptr, run));
  ASSERT_EQ(f.prompt.shown.size(), 1u);
  const std::string box = f.prompt.shown[0].text;
  EXPECT_NE(box.find("b–c; a–c | b"), std::string::npos) << box;
  EXPECT_EQ(box.find("a–b"), std::string::npos) << box;
  EXPECT_NE(box.find("Clayton"), std::string::npos) << box;
  EXPECT_EQ(Types(), std::vector<int>{DepDVine});
  f.prompt.answers = {TAnswer::Yes};
  ASSERT_TRUE(PrepareRunStructures(wb, window, nullptr, run));
  EXPECT_EQ(Types(), std::vector<int>{DepCanonicalVine});
  RestoreRunStructures(wb, nullptr, -1, run);
  EXPECT_EQ(Types(), std::vector<int>{DepDVine});
  SetCurrentDependenceStructureRoot(Node("a"), "");
  EXPECT_NEAR(Vine_GetCorrValue(Node("a"), 2), 0.3, 1e-6);
  EXPECT_NEAR(Vine_GetCorrValue(Node("b"), 1), 0.4, 1e-6);
  SetOldDiagonalBandMode(false);
}

TEST_F(SimulationStructuresTest, CanonicalVineRunsAsItIs) {
  Model({"a", "b", "c"}, {"f"});
  Structure({"a", "b", "c"}, DepCanonicalVine);
  ASSERT_TRUE(Vine_SetCorrValue(Node("b"), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(Node("c"), 1, -0.5));
  ASSERT_TRUE(Vine_SetCorrValue(Node("c"), 2, 0.2));
  SetCurrentDependenceStructureRoot(nullptr, "");
  TFrmSimulation& d = Dialog();
  RecordDuringRun();
  d.RunClick();
  EXPECT_EQ(typesDuring, std::vector<int>{DepCanonicalVine});
  EXPECT_EQ(swapDuring, TStructureSwap::None);
  EXPECT_EQ(Types(), std::vector<int>{DepCanonicalVine});
  EXPECT_TRUE(f.prompt.shown.empty());
}

TEST_F(SimulationStructuresTest, MatrixIsVerifiedConvertedForTheRunAndRestored) {
  Model({"x", "y", "z"}, {"f"});
  Structure({"x", "y", "z"}, DepCorrelationMatrix);
  ASSERT_TRUE(CMatrix_Initialize());
  // Not positive definite: refused before any sampling.
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("y"), 0.9));
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("z"), 0.9));
  ASSERT_TRUE(CMatrix_SetCell(Node("y"), Node("z"), -0.9));
  TFrmSimulation& d = Dialog();
  SetCurrentDependenceStructureRoot(Node("x"), "");
  RecordDuringRun();
  d.RunClick();
  EXPECT_TRUE(engine.seeds.empty());
  ASSERT_EQ(f.prompt.shown.size(), 1u);
  const std::string box = f.prompt.shown[0].text;
  const std::string head = "Failure with one or more of the correlation matrices in the model. ";
  EXPECT_EQ(box.rfind(head, 0), 0u) << box;
  EXPECT_TRUE(box.ends_with(" Simulation is canceled")) << box;
  EXPECT_GT(box.size(), head.size() + std::string(" Simulation is canceled").size()) << box;
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), Node("x"));
  EXPECT_EQ(Types(), std::vector<int>{DepCorrelationMatrix});

  // A valid matrix runs as a canonical vine and comes back cell for cell,
  // whether it is the current structure or not.
  ASSERT_TRUE(CMatrix_SetCell(Node("y"), Node("z"), 0.7));
  engine.real = true;
  for (void* current : {Node("x"), static_cast<void*>(nullptr)}) {
    SCOPED_TRACE(current ? "current" : "none current");
    SetCurrentDependenceStructureRoot(current, "");
    typesDuring.clear();
    d.RunClick();
    EXPECT_EQ(typesDuring, std::vector<int>{DepCanonicalVine});
    EXPECT_EQ(swapDuring, TStructureSwap::Matrix);
    EXPECT_EQ(Types(), std::vector<int>{DepCorrelationMatrix});
    EXPECT_EQ(wb.StructureSwapState, TStructureSwap::None);
    EXPECT_EQ(GetCurrentDependenceStructureRoot(), current);
    SetCurrentDependenceStructureRoot(Node("x"), "");
    EXPECT_NEAR(CMatrix_GetCell(Node("x"), Node("y")), 0.9, 1e-6);
    EXPECT_NEAR(CMatrix_GetCell(Node("y"), Node("z")), 0.7, 1e-6);
  }
  EXPECT_EQ(engine.seeds.size(), 2u);
}

// A matrix the user made from a D-vine: the conversion command keeps the
// D-vine for a swap back, and the runs, finished or refused, must give back
// the matrix, not that D-vine or a mix of both.
TEST_F(SimulationStructuresTest, MatrixConvertedFromADVineComesBackAfterEachRun) {
  Model({"a", "b", "c"}, {"f"});
  Structure({"a", "b", "c"}, DepDVine);
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(Node("b"), 1, 0.4));
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 2, 0.3));
  ASSERT_EQ(SetBivariateType(nullptr, CopulaGumbel), 1);
  ASSERT_EQ(Vine_MorvikToCMatrix(nullptr, 1, false), 1);
  wb.StructureSwapState = TStructureSwap::DVine;
  ASSERT_EQ(Types(), std::vector<int>{DepCorrelationMatrix});
  const double ab = CMatrix_GetCell(Node("a"), Node("b"));
  const double bc = CMatrix_GetCell(Node("b"), Node("c"));
  const double ac = CMatrix_GetCell(Node("a"), Node("c"));
  TFrmSimulation& d = Dialog();
  engine.real = true;
  Leave(d.edRuns, "2");
  auto same = [&] {
    EXPECT_EQ(Types(), std::vector<int>{DepCorrelationMatrix});
    SetCurrentDependenceStructureRoot(Node("a"), "");
    EXPECT_NEAR(CMatrix_GetCell(Node("a"), Node("b")), ab, 1e-6);
    EXPECT_NEAR(CMatrix_GetCell(Node("b"), Node("c")), bc, 1e-6);
    EXPECT_NEAR(CMatrix_GetCell(Node("a"), Node("c")), ac, 1e-6);
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    SetCurrentDependenceStructureRoot(Node("a"), "");
    d.RunClick();
    EXPECT_EQ(d.labStat->toolTip().toStdString().rfind("Simulation FINISHED!", 0), 0u)
        << d.labStat->toolTip().toStdString();
    same();
  }
  // Refused before the run: a cell left blank.
  ASSERT_TRUE(CMatrix_SetCell(Node("a"), Node("c"), CorrNotSet));
  d.RunClick();
  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_NE(f.prompt.shown.back().text.find("empty or invalid data cells"), std::string::npos);
  EXPECT_EQ(Types(), std::vector<int>{DepCorrelationMatrix});
  SetCurrentDependenceStructureRoot(Node("a"), "");
  EXPECT_NEAR(CMatrix_GetCell(Node("a"), Node("b")), ab, 1e-6);
}

// A matrix whose cells its copula cannot reach is named before the run with
// the cells and the copula, and the normal copula, which reaches them, is
// offered: No cancels, Yes runs it with the normal copula; the user's copula
// stays in the model.
TEST_F(SimulationStructuresTest, MatrixItsCopulaCannotReachIsNamedAndTheNormalCopulaOffered) {
  Model({"x", "y", "z"}, {"f"});
  Structure({"x", "y", "z"}, DepCorrelationMatrix);
  ASSERT_TRUE(CMatrix_Initialize());
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("y"), 0.9));
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("z"), 0.9));
  ASSERT_TRUE(CMatrix_SetCell(Node("y"), Node("z"), 0.65));
  ASSERT_EQ(SetBivariateType(nullptr, CopulaClayton), 1);
  SetCurrentDependenceStructureRoot(nullptr, "");
  TFrmSimulation& d = Dialog();
  int copulaDuring = -1;
  engine.during = [&](TRunRequest&) { copulaDuring = GetBivariateType(Node("x")); };
  engine.real = true;
  f.prompt.answers = {TAnswer::No};
  d.RunClick();
  EXPECT_TRUE(engine.seeds.empty());
  ASSERT_EQ(f.prompt.shown.size(), 1u);
  const std::string box = f.prompt.shown[0].text;
  EXPECT_NE(box.find("(y, z)"), std::string::npos) << box;
  EXPECT_NE(box.find("Clayton - Lower Negative Clayton copula"), std::string::npos) << box;
  EXPECT_NE(box.find("normal copula"), std::string::npos) << box;
  EXPECT_EQ(Types(), std::vector<int>{DepCorrelationMatrix});
  f.prompt.answers = {TAnswer::Yes};
  d.RunClick();
  EXPECT_EQ(copulaDuring, CopulaNormal);
  const std::string status = d.labStat->toolTip().toStdString();
  EXPECT_EQ(status.rfind("Simulation FINISHED!", 0), 0u) << status;
  // The end of the run names the matrix by the name the dependence panel
  // shows, whole, in a box of its own.
  char shown[256] = {};
  Get_TSMObjectName(ObjRootDependenceNode, Node("x"), shown);
  ASSERT_FALSE(f.prompt.shown.empty());
  EXPECT_EQ(f.prompt.shown.back().text, "Sampled with the normal copula instead of their own: `" +
                                            std::string(shown) +
                                            "` (Clayton - Lower Negative Clayton copula).");
  EXPECT_EQ(Types(), std::vector<int>{DepCorrelationMatrix});
  EXPECT_EQ(GetBivariateType(Node("x")), CopulaClayton);
  SetCurrentDependenceStructureRoot(Node("x"), "");
  EXPECT_NEAR(CMatrix_GetCell(Node("y"), Node("z")), 0.65, 1e-6);
}

// Beside a refused Clayton matrix, a Gumbel matrix whose cells its copula
// reaches keeps its copula in the run, and the end of the run names only
// the matrix that changed copula.
TEST_F(SimulationStructuresTest, OnlyTheMatricesThatChangedCopulaAreNamedAtTheEnd) {
  Model({"p1", "p2", "p3", "q1", "q2", "q3"}, {"f"});
  const struct {
    std::vector<const char*> names;
    int copula;
    double cells[3];
  } matrices[] = {{{"p1", "p2", "p3"}, CopulaClayton, {0.9, 0.9, 0.65}},
                  {{"q1", "q2", "q3"}, CopulaGumbel, {0.5, 0.3, 0.2}}};
  for (const auto& m : matrices) {
    Structure(m.names, DepCorrelationMatrix);
    ASSERT_TRUE(CMatrix_Initialize());
    ASSERT_TRUE(CMatrix_SetCell(Node(m.names[0]), Node(m.names[1]), m.cells[0]));
    ASSERT_TRUE(CMatrix_SetCell(Node(m.names[0]), Node(m.names[2]), m.cells[1]));
    ASSERT_TRUE(CMatrix_SetCell(Node(m.names[1]), Node(m.names[2]), m.cells[2]));
    for (const char* name : m.names) ASSERT_EQ(SetBivariateType(Node(name), m.copula), 1);
  }
  SetCurrentDependenceStructureRoot(nullptr, "");
  TFrmSimulation& d = Dialog();
  int p = -1, q = -1;
  engine.during = [&](TRunRequest&) {
    p = GetBivariateType(Node("p2"));
    q = GetBivariateType(Node("q2"));
  };
  engine.real = true;
  f.prompt.answers = {TAnswer::Yes};
  d.RunClick();
  EXPECT_EQ(p, CopulaNormal);
  EXPECT_EQ(q, CopulaGumbel);
  ASSERT_EQ(f.prompt.shown.size(), 2u);
  EXPECT_NE(f.prompt.shown[0].text.find("(p2, p3)"), std::string::npos) << f.prompt.shown[0].text;
  EXPECT_EQ(f.prompt.shown[0].text.find("q1"), std::string::npos) << f.prompt.shown[0].text;
  char shown[256] = {};
  Get_TSMObjectName(ObjRootDependenceNode, Node("p1"), shown);
  EXPECT_EQ(f.prompt.shown[1].text, "Sampled with the normal copula instead of their own: `" +
                                        std::string(shown) +
                                        "` (Clayton - Lower Negative Clayton copula).");
  EXPECT_EQ(GetBivariateType(Node("p2")), CopulaClayton);
  EXPECT_EQ(GetBivariateType(Node("q2")), CopulaGumbel);
}

// A 20-member Gumbel matrix needs a long solve before the run: Run shows its
// progress with Stop, the window answers meanwhile, and Stop (a click, or Esc
// to the focused widget) ends it with the model as it was and the run not
// started.
TEST_F(SimulationStructuresTest, CopulaSolveShowsProgressAndStopLeavesTheModelAsItWas) {
  const int n = 20;
  std::vector<std::string> names;
  for (int k = 1; k <= n; ++k) names.push_back("m" + std::to_string(k));
  Model(names, {"f"}, true);
  std::vector<const char*> members;
  for (const std::string& name : names) members.push_back(name.c_str());
  Structure(members, DepCorrelationMatrix);
  SetCurrentDependenceStructureRoot(Node("m1"), "");
  ASSERT_TRUE(CMatrix_Initialize());
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      ASSERT_TRUE(CMatrix_SetCell(Node(members[a]), Node(members[b]), 0.3));
  ASSERT_EQ(SetBivariateType(nullptr, CopulaGumbel), 1);
  SetCurrentDependenceStructureRoot(nullptr, "");
  auto cells = [&] {
    SetCurrentDependenceStructureRoot(Node("m1"), "");
    std::vector<double> out;
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b)
        out.push_back(CMatrix_GetCell(Node(members[a]), Node(members[b])));
    SetCurrentDependenceStructureRoot(nullptr, "");
    return out;
  };
  const std::vector<double> before = cells();
  for (int how = 0; how < 2; ++how) {
    SCOPED_TRACE(how == 0 ? "Stop clicked" : "Esc");
    TFrmSimulation& d = Dialog();
    d.show();
    RecordDuringRun();
    // A timer of the window's thread: it must keep firing during the solve.
    int ticks = 0, ticksWhileSolving = 0;
    bool stopped = false;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      ++ticks;
      if (stopped || !d.progressBar->isVisible() || !d.butStop->isVisible()) return;
      EXPECT_FALSE(d.butRun->isVisible());
      // The status reads whole beside the bar; the caption says it solves.
      EXPECT_EQ(d.labStat->text().toStdString(), d.labStat->toolTip().toStdString());
      EXPECT_EQ(d.windowTitle().toStdString(), "Solving copulas...");
      if (++ticksWhileSolving < 3) return;
      stopped = true;
      if (how == 0) {
        QTest::mouseClick(d.butStop, Qt::LeftButton);
      } else {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && d.isAncestorOf(focus) ? focus : &d, Qt::Key_Escape);
      }
    });
    ticker.start();
    QTest::mouseClick(d.butRun, Qt::LeftButton);
    ticker.stop();
    EXPECT_TRUE(stopped);
    EXPECT_GE(ticksWhileSolving, 3);
    EXPECT_TRUE(engine.seeds.empty());
    EXPECT_FALSE(swapDuring.has_value());
    const std::string status = d.labStat->toolTip().toStdString();
    EXPECT_NE(status.find("the run was not started"), std::string::npos) << status;
    EXPECT_EQ(d.labStat->text().toStdString(), status);
    EXPECT_TRUE(f.prompt.shown.empty());
    EXPECT_TRUE(d.butRun->isVisible());
    EXPECT_FALSE(d.butStop->isVisible());
    EXPECT_FALSE(d.progressBar->isVisible());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Types(), std::vector<int>{DepCorrelationMatrix});
    EXPECT_EQ(GetBivariateType(Node("m1")), CopulaGumbel);
    EXPECT_EQ(GetCurrentDependenceStructureRoot(), nullptr);
    EXPECT_EQ(wb.StructureSwapState, TStructureSwap::None);
    EXPECT_EQ(cells(), before);
  }
}

// Frank tree values past the copula's reach (as a file may hold them) are
// refused by the dialog's run, naming the arc; the files of the run before
// stay as they were.
TEST_F(SimulationStructuresTest, FrankValuesPastItsReachAreRefusedNamingTheArc) {
  Model({"t1", "t2", "t3"}, {"f"});
  ASSERT_TRUE(example::Link("t1", "t2", 0.5, CopulaFrank));
  ASSERT_TRUE(example::Link("t1", "t3", -0.5, CopulaFrank));
  SetCurrentDependenceStructureRoot(nullptr, "");
  TFrmSimulation& d = Dialog();
  engine.real = true;
  Leave(d.edRuns, "2");
  d.RunClick();
  ASSERT_EQ(d.labStat->toolTip().toStdString().rfind("Simulation FINISHED!", 0), 0u)
      << d.labStat->toolTip().toStdString();
  const std::string before = ReadText(Path("m.sam"));
  ASSERT_TRUE(Set_node_correlation_with_parent(Node("t2"), 0.988f));
  ASSERT_TRUE(Set_node_correlation_with_parent(Node("t3"), -0.995f));
  d.RunClick();
  const std::string status = d.labStat->toolTip().toStdString();
  EXPECT_EQ(status.rfind("Failure in the simulation process: ", 0), 0u) << status;
  EXPECT_NE(status.find("t1–t2"), std::string::npos) << status;
  EXPECT_NE(status.find("past the reach of the Frank copula"), std::string::npos) << status;
  EXPECT_EQ(ReadText(Path("m.sam")), before);
}

// The dialog finds the probability file where the run does, in any letter
// case: runs and seed are free to set.
TEST_F(SimulationDialogTest, AProbabilityFileInCapitalsFreesRunsAndSeed) {
  std::string sam = "1\ns1\n0\n3    ;* Number of samples per variable\n1\n2\n3\n";
  WriteText(Path("src.sam"), sam);
  TExtendedRandomVariable rv = Normal("s1");
  rv.distribution.distType = DistSampleFile;
  SetShortString(rv.distribution.u.sample.sampleFile, 126, "src.sam");
  rv.samplePosition = 1;
  ASSERT_GT(Create_TSMObject(ObjRandomVariable, &rv), 0);
  Model({}, {});
  for (bool capitals : {false, true}) {
    std::filesystem::remove(Path("src.PRB"));
    if (capitals) WriteText(Path("src.PRB"), "0.5\n0.25\n0.25\n");
    TFrmSimulation& d = Dialog();
    EXPECT_EQ(d.edRuns->isEnabled(), capitals);
    EXPECT_EQ(d.edSeed->isEnabled(), capitals);
  }
}

// A D-vine pair without a value (as a deleted middle member leaves) is
// sampled as independent, and the status line says which.
TEST_F(SimulationStructuresTest, PairsWithoutAValueAreNamedInTheStatusLine) {
  Model({"a", "b", "c"}, {"f"});
  Structure({"a", "b", "c"}, DepDVine);
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(Node("b"), 1, 0.4));
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 2, CorrNotSet));
  SetCurrentDependenceStructureRoot(nullptr, "");
  TFrmSimulation& d = Dialog();
  engine.real = true;
  Leave(d.edRuns, "2");
  d.RunClick();
  const std::string status = d.labStat->toolTip().toStdString();
  EXPECT_EQ(status.rfind("Warning: ", 0), 0u) << status;
  EXPECT_NE(status.find("No value set, sampled as independent: a–c | b"), std::string::npos)
      << status;
}

TEST_F(SimulationStructuresTest, DVineAndMatrixTogetherBothComeBack) {
  Model({"a", "b", "c", "x", "y", "z"}, {"f"});
  Structure({"a", "b", "c"}, DepDVine);
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(Node("b"), 1, 0.4));
  ASSERT_TRUE(Vine_SetCorrValue(Node("a"), 2, 0.3));
  SetCurrentDependenceStructureRoot(nullptr, "");
  Structure({"x", "y", "z"}, DepCorrelationMatrix);
  ASSERT_TRUE(CMatrix_Initialize());
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("y"), 0.5));
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("z"), 0.25));
  ASSERT_TRUE(CMatrix_SetCell(Node("y"), Node("z"), 0.125));
  TFrmSimulation& d = Dialog();
  // A refused matrix after the D-vine was transformed: both as they were.
  ASSERT_TRUE(CMatrix_SetCell(Node("y"), Node("z"), -0.9));
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("y"), 0.9));
  SetCurrentDependenceStructureRoot(nullptr, "");
  d.RunClick();
  EXPECT_TRUE(engine.seeds.empty());
  EXPECT_EQ(f.prompt.shown.size(), 1u);
  EXPECT_EQ(Types(), (std::vector<int>{DepCorrelationMatrix, DepDVine}));
  SetCurrentDependenceStructureRoot(Node("a"), "");
  EXPECT_NEAR(Vine_GetCorrValue(Node("a"), 2), 0.3, 1e-6);
  SetCurrentDependenceStructureRoot(Node("x"), "");
  ASSERT_TRUE(CMatrix_SetCell(Node("y"), Node("z"), 0.125));
  ASSERT_TRUE(CMatrix_SetCell(Node("x"), Node("y"), 0.5));

  engine.real = true;
  for (void* current : {static_cast<void*>(nullptr), Node("a"), Node("x")}) {
    SCOPED_TRACE(current ? "current" : "none current");
    SetCurrentDependenceStructureRoot(current, "");
    RecordDuringRun();
    d.RunClick();
    EXPECT_EQ(d.labStat->toolTip().toStdString().rfind("Simulation FINISHED!", 0), 0u)
        << d.labStat->toolTip().toStdString();
    EXPECT_EQ(GetCurrentDependenceStructureRoot(), current);
    EXPECT_EQ(Types(), (std::vector<int>{DepCorrelationMatrix, DepDVine}));
    SetCurrentDependenceStructureRoot(Node("a"), "");
    EXPECT_NEAR(Vine_GetCorrValue(Node("b"), 1), 0.4, 1e-6);
    EXPECT_NEAR(Vine_GetCorrValue(Node("a"), 2), 0.3, 1e-6);
    SetCurrentDependenceStructureRoot(Node("x"), "");
    EXPECT_NEAR(CMatrix_GetCell(Node("x"), Node("z")), 0.25, 1e-6);
    EXPECT_NEAR(CMatrix_GetCell(Node("y"), Node("z")), 0.125, 1e-6);
  }
}

}  // namespace
}  // namespace tesmira::wb::test
