// Runs as a user makes them through the windows: a model whose folder and
// name hold accented letters, simulated, reported and simulated again.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <filesystem>
#include <set>

#include "report_dialog.h"
#include "run_commands.h"
#include "simulation_dialog.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

namespace fs = std::filesystem;

class EverydayRunsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    fs::create_directories(dir_ / "öl ä");
    model = WriteModel("öl ä/Wärme.tsm", {"flow", "price"},
                       {{"revenue", "flow*price"}, {"net", "revenue - 1"}});
  }
  TFrmSimulation* Simulate(int result) { return SimulateThroughTheDialog(*run, result); }
  std::string Status(TFrmSimulation* d) { return d->labStat->toolTip().toStdString(); }
  std::set<std::string> Files() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "öl ä"))
      names.insert(e.path().filename().string());
    return names;
  }

  std::string model;
  TRunCommands* run = nullptr;
};

TEST_F(EverydayRunsTest, AnAccentedModelRunsAgainAfterItsReport) {
  auto& w = Open({QString::fromStdString(model)});
  w.show();
  QApplication::processEvents();
  ASSERT_EQ(w.Workbench().CurrentFileName, model);
  run = w.findChild<TRunCommands*>();
  int reports = 0;
  run->ExecReport = [&](TFrmReport& d) {
    ++reports;
    d.radPlain->setChecked(true);
    d.GenerateClick();
    return 0;
  };

  // The run's files carry the user's name, and the results open from them.
  TFrmSimulation* d = Simulate(6);  // "Display Report"
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Status(d).rfind("Simulation FINISHED!", 0), 0u) << Status(d);
  EXPECT_EQ(Files(), (std::set<std::string>{"Wärme.tsm", "Wärme.sam", "Wärme.sae", "Wärme.tso"}));
  EXPECT_TRUE(d->butGraphics->isEnabled());
  EXPECT_EQ(d->butGraphics->toolTip().toStdString(), Path("öl ä/Wärme.sam"));
  std::vector<std::string> launched;
  d->Launch = [&](TSiblingProgram, const std::string& file) { launched.push_back(file); };
  QTest::mouseClick(d->butSensAnalysis, Qt::LeftButton);
  EXPECT_EQ(launched, std::vector<std::string>{Path("öl ä/Wärme.sam")});

  // The report read the output file's correlation rows and holds it open.
  ASSERT_EQ(reports, 1);
  EXPECT_TRUE(w.TestWidgets().richReport->toPlainText().contains("Summary Report"));
  const std::string tso = Path("öl ä/Wärme.tso");
  const int probe = ::open(tso.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the report keeps the output file open";
  ::close(probe);

  // The next run replaces all three files.
  const auto before = fs::last_write_time(tso);
  fs::last_write_time(tso, before - std::chrono::hours(1));
  f.prompt.answers.push_back(TAnswer::No);  // the report is not saved
  d = Simulate(1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Status(d).rfind("Simulation FINISHED!", 0), 0u) << Status(d);
  EXPECT_GT(fs::last_write_time(tso), before - std::chrono::hours(1));
  EXPECT_TRUE(d->butReport->isEnabled());
}

// A name too long for the request's field is refused before the run.
TEST_F(EverydayRunsTest, AFileNameTooLongForTheRunIsRefused) {
  auto& w = Open({QString::fromStdString(model)});
  run = w.findChild<TRunCommands*>();
  TFrmSimulation& d = run->SimulationDialog();
  d.Prepare();
  d.OutputFileName = Path("öl ä/" + std::string(260, 'x') + ".tso");
  QTest::mouseClick(d.butRun, Qt::LeftButton);
  EXPECT_EQ(f.prompt.Texts().back(),
            "The path of the output file is longer than 255 characters:\r" + d.OutputFileName);
  EXPECT_FALSE(fs::exists(Path("öl ä/Wärme.sam")));
}

}  // namespace
}  // namespace tesmira::wb::test
