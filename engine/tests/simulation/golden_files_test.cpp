// The files of small fixed-seed runs, byte for byte: every file a run leaves
// in its folder (sample files, distribution files, result files) is hashed
// and the listing compared with the one recorded when the run was known
// good. A change to how the files are written must leave them as they are.
//
// The model avoids the normal distributions and the normal and Gumbel
// copulas, whose last bits may change with their special functions; what is
// checked here is how the samples reach the files.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "simulation_fixture.h"

using example::AddFormula;
using example::AddVariable;
using example::Link;

namespace {

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

int g_progressCalls = 0;
int g_stopAtCall = 0;
bool StopAtCall(int32_t, int32_t) { return ++g_progressCalls < g_stopAtCall; }

class GoldenFiles : public SimulationTest {
 protected:
  // Two trees over eight variables of five distribution types, four copula
  // types; formulas over both and a condition that rejects some samples (so
  // that the ".sam" header's count is corrected).
  void BuildModel() {
    AddVariable("u1", DistUniform, 0, 10);
    objects_.push_back(AddVariable("l2", DistLogUniform, 1, 100));
    AddVariable("e3", DistExponential, 0.5);
    objects_.push_back(AddVariable("w4", DistWeibull, 0, 1.5, 2, 0));
    AddVariable("t5", DistTriangular, 0, 1, 0, 4);
    AddVariable("u6", DistUniform, -1, 1);
    AddVariable("u7", DistUniform, 0, 1);
    AddVariable("e8", DistExponential, 2, 0, 0, 1);
    ASSERT_TRUE(Link("u1", "l2", 0.6, CopulaFrank));
    ASSERT_TRUE(Link("u1", "e3", 0.5, CopulaClayton));
    ASSERT_TRUE(Link("l2", "w4", -0.4, CopulaDiagonalBand));
    ASSERT_TRUE(Link("e3", "t5", 0.3, CopulaElliptical));
    ASSERT_TRUE(Link("t5", "u6", -0.3, CopulaFrank));
    ASSERT_TRUE(Link("u7", "e8", 0.7, CopulaClayton + 1));
    AddFormula("s", "u1+l2*e3");
    objects_.insert(objects_.begin(), AddFormula("p", "w4*t5-u6"));
    objects_.push_back(AddFormula("r", "s/(1+u7)"));
    AddFormula("q", "e8*e8-1e-7");
    AddFormula("condition", "i#{0,u7,0.85}");
    objects_.push_back(nullptr);
  }

  // Every file of the folder: name, size and hash, one line each, in name
  // order, after the run's code and message.
  static std::string Listing(const std::filesystem::path& folder, const std::string& runs) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out = runs;
    char line[160];
    for (const std::string& name : names) {
      std::string bytes = ReadAll((folder / name).string());
      std::snprintf(line, sizeof line, "%s %zu %016llx\n", name.c_str(), bytes.size(),
                    static_cast<unsigned long long>(Fnv1a(bytes)));
      out += line;
    }
    return out;
  }

  // Runs the request in a folder of its own (the model's file moves there)
  // and notes its code and message.
  std::filesystem::path Folder(const std::string& name) {
    std::filesystem::path folder = dir_ / name;
    std::filesystem::create_directories(folder);
    SetModelFileName((folder / "model.tsm").string().c_str());
    return folder;
  }
  // The message names files by their path below the test's folder.
  std::string Run(TRunRequest& r) const {
    int code = Run_simul(&r);
    std::string message = Message(r);
    const std::string folder = dir_.string() + "/";
    for (std::size_t at; (at = message.find(folder)) != std::string::npos;)
      message.replace(at, folder.size(), "");
    return "code " + std::to_string(code) + " [" + message + "]\n";
  }

  std::vector<void*> objects_;
};

