// The files of a run are replaced together or not at all: a file that cannot
// be written (a full disk) or a process killed half way leave every previous
// file as it was, and nothing else beside it; the message names every file
// not written, in full. A run stopped half way is a result and replaces them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "files/buffered_file.h"
#include "simulation_fixture.h"
#include "tesmira/model_files.h"
#include "test_support/full_disk.h"

using example::AddFormula;
using example::AddVariable;
using example::Link;

namespace {

namespace fs = std::filesystem;

class RunFiles : public SimulationTest {
 protected:
  // The folder below is long on purpose, but the model's folder must still
  // fit its 255 letters: the base is a short folder whatever TMPDIR is.
  RunFiles() { shortFolder_ = true; }
  void SetUp() override {
    SimulationTest::SetUp();
    // A long folder: the names of the files not written take more than the
    // request's 255 bytes.
    folder_ = dir_ / std::string(60, 'f') / std::string(60, 'g');
    fs::create_directories(folder_);
    // The model's folder is kept in 255 letters.
    ASSERT_TRUE(SetModelFileName((folder_ / "model.tsm").string().c_str())) << folder_;
    AddVariable("a", DistUniform, 0, 1);
    AddVariable("b", DistNormal, 0, 1);
    Link("a", "b", 0.5, CopulaNormal);
    AddFormula("y", "a+b");
  }
  void TearDown() override {
    tesmira::SetFileWriteFault("", 0);
    SimulationTest::TearDown();
  }

  // Every run file a request writes, with its previous contents.
  void PreviousFiles(bool binary) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    previous_.clear();
    const char* names[] = {"model.SAM", "model.sae", "model.SIM", "model.CMM",
                           "model.QUA", "model.USE", "y.DIS"};
    for (const char* n : names) previous_[n] = std::string("old ") + n;
    if (binary) {
      previous_ = {{"model.SIM", "old SIM"},
                   {"model.CMM", "old CMM"},
                   {"model.QUA", "old QUA"},
                   {"model.TPS", "old TPS"},
                   {"model.RVINFO", "old RVINFO"}};
    }
    for (const auto& [name, bytes] : previous_) WriteAll((folder_ / name).string(), bytes);
  }
  TRunRequest Full(bool binary) const {
    TRunRequest r = Request(20, 3, binary ? RunWriteBinary : RunWriteInputs | RunWriteOutputs);
    r.userQuantiles = 1;
    r.distributionFile = 1;
    return r;
  }
  // The folder holds the previous files, unchanged, and nothing else.
  void ExpectPreviousFiles() const {
    std::map<std::string, std::string> now;
    for (const auto& e : fs::directory_iterator(folder_))
      now[e.path().filename().string()] = ReadAll(e.path().string());
    EXPECT_EQ(now, previous_);
  }
  static std::string WholeMessage() {
    std::string m(static_cast<std::size_t>(GetRunMessage(nullptr, 0)), '\0');
    GetRunMessage(m.data(), static_cast<int32_t>(m.size() + 1));
    return m;
  }

  fs::path folder_;
  std::map<std::string, std::string> previous_;
};

