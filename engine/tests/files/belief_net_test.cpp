// The ".RVINFO" file and the launch of the belief-net program, with a stub
// program that records its arguments.
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "files/belief_net.h"
#include "model/store.h"
#include "model_files_fixture.h"
#include "tesmira/files.h"

namespace {

// Each test starts with the model file base Path("x"), an empty call list and no window hooks.
// Teardown clears the hooks again and sets the times to 20000, 250 and 100, so the shorter times a
// test sets do not reach the next test.
class BeliefNetTest : public ModelFilesTest {
 protected:
  void SetUp() override {
    ModelFilesTest::SetUp();
    // The launch builds its .RVINFO and .TPS arguments from this base, which is why the expected
    // argument lists are built from Path("x").
    SetModelFileName(Path("x").c_str());
    // calls_ is static and outlives each test, so it is emptied here.
    calls_.clear();
    SetPellianWindowHooks(nullptr);
  }
  void TearDown() override {
    SetPellianWindowHooks(nullptr);
    tesmira::SetPellianTimes(20000, 250, 100);
    ModelFilesTest::TearDown();
  }
  // A program that writes its arguments, one a line, and stays up a while.
  // The list appears whole (written beside it and renamed), since the launch
  // may return before the program has got that far.
  void MakeStub(double seconds) {
    // The tests pass dir_ to LaunchPellian as the folder, and the program is placed at
    // Pellian/Pellian under it. Before this call no program exists there, and the not-installed
    // case relies on that.
    std::filesystem::create_directories(dir_ / "Pellian");
    const std::string stub = (dir_ / "Pellian" / "Pellian").string();
    // The script writes each argument on its own line into args.tmp and only then renames the file
    // to args.txt. StubArguments waits for args.txt, so it never reads a partial list. The sleep
    // keeps the process up while the launch looks for its window.
    WriteAll(stub, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + Path("args.tmp") +
                       "\"\nmv \"" + Path("args.tmp") + "\" \"" + Path("args.txt") + "\"\nsleep " +
                       std::to_string(seconds) + "\n");
    ::chmod(stub.c_str(), 0755);
  }
  // The stub's argument list, waited for up to 20 s on a loaded machine.
  std::string StubArguments() {
    const std::string path = Path("args.txt");
    // 2000 waits of 10 ms make the 20 s.
    for (int i = 0; i < 2000 && !std::filesystem::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string text = ReadAll(path);
    // Removing the list makes the second launch in a test wait for its own list instead of reading
    // the first one.
    std::filesystem::remove(path);
    return text;
  }
  // The hooks are lambdas without captures, so a static member is all they can reach.
  static inline std::vector<std::string> calls_;
};

TEST_F(BeliefNetTest, RvInfoListsTheOccupiedSlotsWithOneLineDescriptions) {
  AddVariable("a");
  AddVariable("b");
  AddVariable("c");
  auto* c = Fetch_extended_random_variable(0, "c");
  ASSERT_NE(c, nullptr);
  // The description mixes \r\n, \r and \n breaks. Each one becomes <#BR#> in the single
  // Description line.
  tesmira::SetShortString(c->description, "first line\r\nsecond\rthird\nfourth");
  // A discrete distribution is written as Type=1, while a and its untouched distribution give
  // Type=0.
  c->distribution.distType = DistDiscrete;
  TModelRecord* m = tesmira::Model();
  TExtendedRandomVariable* second = m->vars[2];
  m->vars[2] = nullptr;  // an empty slot
  ASSERT_TRUE(WriteRvInfoFile());
  // Putting the variable back lets the store hold it again when the fixture tears down.
  m->vars[2] = second;
  // The header says 3 although slot 2 gets no section. Both the count and the section numbers
  // follow slot positions, not occupied slots.
  EXPECT_EQ(ReadAll(Path("x.RVINFO")),
            "[General]\r\nNumberOfRandomVariables=3\r\n"
            "\r\n[RandomVariable1]\r\nName=a\r\nDescription=\r\nType=0\r\n"
            "\r\n[RandomVariable3]\r\nName=c\r\nDescription=first "
            "line<#BR#>second<#BR#>third<#BR#>fourth\r\n"
            "Type=1\r\n");
  bool ok = true;
  // Only the last extension is replaced, so the .v1 in model.v1.TPS stays.
  EXPECT_EQ(tesmira::ChangeFileExtensionText("/m/model.v1.TPS", "RVINFO", ok),
            "/m/model.v1.RVINFO");
  EXPECT_TRUE(ok);
  // A name that is only an extension has no stem, and ok comes back false.
  tesmira::ChangeFileExtensionText("/m/.TPS", "RVINFO", ok);
  EXPECT_FALSE(ok);
}

TEST_F(BeliefNetTest, TheProgramGetsItsArgumentsAndTheWindowFollowsIt) {
  MakeStub(0.3);
  TPellianWindowHooks hooks{};
  // The main window runs from 10,20 to 410,320, so the program gets left 10, top 20, width 400 and
  // height 300 as its arguments.
  hooks.getMainRect = [](int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    *l = 10, *t = 20, *r = 410, *b = 320;
  };
  hooks.showWindows = [](bool show) { calls_.push_back(show ? "show" : "hide"); };
  hooks.moveMainWindow = [](int32_t l, int32_t t, int32_t w, int32_t h) {
    calls_.push_back("move " + std::to_string(l) + " " + std::to_string(t) + " " +
                     std::to_string(w) + " " + std::to_string(h));
  };
  // The program window runs from 1,2 to 301,202, which gives the move to 1,2 at 300 by 200. The
  // main window is hidden, takes the program window's place and size, and is shown again.
  hooks.programWindow = [](int32_t, int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    *l = 1, *t = 2, *r = 301, *b = 202;
    return true;
  };
  SetPellianWindowHooks(&hooks);
  tesmira::SetPellianTimes(5000, 20, 20);
  const std::string folder = dir_.string();
  ASSERT_TRUE(LaunchPellian(folder.c_str(), "", false));
  const std::string base = Path("x");
  EXPECT_EQ(StubArguments(), base + ".RVINFO\n" + base + ".TPS\n10\n20\n400\n300\n");
  EXPECT_EQ(calls_, (std::vector<std::string>{"hide", "move 1 2 300 200", "show"}));

  calls_.clear();
  // The existing net adds two arguments, the flag and the path. The space in the path stays inside
  // one argument.
  ASSERT_TRUE(LaunchPellian(folder.c_str(), "/nets/my net.bbn", true));
  EXPECT_EQ(StubArguments(),
            base + ".RVINFO\n" + base + ".TPS\n10\n20\n400\n300\n-existingbbn\n/nets/my net.bbn\n");
}

TEST_F(BeliefNetTest, AProgramWithoutAWindowOrNoProgramAtAllFails) {
  const std::string folder = dir_.string();
  // No stub and no hooks exist yet, so only the missing program is tested here.
  EXPECT_FALSE(LaunchPellian(folder.c_str(), "", false));  // not installed
  MakeStub(2);
  TPellianWindowHooks hooks{};
  hooks.showWindows = [](bool show) { calls_.push_back(show ? "show" : "hide"); };
  // When the program's window is never found, the launch fails even though the program is running.
  hooks.programWindow = [](int32_t, int32_t*, int32_t*, int32_t*, int32_t*) { return false; };
  SetPellianWindowHooks(&hooks);
  tesmira::SetPellianTimes(200, 20, 20);
  EXPECT_FALSE(LaunchPellian(folder.c_str(), "", false));
  // Without a window there is no hide and no move, but the main window is still shown.
  EXPECT_EQ(calls_, (std::vector<std::string>{"show"}));
}

}  // namespace
