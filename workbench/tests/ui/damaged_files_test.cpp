// Exit with a damaged file open, through the window: the model is written
// over the damaged model file only when the user agrees, and a damaged
// output file (which the user cannot save) is never written.
#include <QAction>
#include <cstring>
#include <fstream>
#include <iterator>

#include "report_dialog.h"
#include "run_commands.h"
#include "tesmira/files.h"
#include "tesmira/simulation.h"
#include "window_fixture.h"

namespace tesmira::wb::test {
namespace {

using Strings = std::vector<std::string>;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes of a container with the n-th block (1-based) of a kind filled
// with 0xFF.
std::string Damaged(std::string bytes, int kind, int n) {
  int32_t entries = 0, directory = 0;
  std::memcpy(&entries, bytes.data() + 4 + 158, 4);
  std::memcpy(&directory, bytes.data() + 4 + 166, 4);
  for (int i = 0; i < entries; ++i) {
    const std::size_t e = static_cast<std::size_t>(directory) + 23 * static_cast<std::size_t>(i);
    if (bytes[e] != kind || --n != 0) continue;
    int32_t size = 0, offset = 0;
    std::memcpy(&size, bytes.data() + e + 6, 4);
    std::memcpy(&offset, bytes.data() + e + 10, 4);
    std::memset(bytes.data() + offset, 0xFF, static_cast<std::size_t>(size));
    return bytes;
  }
  ADD_FAILURE() << "no block of kind " << kind;
  return bytes;
}

class DamagedFilesTest : public WindowTest {
 protected:
  // Opens the file as a user does: File > Open, the file chosen.
  TFrmTesmiraMain& OpenThroughTheMenu(const std::string& file) {
    auto& w = Open();
    w.show();
    // An output file opens the report dialog: it is closed at once.
    w.findChild<TRunCommands*>()->ExecReport = [](TFrmReport&) { return 0; };
    f.chooser.openAnswers = {{file}};
    w.TestWidgets().mitOpen->trigger();
    return w;
  }
};

TEST_F(DamagedFilesTest, ExitAsksBeforeItWritesOverADamagedModel) {
  const std::string m = WriteModel("m.tsm", {"a", "b", "c"}, {{"s", "a+b+c"}});
  const std::string damaged = Damaged(ReadBytes(m), ObjRandomVariable, 2);
  WriteText(m, damaged);
  auto& w = OpenThroughTheMenu(m);
  EXPECT_EQ(f.prompt.Texts(), Strings{"The file m.tsm is damaged: 1 object could not be read"});
  EXPECT_EQ(Names(w.TestWidgets().listVar), (Strings{"a", "c"}));

  const std::string save =
      "The contents of the model file m.tsm has been changed. Do you want to save the file?";
  const std::string overwrite = "The file m.tsm already exists. Overwrite?";
  // Cancel to the overwrite question keeps the program running.
  f.prompt.shown.clear();
  f.prompt.answers = {TAnswer::Yes, TAnswer::Cancel};
  w.TestWidgets().mitExit->trigger();
  EXPECT_EQ(f.prompt.Texts(), (Strings{save, overwrite}));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(ReadBytes(m), damaged);
  // No leaves the file as it is and ends the program.
  f.prompt.shown.clear();
  f.prompt.answers = {TAnswer::Yes, TAnswer::No};
  w.TestWidgets().mitExit->trigger();
  EXPECT_EQ(f.prompt.Texts(), (Strings{save, overwrite}));
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(ReadBytes(m), damaged);
}

// Extracting a part of a damaged model writes the extract; Save still asks
// before it writes over the damaged file.
TEST_F(DamagedFilesTest, AnExtractLeavesTheModelDamaged) {
  const std::string m = WriteModel("m.tsm", {"a", "b", "c"});
  const std::string damaged = Damaged(ReadBytes(m), ObjRandomVariable, 2);
  WriteText(m, damaged);
  auto& w = OpenThroughTheMenu(m);
  ClickRow(w.TestWidgets().listVar, "a");
  f.chooser.saveAnswers = {Path("part.tsm")};
  w.ExtractClick(true);
  EXPECT_NE(ReadBytes(Path("part.tsm")), "");
  f.prompt.shown.clear();
  f.prompt.answers = {TAnswer::No};
  w.TestWidgets().mitSave->trigger();
  EXPECT_EQ(f.prompt.Texts(), Strings{"The file m.tsm already exists. Overwrite?"});
  EXPECT_EQ(ReadBytes(m), damaged);
}

TEST_F(DamagedFilesTest, AgreeingAtExitSavesWhatWasRead) {
  const std::string m = WriteModel("m.tsm", {"a", "b", "c"});
  WriteText(m, Damaged(ReadBytes(m), ObjRandomVariable, 2));
  auto& w = OpenThroughTheMenu(m);
  f.prompt.answers = {TAnswer::Yes, TAnswer::Yes};
  w.TestWidgets().mitExit->trigger();
  EXPECT_FALSE(w.isVisible());
  win.reset();
  Init_data();
  ASSERT_GT(LoadTSMFile(m.c_str(), TsmOpen), 0);
  EXPECT_EQ(GetUnreadObjectsNumber(), 0);
  EXPECT_EQ(ModelTest::Names(ObjRandomVariable), (Strings{"a", "c"}));
}

TEST_F(DamagedFilesTest, ExitNeverWritesADamagedOutputFile) {
  Init_data();
  AddVariable("a");
  AddVariable("b", 1.0);
  AddFormula("f", "a+b");
  SyncNodes();
  SetModelFileName(Path("m.tsm").c_str());
  TRunRequest r = DefaultRunRequest;
  r.runs = 1;
  r.options = 0;
  ASSERT_EQ(Run_simul(&r), RunCompleted);
  const std::string output = Path("m.tso");
  ASSERT_GT(WriteTSOFile(output.c_str()), 0);
  Init_data();
  const std::string damaged = Damaged(ReadBytes(output), ObjDistribution, 1);
  WriteText(output, damaged);

  auto& w = OpenThroughTheMenu(output);
  EXPECT_EQ(f.prompt.Texts(), Strings{"The file m.tso is damaged: 1 object could not be read"});
  f.prompt.shown.clear();
  w.TestWidgets().mitExit->trigger();
  EXPECT_TRUE(f.prompt.Texts().empty());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(ReadBytes(output), damaged);
}

}  // namespace
}  // namespace tesmira::wb::test