TEST_F(GoldenFiles, RunsLeaveTheirRecordedFiles) {
  BuildModel();
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      // Rank correlations, user quantiles and distribution files.
      {"single",
       "code 1 []\n"
       "condition.DIS 3232 a4c229a627751f32\n"
       "model.CMM 16312 f45b14008831b568\n"
       "model.QUA 3030 a44377e17290367f\n"
       "model.SAM 434547 7edfab8f4872a18f\n"
       "model.SIM 90048 587f5a434b7dd6bb\n"
       "model.USE 68000 4c11190017d573a5\n"
       "model.sae 434385 4336d95a5ff10407\n"
       "p.DIS 3232 860e491392886616\n"
       "q.DIS 3232 f3cfb98e074d5a68\n"
       "r.DIS 3232 e37c50522c9080b4\n"
       "s.DIS 3232 97997b4f6b03c172\n"},
      // A series of three simulations collecting its samples in one file named
      // ".SAP", which appends drawn pairs after each simulation.
      {"series",
       "code 1 []\n"
       "code 1 []\n"
       "code 1 []\n"
       "all.SAP.sae 517533 2df6bcaf5e350d97\n"
       "all.SAP.sam 564495 bfe9e9c2ba3d19ab\n"
       "model.CMM 16312 8eae4190d50ccb58\n"
       "model.QUA 3030 646681d65d5452e5\n"
       "model.SIM 90048 a2f9617c137f1f32\n"},
      // Stopped by the progress callback half-way through a run.
      {"stopped",
       "code 1 []\n"
       "model.CMM 16312 e36672b58ad91195\n"
       "model.QUA 3030 b868ae07c954091f\n"
       "model.SAM 218227 370b97f40555c891\n"
       "model.SIM 90048 a0fa0a5bace53ca2\n"
       "model.sae 218065 05984f593f14d74d\n"},
      // Selected objects only, in the order they were selected.
      {"selected",
       "code 1 []\n"
       "model.CMM 16312 50727b3944bccff2\n"
       "model.QUA 3030 da381757f3aa44dc\n"
       "model.SAM 111508 6a5afe3edb0c28d8\n"
       "model.SIM 90048 e9a5d8265cc419e6\n"
       "model.sae 111346 acee44c20ed5a33f\n"},
      // Three numbered files, a series with separate files.
      {"separate",
       "code 1 []\n"
       "code 1 []\n"
       "code 1 []\n"
       "model.CMM 16312 08fd2fdff7678649\n"
       "model.QUA 3030 eab080688a303f53\n"
       "model.SIM 90048 9853e10895db5198\n"
       "model001.SAM 172259 51e8048456c77b5d\n"
       "model001.sae 172097 f67efc3dfba31b03\n"
       "model002.SAM 173780 baed988fdd85b092\n"
       "model002.sae 173618 3d1f13d6ee77ed2e\n"
       "model003.SAM 174456 976237a962fac79e\n"
       "model003.sae 174294 c2c0b3ec6b157fe9\n"},
      // The ".sam" file on a full device: the run goes on without it.
      {"full",
       "code 1 [Failed to write sample file full/model.SAM]\n"
       "model.CMM 16312 690879f6c4adef13\n"
       "model.QUA 3030 227034a52b0d35b1\n"
       "model.SIM 90048 82a4cb793641eaf6\n"
       "model.sae 1441287 2c7c313681b2b5d7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    std::filesystem::path folder = Folder(name);
    std::string runs;
    if (name == "single") {
      TRunRequest r = Request(30, 2024, RunWriteInputs | RunWriteOutputs);
      r.correlationKind = 2;
      r.userQuantiles = 1;
      r.distributionFile = 1;
      runs += Run(r);
    } else if (name == "series" || name == "separate") {
      for (int k = 1; k <= 3; ++k) {
        TRunRequest r = Request(12, k == 1 ? 77 : -1, RunWriteInputs | RunWriteOutputs);
        r.numberOfSimulations = 3;
        r.simulationIndex = static_cast<int16_t>(k);
        r.separateSampleFiles = name == "separate";
        if (name == "series")
          example::SetName(r.sampleFile, 255, (folder / "all.SAP.sam").string());
        runs += Run(r);
      }
    } else if (name == "stopped") {
      TRunRequest r = Request(40, 5, RunWriteInputs | RunWriteOutputs);
      g_progressCalls = 0;
      g_stopAtCall = 167;  // after the second block of the 16th run
      r.progress = StopAtCall;
      runs += Run(r);
    } else if (name == "selected") {
      TRunRequest r = Request(25, 31, RunWriteInputs | RunWriteOutputs | RunWriteSelected);
      r.sampledObjects = objects_.data();
      runs += Run(r);
    } else if (name == "full") {
      if (!std::filesystem::exists("/dev/full")) continue;
      std::filesystem::create_symlink("/dev/full", folder / "model.SAM");
      TRunRequest r = Request(100, 8, RunWriteInputs | RunWriteOutputs);
      runs += Run(r);
    }
    std::string listing = Listing(folder, runs);
    EXPECT_EQ(listing, c.expected);
  }
}

}  // namespace