// A full disk under each file in turn: the run fails, every previous file
// stays, the failed file is named with the reason, and each other file of
// the run is named as not written. The request keeps the first 255 bytes,
// never half a letter.
TEST_F(RunFiles, AFileThatCannotBeWrittenReplacesNone) {
  struct Case {
    const char* suffix;
    bool binary;
  };
  const Case cases[] = {{".SAM", false},  {".sae", false}, {".SIM", false},
                        {".CMM", false},  {".QUA", false}, {".USE", false},
                        {"y.DIS", false}, {".TPS", true},  {".RVINFO", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    PreviousFiles(c.binary);
    tesmira::SetFileWriteFault(c.suffix, ENOSPC);
    TRunRequest r = Full(c.binary);
    EXPECT_EQ(Run_simul(&r), RunFileFailure);
    tesmira::SetFileWriteFault("", 0);
    ExpectPreviousFiles();
    const std::string m = WholeMessage();
    EXPECT_NE(m.find(": No space left on device"), std::string::npos) << m;
    std::string failed;
    for (const auto& [name, bytes] : previous_) {
      const std::string path = (folder_ / name).string();
      if (name.ends_with(c.suffix) || (std::string(c.suffix) == ".SAM" && name == "model.SAM")) {
        EXPECT_NE(m.find(path + ": No space left on device"), std::string::npos) << m;
        continue;
      }
      if (name == "model.RVINFO") continue;  // written after the others fail
      // Without its store the run writes nothing more.
      if (std::string(c.suffix) == ".TPS") {
        EXPECT_TRUE(m.ends_with("No file of the run was written, the previous files stay")) << m;
        continue;
      }
      EXPECT_NE(m.find(path), std::string::npos) << name << " not named in " << m;
    }
    EXPECT_GT(m.size(), 255u);
    EXPECT_EQ(Message(r), m.substr(0, 255));
  }
  // The same run with room on the disk replaces them all.
  PreviousFiles(false);
  TRunRequest r = Full(false);
  ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
  for (const auto& [name, bytes] : previous_)
    EXPECT_NE(ReadAll((folder_ / name).string()), bytes) << name;
}

// A disk that fills at a random byte (a file size limit below the largest
// file of the run: writes past it fail with EFBIG), for the text and the
// binary sample files: the run fails saying so, and every previous file
// stays byte for byte with nothing beside it. TESMIRA_FULL_DISK_SEED and
// TESMIRA_FULL_DISK_PRINTS set the first seed and how many runs.
TEST_F(RunFiles, ADiskThatFillsAtARandomByteReplacesNone) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    PreviousFiles(binary);
    TRunRequest r = Full(binary);
    ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
    uintmax_t largest = 0;
    for (const auto& e : fs::directory_iterator(folder_))
      largest = std::max(largest, fs::file_size(e.path()));
    common::test::ForEachFullDiskSeed(6, [&](uint64_t seed) {
      std::mt19937_64 rng(seed);
      const uint64_t limit = rng() % largest;
      PreviousFiles(binary);
      r = Full(binary);
      r.seed = static_cast<int32_t>(seed % 1000 + 1);
      int32_t code = 0;
      {
        common::test::TFullDisk full(limit);
        EXPECT_TRUE(full.IsSet());
        code = Run_simul(&r);
      }
      EXPECT_EQ(code, RunFileFailure) << "seed " << seed << ", disk full at byte " << limit;
      EXPECT_NE(WholeMessage().find(": File too large"), std::string::npos)
          << "seed " << seed << ": " << WholeMessage();
      ExpectPreviousFiles();
      return HasFailure();
    });
  }
}

// A callback that stops the run half way.
bool StopHalfWay(int32_t current, int32_t total) { return current < total / 2; }

// After a run that could not write a file, the output file of the previous
// run stays with the previous sample files: WriteTSOFile refuses and says
// why. The next run that finishes, or is stopped, writes it again.
TEST_F(RunFiles, NoOutputFileOfARunThatDidNotFinish) {
  const std::string output = (folder_ / "model.tso").string();
  PreviousFiles(false);
  TRunRequest r = Full(false);
  ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
  ASSERT_GT(WriteTSOFile(output.c_str()), 0);
  const std::string kept = ReadAll(output);

  PreviousFiles(false);
  WriteAll(output, kept);
  previous_["model.tso"] = kept;
  tesmira::SetFileWriteFault(".SIM", ENOSPC);
  r = Full(false);
  r.seed = 7;
  EXPECT_EQ(Run_simul(&r), RunFileFailure);
  tesmira::SetFileWriteFault("", 0);
  EXPECT_EQ(WriteTSOFile(output.c_str()), 0);
  ExpectPreviousFiles();
  EXPECT_TRUE(WholeMessage().ends_with("; The output file " + output +
                                       " was not written: the last run did not finish"))
      << WholeMessage();

  int seed = 11;
  for (auto progress : {&AlwaysContinue, &StopHalfWay}) {
    r = Full(false);
    r.seed = ++seed;
    r.progress = progress;
    ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
    ASSERT_GT(WriteTSOFile(output.c_str()), 0);
    EXPECT_NE(ReadAll(output), kept);
  }
}

// Stopped by the callback half way: the run's results are the samples
// accepted before the stop, and every file of the run, the binary run's
// ".TPS" included, replaces its previous one.
TEST_F(RunFiles, AStoppedRunReplacesEveryFileTogether) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    PreviousFiles(binary);
    TRunRequest r = Full(binary);
    r.progress = StopHalfWay;
    EXPECT_EQ(Run_simul(&r), RunCompleted) << Message(r);
    for (const auto& [name, bytes] : previous_)
      EXPECT_NE(ReadAll((folder_ / name).string()), bytes) << name;
  }
}

// A process killed half way through a run leaves the previous files and
// nothing else: no ".TPS" of its own, no temporary.
bool KillHalfWay(int32_t current, int32_t total) {
  if (current >= total / 2) ::raise(SIGKILL);
  return true;
}

TEST_F(RunFiles, AKilledRunLeavesThePreviousFilesAlone) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    PreviousFiles(binary);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TRunRequest r = Full(binary);
      r.runs = 200;
      r.progress = KillHalfWay;
      Run_simul(&r);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ran to its end";
    ExpectPreviousFiles();
  }
}

}  // namespace
