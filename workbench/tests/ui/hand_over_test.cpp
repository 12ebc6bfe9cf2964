// The belief-net hand-over with a stand-in program: it gets the main
// window's rectangle and the two files, the workbench hides its windows and
// keeps handling events while the program is up, and shows them again after.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fake_starter.h"
#include "ini_file.h"
#include "launch_commands.h"
#include "launchers.h"
#include "link_manager.h"
#include "run_commands.h"
#include "simulation_dialog.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

class HandOverTest : public WindowTest {
 protected:
  // The run's sample file path keeps 255 letters: a long TMPDIR cannot cut it.
  HandOverTest() { shortFolder_ = true; }
  void SetUp() override {
    WindowTest::SetUp();
    std::filesystem::create_directories(dir_ / "prog" / "Pellian");
    std::filesystem::create_directories(dir_ / "models");
    std::filesystem::copy_file(TESMIRA_PELLIAN_STUB, dir_ / "prog" / "Pellian" / "Pellian");
    ::setenv("TESMIRA_STUB_MS", "1200", 1);
  }
  void TearDown() override {
    ::unsetenv("TESMIRA_STUB_MS");
    ::unsetenv("TESMIRA_STUB_WINDOW");
    WindowTest::TearDown();
  }
  std::vector<std::string> StubArguments() {
    std::ifstream in(Path("prog/Pellian/Pellian.args"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

// The desktop's opener tells of a missing viewer by its exit code only: a
// help document it cannot show brings the "file was not found" message.
TEST_F(HandOverTest, HelpWithoutAViewerSaysSo) {
  std::filesystem::create_directories(dir_ / "bin");
  const std::string opener = Path("bin/xdg-open");
  const std::string help = Path("prog/TesmiraHelp.html");
  std::ofstream(help) << "<html></html>";
  const char* saved = std::getenv("PATH");
  const std::string path = saved ? saved : "";
  ::setenv("PATH", (Path("bin") + ":" + path).c_str(), 1);
  struct Case {
    int exitCode;
    bool opened;
  };
  for (const Case c : {Case{3, false}, Case{0, true}}) {
    {
      std::ofstream script(opener);
      script << "#!/bin/sh\nexit " << c.exitCode << "\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    TQtProgramStarter starter;
    FakePrompt prompt;
    EXPECT_EQ(LoadHelpDocument(prompt, starter, Path("prog") + "/", "TesmiraHelp.html#context10"),
              c.opened)
        << c.exitCode;
    if (c.opened) {
      EXPECT_TRUE(prompt.shown.empty());
    } else {
      ASSERT_EQ(prompt.shown.size(), 1u);
      EXPECT_EQ(prompt.shown[0].text,
                "TesmiraHelp.html file was not found or no application is installed to open it");
    }
  }
  ::setenv("PATH", path.c_str(), 1);
}

TEST_F(HandOverTest, TheProgramGetsTheRectangleWhileTheWorkbenchHidesAndStaysAlive) {
  ::setenv("TESMIRA_STUB_WINDOW", "100,100,700,420", 1);  // found where windows can be
  WriteModel("models/m.tsm", {"a", "b"});
  // Started from the test's folder on a relative name, as from a shell.
  const QString shell = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(Path("")));
  auto& w = Open({"models/m.tsm"});
  QDir::setCurrent(shell);
  w.setGeometry(120, 90, 700, 500);
  w.show();
  QApplication::processEvents();
  auto* run = w.findChild<TRunCommands*>();
  w.ProgramFolder = Path("prog/");
  const QRect frame = w.frameGeometry();

  int ticks = 0, hiddenTicks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    if (!w.isVisible()) ++hiddenTicks;
  });
  timer.start(50);
  run->TestWidgets().mitNewBbn->trigger();
  timer.stop();

  EXPECT_TRUE(f.prompt.Texts().empty()) << f.prompt.Texts().front();
  const std::vector<std::string> args = StubArguments();
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[0], Path("models/m.RVINFO"));
  EXPECT_EQ(args[1], Path("models/m.TPS"));
  EXPECT_EQ(args[2], std::to_string(frame.left()));
  EXPECT_EQ(args[3], std::to_string(frame.top()));
  EXPECT_EQ(args[4], std::to_string(frame.width()));
  EXPECT_EQ(args[5], std::to_string(frame.height()));
  EXPECT_TRUE(std::filesystem::exists(Path("models/m.TPS")));
  // The event loop ran while the program was up (not frozen), with the
  // windows hidden; they are back afterwards.
  EXPECT_GE(hiddenTicks, 10);
  EXPECT_TRUE(w.isVisible());
}

TEST_F(HandOverTest, AMissingProgramIsReportedAndTheWindowStays) {
  std::filesystem::remove(dir_ / "prog" / "Pellian" / "Pellian");
  const std::string model = WriteModel("models/m.tsm", {"a", "b"});
  auto& w = Open({QString::fromStdString(model)});
  w.show();
  auto* run = w.findChild<TRunCommands*>();
  w.ProgramFolder = Path("prog/");
  run->TestWidgets().mitNewBbn->trigger();
  EXPECT_EQ(f.prompt.Texts(),
            std::vector<std::string>({"Unable to initialise Bayesian Belief Net module."}));
  EXPECT_TRUE(w.isVisible());
}

// After a hand-over the dialog is the user's again: its fields are free,
// the next run writes the sample files the user chose, and the settings keep
// the user's choices, not the hand-over's. The link manager goes with the
// workbench while the other program has the model.
TEST_F(HandOverTest, ARunAfterAHandOverIsAnOrdinaryRun) {
  ::setenv("TESMIRA_STUB_MS", "600", 1);
  ::setenv("TESMIRA_STUB_WINDOW", "100,100,700,420", 1);  // found where windows can be
  const std::string model = WriteModel("models/m.tsm", {"a", "b"}, {{"f", "a+b"}});
  auto& w = Open({QString::fromStdString(model)});
  w.show();
  QApplication::processEvents();
  auto* run = w.findChild<TRunCommands*>();
  w.ProgramFolder = Path("prog/");
  auto owned = std::make_unique<TFrmLink>(w.PanelRoles(), settings);
  TFrmLink& link = *owned;
  w.ManageLinksClick();
  ASSERT_TRUE(link.isVisible());

  int linkShownTicks = 0, hiddenTicks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (w.isVisible()) return;
    ++hiddenTicks;
    if (link.isVisible()) ++linkShownTicks;
  });
  timer.start(50);
  run->TestWidgets().mitNewBbn->trigger();
  timer.stop();
  ASSERT_TRUE(f.prompt.Texts().empty()) << f.prompt.Texts().front();
  EXPECT_GE(hiddenTicks, 3);
  EXPECT_EQ(linkShownTicks, 0);
  EXPECT_TRUE(link.isVisible());
  EXPECT_TRUE(w.isVisible());

  for (const char* name : {"models/m.sam", "models/m.sae"}) std::filesystem::remove(Path(name));
  bool free = false, userChoices = false;
  run->ExecSimulation = [&](TFrmSimulation& d) {
    d.show();
    free = !d.edRuns->isReadOnly() && d.edRuns->isEnabled() && d.chkInput->isEnabled() &&
           d.chkOutput->isEnabled();
    userChoices =
        d.chkOutput->isChecked() && !d.chkBinary->isChecked() && d.edRuns->text() != "100";
    QTest::mouseClick(d.butRun, Qt::LeftButton);
    d.hide();
    return 1;
  };
  run->TestWidgets().mitSimulate->trigger();
  EXPECT_TRUE(free);
  EXPECT_TRUE(userChoices);
  EXPECT_TRUE(std::filesystem::exists(Path("models/m.sam")));
  EXPECT_TRUE(std::filesystem::exists(Path("models/m.sae")));

  owned.reset();
  win.reset();
  common::TIniFile ini(settings.toStdString());
  EXPECT_TRUE(ini.ReadBool("Simulation", "output", false));
  EXPECT_FALSE(ini.ReadBool("Simulation", "binary", true));
}

