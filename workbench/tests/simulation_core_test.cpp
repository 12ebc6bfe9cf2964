// The simulation dialog's headless half: fields, requests, the series over a
// recording engine, outcomes, progress texts, sample names and real runs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "ini_file.h"
#include "model_fixture.h"
#include "model_helpers.h"
#include "sample_variables.h"
#include "simulation_request.h"
#include "tesmira/simulation.h"

namespace tesmira::wb::test {
namespace {

// Each row gives the typed text, whether Changed accepts it as an integer, what Leave shows, the
// runs label and the band mode. The label multiplies the typed number by 100 before any clamping,
// so "65535" gives 6553500 and "-3" gives -300, while Leave shows the clamped 65534 and 1. Text
// that is not an integer shows the default 12. Both plus forms set band mode, but only "+10" keeps
// its plus.
TEST(SimulationFields, RunsFieldClampsRestoresAndKeepsThePlus) {
  struct Case {
    const char* typed;
    bool integer;
    const char* shown;
    const char* label;
    bool band;
  };
  const Case cases[] = {
      {"65535", true, "65534", "=6553500 samples", false},
      {"0", true, "1", "=0 samples", false},
      {"abc", false, "12", "= <error>", false},
      {"+10", true, "+10", "=1000 samples", true},
      {"+", false, "12", "= <error>", true},
      {"-3", true, "1", "=-300 samples", false},
  };
  for (const Case& c : cases) {
    // A fresh field per row keeps one row's stored value out of the next.
    TIntField runs(1, 65534, 12, true);
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(runs.Changed(c.typed), c.integer);
    EXPECT_EQ(runs.Leave(c.typed), c.shown);
    EXPECT_EQ(RunsLabelText(c.typed), c.label);
    EXPECT_EQ(RunsTextSetsBandMode(c.typed), c.band);
  }
  TIntField seed(0, 32767, 1);
  EXPECT_EQ(seed.Leave("+4"), "1");  // no plus outside the runs field
  EXPECT_EQ(seed.Leave("40000"), "32767");
  // Value reports what the last Leave stored, here 40000 held to the maximum 32767.
  EXPECT_EQ(seed.Value(), 32767);
}

TEST(SimulationFields, SettingsSectionRoundTripsAndRejectsOutOfRange) {
  // The process id keeps concurrent runs apart, and the remove clears a file left by an earlier
  // run, so only what this test writes is read.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("simini_" + std::to_string(::getpid()))).string();
  std::filesystem::remove(path);
  {
    // This first TIniFile goes out of scope before a second one opens the same path to read.
    common::TIniFile ini(path);
    TSimulationChoices c;
    c.CorrelationKind = 2;
    c.Runs = 77;
    c.Seed = 9;
    c.DistributionFileExt = ".QQ";
    c.Binary = true;
    c.Tso = false;
    SimulationSettings(ini, false, c);
    // Overwrites the seed just written with a value above 32767, so the read must fall back.
    ini.WriteInteger("Simulation", "seed", 40000);
  }
  common::TIniFile ini(path);
  TSimulationChoices r;
  SimulationSettings(ini, true, r);
  EXPECT_EQ(r.CorrelationKind, 2);
  EXPECT_EQ(r.Runs, 77);
  EXPECT_EQ(r.Seed, 1);  // out of range: the default
  EXPECT_EQ(r.DistributionFileExt, ".QQ");
  EXPECT_TRUE(r.Binary);
  EXPECT_FALSE(r.Tso);
  std::filesystem::remove(path);
}

// Records every call; codes by call number.
struct RecordingEngine : ISimulationEngine {
  std::vector<int> seeds, indices;
  std::vector<int32_t> codes;  // by call; missing: 1
  std::vector<std::string> writes;
  int32_t writeResult = 1;
  // Called inside each Run, so a test can change state, such as a stop flag, while a repetition is
  // in progress.
  std::function<void()> duringRun;
  int32_t Run(TRunRequest& r) override {
    seeds.push_back(r.seed);
    indices.push_back(r.simulationIndex);
    if (duringRun) duringRun();
    // seeds has just grown, so n is this call's zero-based number; codes[0] answers the first
    // call, and any call past the end of codes gets 1.
    const std::size_t n = seeds.size() - 1;
    return n < codes.size() ? codes[n] : 1;
  }
  int32_t WriteOutput(const std::string& name) override {
    writes.push_back(name);
    return writeResult;
  }
};

// Three repetitions from seed 5 get seeds 5, 6 and 7 and the one-based indices 1 to 3.
// FinishSeries with code 1, no message, no stop and 75 seconds writes the output once and shows
// the time as "1 m 15 s".
TEST(SimulationSeries, CallsEachRepetitionWithTheNextSeed) {
  RecordingEngine e;
  TRunRequest r = DefaultRunRequest;
  r.seed = 5;
  r.numberOfSimulations = 3;
  EXPECT_EQ(RunSeries(e, r, [] { return false; }), 1);
  EXPECT_EQ(e.seeds, (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(e.indices, (std::vector<int>{1, 2, 3}));
  const TRunOutcome o = FinishSeries(e, 1, "", false, "m.tso", 75, false);
  EXPECT_EQ(e.writes, (std::vector<std::string>{"m.tso"}));
  EXPECT_EQ(o.Status, "Simulation FINISHED! Time used:1 m 15 s");
  EXPECT_TRUE(o.Results);
}

TEST(SimulationSeries, EndsAtAStopOrAtTheFirstFailure) {
  RecordingEngine stopped;
  bool stop = false;
  // The hook sets the flag during the first run, so the series ends after one call, and a stopped
  // finish writes no output.
  stopped.duringRun = [&] { stop = true; };
  TRunRequest r = DefaultRunRequest;
  r.numberOfSimulations = 4;
  RunSeries(stopped, r, [&] { return stop; });
  EXPECT_EQ(stopped.seeds.size(), 1u);
  const TRunOutcome o = FinishSeries(stopped, 1, "", true, "m.tso", 3, false);
  EXPECT_EQ(o.Status, "Simulation canceled by the user");
  EXPECT_TRUE(stopped.writes.empty());

  // A failure's code is the series' code even when later runs would succeed.
  RecordingEngine failing;
  // The second call returns -2, so the third code is never reached and only two seeds are
  // recorded.
  failing.codes = {1, -2, 1};
  TRunRequest f = DefaultRunRequest;
  f.numberOfSimulations = 3;
  EXPECT_EQ(RunSeries(failing, f, [] { return false; }), -2);
  EXPECT_EQ(failing.seeds.size(), 2u);
}

// Code -2 shows the message in red with a box, and a failed write does the same for the output
// file. A message after success is a maroon warning that still offers results. A clean run shows
// its time and, with the last argument true, closes. A stop shows the cancel text.
TEST(SimulationSeries, OutcomeTexts) {
  struct Case {
    int32_t code;
    const char* message;
    bool stopped;
    int32_t write;
    const char* status;
    TStatusColour colour;
    bool box, results, close;
  };
  const Case cases[] = {
      {-2, "no file", false, 1, "Failure in the simulation process: no file", TStatusColour::Red,
       true, false, false},
      // A run whose output file could not be saved offers no results.
      {1, "", false, 0, "Failure when saving the Output file /x/m.tso", TStatusColour::Red, true,
       false, false},
      {1, "odd", false, 1, "Warning: odd", TStatusColour::Maroon, false, true, false},
      {1, "", false, 1, "Simulation FINISHED! Time used:1 h 2 m 5 s", TStatusColour::Normal, false,
       true, true},
      {0, "", true, 1, "Simulation canceled by the user", TStatusColour::Normal, false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    RecordingEngine e;
    e.writeResult = c.write;
    // 3725 seconds is 3600 + 2 × 60 + 5, shown in the clean case as "1 h 2 m 5 s".
    const TRunOutcome o = FinishSeries(e, c.code, c.message, c.stopped, "/x/m.tso", 3725, true);
    EXPECT_EQ(o.Status, c.status);
    EXPECT_EQ(o.Colour, c.colour);
    EXPECT_EQ(!o.ErrorBox.empty(), c.box);
    EXPECT_EQ(o.Results, c.results);
    EXPECT_EQ(o.CloseWhenDone, c.close);
  }
}

// An output file that cannot be written: the message names the files the
// run wrote and, through the run's message, those it did not.
TEST(SimulationSeries, AFailedOutputFileNamesEveryFile) {
  RecordingEngine e;
  e.writeResult = 0;
  // The trailing list names the files the run did write. The status puts the output failure, that
  // list and the run's message on separate lines, and the error box repeats it.
  const TRunOutcome o = FinishSeries(e, 1, "Failed to write sample file /x/m.sae", false,
                                     "/x/m.tso", 1, false, {"/x/m.sam"});
  EXPECT_EQ(o.Status,
            "Failure when saving the Output file /x/m.tso\nThe run wrote /x/m.sam\n"
            "Failed to write sample file /x/m.sae");
  EXPECT_EQ(o.ErrorBox, o.Status);
  EXPECT_FALSE(o.Results);
}

// File names pass to the engine with the user's bytes; the engine's texts
// around them are code page 437.
TEST(SimulationRequest, FileNamesKeepTheirBytes) {
  // UTF-8 letters in the paths must reach the request's fields unchanged.
  TSimulationChoices c;
  c.SamplesFileName = "/d/öl ä/Wärme.sam";
  c.OutputFileName = "/d/öl ä/Wärme.tso";
  TRunObjects objects;
  const TRunRequest r = BuildRunRequest(c, {}, nullptr, objects);
  EXPECT_EQ(ShortStringView(r.sampleFile), c.SamplesFileName);
  EXPECT_EQ(ShortStringView(r.outputName), c.OutputFileName);
  EXPECT_EQ(RunSampleFileNames(c),
            (std::vector<std::string>{"/d/öl ä/Wärme.sam", "/d/öl ä/Wärme.sae"}));
  // An upper-case ".SAE" still gives the lower-case ".sam" and ".sae" pair, and a binary run names
  // no such files.
  c.SamplesFileName = "/d/x.SAE";
  EXPECT_EQ(RunSampleFileNames(c), (std::vector<std::string>{"/d/x.sam", "/d/x.sae"}));
  c.Binary = true;
  EXPECT_TRUE(RunSampleFileNames(c).empty());

  EXPECT_EQ(RunPathTooLong(c), "");
  // The request itself refuses a name that its field would cut, whoever
  // builds it; 255 bytes (a two-byte letter last) still fit.
  c.OutputFileName = "/" + std::string(252, 'x') + "ä";
  EXPECT_EQ(RunPathTooLong(c), "");
  EXPECT_EQ(ShortStringView(BuildRunRequest(c, {}, nullptr, objects).outputName), c.OutputFileName);
  const struct {
    std::string TSimulationChoices::*field;
    bool processSamples;
    const char* what;
  } cases[] = {{&TSimulationChoices::OutputFileName, false, "output file"},
               {&TSimulationChoices::SamplesFileName, false, "samples file"},
               {&TSimulationChoices::SourceSampleFile, true, "sample file"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    TSimulationChoices d = c;
    d.ProcessSamples = k.processSamples;
    // One byte more, 256 in all. RunPathTooLong and BuildRunRequest refuse it with the same text,
    // the latter by throwing std::length_error. The source sample file's row sets ProcessSamples.
    d.*k.field = "/" + std::string(253, 'x') + "ä";
    const std::string expected =
        std::string("The path of the ") + k.what + " is longer than 255 characters:\r" + d.*k.field;
    EXPECT_EQ(RunPathTooLong(d), expected);
    try {
      BuildRunRequest(d, {}, nullptr, objects);
      ADD_FAILURE() << "a cut path was not refused";
    } catch (const std::length_error& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
  // A 256-byte output name raises no complaint once Tso is off.
  c.OutputFileName = "/" + std::string(255, 'x');
  c.Tso = false;  // legacy result files take no output name
  EXPECT_EQ(RunPathTooLong(c), "");

  // "\x84" is the code page 437 a-umlaut of a variable name; the path's
  // letters are UTF-8.
  EXPECT_EQ(RunMessageText("Failed to write sample file /d/öl ä/Wärme.sae; check `b\x84r`"),
            "Failed to write sample file /d/öl ä/Wärme.sae; check `bär`");
}

TEST(SimulationTexts, ProgressEtaAndVineTexts) {
  // With 250 of 1000 runs done, 75% is left, and a single remaining run is spelled "1 run". With
  // nothing done, or with a total of 0, no "(=~" estimate appears. An infinite third argument
  // gives the fixed text checked here instead of a time.
  EXPECT_EQ(SimulationProgressTexts(250, 1000, 25.0).Eta, "8 runs, 75% left (=~1 m 16 s)");
  EXPECT_EQ(SimulationProgressTexts(950, 1000, 95.0).Eta, "1 run, 5% left (=~6 s)");
  const TProgressState end = SimulationProgressTexts(1000, 1000, 100.0);
  EXPECT_TRUE(end.Finished);
  EXPECT_EQ(end.Percent, 100);
  EXPECT_EQ(SimulationProgressTexts(0, 1000, 5.0).Eta, "10 runs, 100% left");
  EXPECT_EQ(SimulationProgressTexts(5, 0, 5.0).Eta.find("(=~"), std::string::npos);
  EXPECT_EQ(SimulationProgressTexts(1, 1000, std::numeric_limits<double>::infinity()).Eta,
            "ec:4738");
  EXPECT_EQ(VineProgressText(50, 100, 10.0), "Complete: 50% (~11 s.left)");
  // A finished vine conversion shows 99%, not 100%.
  EXPECT_EQ(VineProgressText(100, 100, 10.0), "Complete: 99% (~1 s.left)");
}

TEST(SimulationTexts, StatusIsCutAtLineEndsAndWidth) {
  // The width function counts bytes, so widths are plain lengths. The text stops at its first "\r"
  // and gets "...", and 50 letters at width 20 keep 17, which fill 20 with the "...".
  auto chars = [](const std::string& s) { return static_cast<int>(s.size()); };
  EXPECT_EQ(CutStatusText("short", 40, chars), "short");
  EXPECT_EQ(CutStatusText("first\rsecond", 40, chars), "first...");
  EXPECT_EQ(CutStatusText(std::string(50, 'a'), 20, chars), std::string(17, 'a') + "...");
}

TEST(SimulationRequest, OptionBitsResolutionAndObjects) {
  // Init_data must succeed before objects are created; End_data closes the data at the end of the
  // test.
  ASSERT_TRUE(Init_data());
  TExtendedRandomVariable rv{};
  SetShortString(rv.distribution.name, "a");
  rv.distribution.distType = 2;
  rv.distribution.u.params[1] = 1;
  // A random variable "a" and a formula "f" over it, one object of each kind for the request to
  // reference.
  ASSERT_GT(Create_TSMObject(ObjRandomVariable, &rv), 0);
  TUdf u{};
  SetShortString(u.name, "f");
  SetShortString(u.text, "a*2");
  ASSERT_GT(Create_TSMObject(ObjFormula, &u), 0);
  TSimulationChoices c;
  c.Input = true;
  c.Output = false;
  c.Binary = true;
  c.Xls = true;
  c.Runs = 70000;
  c.Simulations = 0;
  c.QuantPerDistrib = 2;
  c.MakeDistributionFile = true;
  c.DistributionFileExt = ".ABCDE";
  c.OutputFileName = "/x/m.tso";
  TRunObjects keep;
  // With Output off, the request carries only the input, binary and comma bits, the last set by
  // Xls. Runs 70000 is held to 65534, zero simulations become 1 and ".ABCDE" is cut to ".ABC".
  // QuantPerDistrib 2 gives resolution 10000, where 1 gives 1000 below.
  TRunRequest r = BuildRunRequest(c, {}, nullptr, keep);
  EXPECT_EQ(r.options, RunWriteInputs | RunWriteBinary | RunCommaSeparated);
  EXPECT_EQ(r.resolution, 10000);
  EXPECT_EQ(r.runs, 65534);
  EXPECT_EQ(r.numberOfSimulations, 1);
  EXPECT_EQ(ShortStringView(r.distributionFileExt), ".ABC");
  EXPECT_EQ(ShortStringView(r.message), "unknown");
  EXPECT_EQ(ShortStringView(r.outputName), "/x/m.tso");
  ASSERT_EQ(keep.Sampled.size(), 3u);  // variable, formula, none
  EXPECT_EQ(r.sampledObjects[0], Get_TSMObject(1, ObjRandomVariable));
  EXPECT_EQ(r.sampledObjects[1], Get_TSMObject(1, ObjFormula));
  EXPECT_EQ(r.sampledObjects[2], nullptr);
  EXPECT_EQ(r.selectedDistributions, nullptr);

  c.Selected = true;
  c.SelectedDistributions = true;
  c.Tso = false;
  c.QuantPerDistrib = 1;
  TRunSelection sel;
  sel.Samples = {1};
  sel.Distributions = {1};
  // With selection on, index 1 picks the formula in both lists, each list closed by a null; Tso
  // off leaves the output name empty.
  r = BuildRunRequest(c, sel, nullptr, keep);
  EXPECT_EQ(r.resolution, 1000);
  EXPECT_EQ(ShortStringView(r.outputName), "");
  EXPECT_EQ(r.sampledObjects[0], Get_TSMObject(1, ObjFormula));
  EXPECT_EQ(r.sampledObjects[1], nullptr);
  EXPECT_EQ(r.selectedDistributions[0], Get_TSMObject(1, ObjFormula));
  EXPECT_EQ(r.selectedDistributions[1], nullptr);
  End_data();
}

// Their messages name whole paths, which the engine keeps to 255 letters:
// the folders are short enough for them whatever TMPDIR is.
class SimulationRunTest : public ModelTest {
 protected:
  SimulationRunTest() { shortFolder_ = true; }
};

// Builds and saves a model of three variables and two formulas; two runs must leave both the
// sample file and the output file.
TEST_F(SimulationRunTest, RealRunWritesSampleAndOutputFiles) {
  for (const char* v : {"a", "b", "c"}) AddVariable(v);
  AddFormula("f", "a+b");
  AddFormula("g", "b*c");
  SyncNodes();
  ASSERT_GT(WriteTSMFile(Path("m.tsm").c_str()), 0);
  TSimulationChoices c;
  c.Runs = 2;
  c.SamplesFileName = Path("m.sam");
  c.OutputFileName = Path("m.tso");
  TRunObjects keep;
  TRunRequest r = BuildRunRequest(c, {}, nullptr, keep);
  TEngineSimulation engine;
  const int32_t code = RunSeries(engine, r, [] { return false; });
  EXPECT_GT(code, 0);
  const TRunOutcome o = FinishSeries(engine, code, std::string(ShortStringView(r.message)), false,
                                     c.OutputFileName, 75, false);
  EXPECT_EQ(o.Status, "Simulation FINISHED! Time used:1 m 15 s");
  EXPECT_TRUE(std::filesystem::exists(Path("m.sam")));
  EXPECT_TRUE(std::filesystem::exists(Path("m.tso")));

  // An output file in a missing folder.
  const TRunOutcome bad = FinishSeries(engine, code, "", false, Path("none/m.tso"), 1, false);
  EXPECT_EQ(bad.Status, "Failure when saving the Output file " + Path("none/m.tso") +
                            ": No such file or directory");
  EXPECT_EQ(bad.ErrorBox, bad.Status);
  EXPECT_FALSE(bad.Results);
}

// A sample file on a full device (in a folder whose name makes the message
// longer than the request holds): the series fails, its status names every
// file not written, in full and with the reason, and no output file of the
// new run goes beside the previous run's sample file.
TEST_F(SimulationRunTest, ARunThatCannotWriteItsFilesKeepsThePreviousResults) {
  // Writing through a symlink to /dev/full fails for lack of space, and the test skips where that
  // device does not exist.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
  // Two 60-letter folder names make the paths long enough for the full message to pass 255 bytes.
  const std::string folder = Path(std::string(60, 'd') + "/" + std::string(60, 'e'));
  std::filesystem::create_directories(folder);
  for (const char* v : {"a", "b", "c"}) AddVariable(v);
  AddFormula("f", "a+b");
  SyncNodes();
  ASSERT_GT(WriteTSMFile((folder + "/m.tsm").c_str()), 0);
  // Files of a previous run, which the checks at the end require to be untouched.
  WriteText(folder + "/m.tso", "old tso");
  WriteText(folder + "/m.sae", "old sae");
  std::filesystem::create_symlink("/dev/full", folder + "/m.sam");
  TSimulationChoices c;
  c.Runs = 2;
  c.SamplesFileName = folder + "/m.sam";
  c.OutputFileName = folder + "/m.tso";
  TRunObjects keep;
  TRunRequest r = BuildRunRequest(c, {}, nullptr, keep);
  TEngineSimulation engine;
  const int32_t code = RunSeries(engine, r, [] { return false; });
  // The message is built from the request through WholeRunMessage and RunMessageText, and is
  // checked below to be longer than 255 bytes.
  const std::string message = RunMessageText(WholeRunMessage(ShortStringView(r.message)));
  EXPECT_EQ(code, RunFileFailure) << message;
  const TRunOutcome o = FinishSeries(engine, code, message, false, c.OutputFileName, 1, false);
  EXPECT_EQ(o.Status.rfind("Failure in the simulation process: Failed to write sample file " +
                               folder + "/m.sam: No space left on device; Not written either, " +
                               "the previous files stay: ",
                           0),
            0u)
      << o.Status;
  EXPECT_NE(o.Status.find(folder + "/m.sae"), std::string::npos) << o.Status;
  EXPECT_GT(message.size(), 255u);
  EXPECT_FALSE(o.Results);
  std::ifstream tso(folder + "/m.tso"), sae(folder + "/m.sae");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(tso), {}), "old tso");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(sae), {}), "old sae");
}

TEST_F(SimulationRunTest, MissingDistributionFileFailsTheRun) {
  TExtendedRandomVariable rv = Normal("q");
  rv.distribution.distType = 11;
  // The named distribution file is never created, so the run must end with
  // RunDistributionFileFailure.
  SetDistributionFileName(rv, Path("missing.DIS"));
  ASSERT_GT(Create_TSMObject(ObjRandomVariable, &rv), 0);
  AddFormula("f", "q");
  SyncNodes();
  TSimulationChoices c;
  c.Runs = 1;
  c.SamplesFileName = Path("m.sam");
  TRunObjects keep;
  TRunRequest r = BuildRunRequest(c, {}, nullptr, keep);
  TEngineSimulation engine;
  const int32_t code = RunSeries(engine, r, [] { return false; });
  EXPECT_EQ(code, RunDistributionFileFailure);
  const std::string message(ShortStringView(r.message));
  // With an empty output name, the status is the failure prefix followed by the engine's message.
  const TRunOutcome o = FinishSeries(engine, code, message, false, "", 1, false);
  EXPECT_EQ(o.Status, "Failure in the simulation process: " + message);
  EXPECT_FALSE(o.Results);
}

TEST_F(SimulationRunTest, ProcessSamplesRunsAndName) {
  // 250 samples give 3 runs and 100 give 1. The file name gets "_post" before the extension, a
  // number once that name exists, and ".sae" when the second argument is true.
  EXPECT_EQ(ProcessSamplesRuns(250), 3);
  EXPECT_EQ(ProcessSamplesRuns(100), 1);
  EXPECT_EQ(ProcessSamplesFileName(Path("s.sam"), false), Path("s_post.sam"));
  WriteText(Path("s_post.sam"), "x");
  EXPECT_EQ(ProcessSamplesFileName(Path("s.sam"), false), Path("s_post1.sam"));
  EXPECT_EQ(ProcessSamplesFileName(Path("s.sam"), true), Path("s_post.sae"));
}

}  // namespace
}  // namespace tesmira::wb::test

namespace tesmira::wb::test {
namespace {

TEST_F(SimulationRunTest, SamplePathLongerThanTheRecordIsRefused) {
  // Two 60-letter folders push the sample path past 126 bytes. The read returns -1, creates no
  // variable, leaves the model unmodified and shows the whole path after the "\r".
  const std::string folder = std::string(60, 'd') + "/" + std::string(60, 'e');
  std::filesystem::create_directories(dir_ / folder);
  const std::string sam = Path(folder + "/s.sam");
  ASSERT_GT(sam.size(), 126u);
  WriteText(sam, "1\na\n0\n1    ;* n\n1\n");
  EXPECT_EQ(CreateVariablesFromSampleFile(f.wb, sam), -1);
  EXPECT_EQ(Get_TSMObjectsNumber(ObjRandomVariable), 0);
  EXPECT_EQ(f.prompt.Texts().back(),
            "The path of the sample file is longer than 126 characters:\r" + sam);
  EXPECT_FALSE(f.wb.Modified);
}

}  // namespace
}  // namespace tesmira::wb::test