// Where the program's window can be found (an X11 display; the tests run
// offscreen unless QT_QPA_PLATFORM=xcb): the workbench waits for the window,
// takes over its last place when it closes, and a program that ends at once
// is reported, not counted as started.
TEST_F(HandOverTest, UnderX11TheMainWindowTakesOverTheProgramsPlace) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X11 display";
  const std::string model = WriteModel("models/m.tsm", {"a", "b"});
  auto& w = Open({QString::fromStdString(model)});
  w.setGeometry(40, 60, 640, 480);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* run = w.findChild<TRunCommands*>();
  w.ProgramFolder = Path("prog/");

  ::setenv("TESMIRA_STUB_MS", "0", 1);
  run->TestWidgets().mitNewBbn->trigger();
  EXPECT_EQ(f.prompt.Texts(),
            std::vector<std::string>({"Unable to initialise Bayesian Belief Net module."}));
  EXPECT_TRUE(w.isVisible());

  f.prompt.shown.clear();
  ::setenv("TESMIRA_STUB_MS", "2500", 1);
  ::setenv("TESMIRA_STUB_WINDOW", "300,200,700,420", 1);
  run->TestWidgets().mitNewBbn->trigger();
  ::unsetenv("TESMIRA_STUB_WINDOW");
  EXPECT_TRUE(f.prompt.Texts().empty()) << f.prompt.Texts().front();
  QTest::qWait(300);  // the window manager places the shown window
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.geometry().size(), QSize(700, 420));
  EXPECT_LE((w.geometry().topLeft() - QPoint(300, 200)).manhattanLength(), 4)
      << w.geometry().x() << "," << w.geometry().y();
}

// The simulation dialog's Prob. Inversion without a script host: the script
// is not handed to the desktop (an editor would open it), and the user is
// told the program was not found.
TEST_F(HandOverTest, ProbInversionWithoutAScriptHostSaysSo) {
  const std::string model = WriteModel("models/m.tsm", {"a", "b"}, {{"f", "a+b"}});
  WriteText(Path("prog/probinv_transient.vbs"), "x");
  auto& w = Open({QString::fromStdString(model)});
  w.show();
  auto* run = w.findChild<TRunCommands*>();
  w.ProgramFolder = Path("prog/");
  auto* starter = new FakeStarter;  // no "wscript" anywhere
  run->Starter.reset(starter);
  bool offered = false;
  run->ExecSimulation = [&](TFrmSimulation& d) {
    d.show();
    QTest::mouseClick(d.butRun, Qt::LeftButton);
    offered = d.butProbInversion->isEnabled();
    QTest::mouseClick(d.butProbInversion, Qt::LeftButton);
    d.hide();
    return 1;
  };
  run->TestWidgets().mitSimulate->trigger();
  ASSERT_TRUE(offered);
  EXPECT_TRUE(starter->opened.empty());
  EXPECT_TRUE(starter->started.empty());
  ASSERT_FALSE(f.prompt.Texts().empty());
  EXPECT_EQ(f.prompt.Texts().back(),
            "Probabilistic Inversion program was not found. Please move probinv_transient.vbs "
            "and ProbabilisticInversion.xls to\r\n" +
                Path("prog/") + " folder\r\n");
}

// Run > Tesplore and Run > Tesvane start the real programs of the program
// folder with the model's sample file, whatever the case of its extension.
TEST_F(HandOverTest, TheRunMenuStartsTheSiblingsOfTheProgramFolder) {
  for (const char* program : {"tesplore", "tesvane"})
    std::filesystem::copy_file(TESMIRA_PELLIAN_STUB, dir_ / "prog" / program);
  ::setenv("TESMIRA_STUB_MS", "0", 1);
  const std::string model = WriteModel("models/m.tsm", {"a", "b"});
  WriteText(Path("models/m.SAM"), "1\na\n0\n1\n1\n");
  WriteText(Path("models/m.sae"), "a\n1\n");
  auto& w = Open({QString::fromStdString(model)});
  w.show();
  QApplication::processEvents();
  auto& e = *w.LaunchCommands();
  w.ProgramFolder = Path("prog/");
  e.TestWidgets().mitTesplore->trigger();
  e.TestWidgets().mitTesvane->trigger();
  auto argumentsOf = [&](const std::string& program) {
    const std::string file = Path("prog/" + program + ".args");
    for (int i = 0; i < 100 && !std::filesystem::exists(file); ++i) QTest::qWait(50);
    QTest::qWait(50);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
  };
  EXPECT_EQ(argumentsOf("tesplore"), Path("models/m.SAM"));
  EXPECT_EQ(argumentsOf("tesvane"), Path("models/m.sae"));
  EXPECT_TRUE(f.prompt.Texts().empty());
}

}  // namespace
}  // namespace tesmira::wb::test
