// The files of small fixed-seed runs: every file a run leaves in its folder
// (sample files, distribution files, result files) is compared with the one
// recorded when the run was known good, kept compressed under golden/. A
// change to how the files are written must leave them as they are.
//
// Names and sizes must match exactly, and so must every text that is not a
// number. Numbers are compared with a tolerance, so that the last bits of the
// C library's exp and log, which differ between libraries and machines, do
// not fail the test: a number printed in a text file may differ by one unit
// of its fifth significant digit (the sample files print five), and a binary
// double or extended real by a relative 1e-12. A failure names the file and
// shows its first difference.
//
// TESMIRA_WRITE_GOLDEN=1 records the files anew (and checks nothing).
// Each recorded file is the run's file compressed with gzip: read a text one
// with `zcat golden/single/model.sae.gz`, a binary one (".SIM", ".USE",
// ".DIS", ...) with `zcat golden/single/model.SIM.gz | od -A d -t x1`.
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "simulation_fixture.h"

using example::AddFormula;
using example::AddVariable;
using example::Link;

namespace {

namespace fs = std::filesystem;

std::string ReadGz(const fs::path& path) {
  std::string bytes;
  gzFile f = gzopen(path.string().c_str(), "rb");
  if (!f) return bytes;
  char buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<std::size_t>(n));
  gzclose(f);
  return bytes;
}

bool WriteGz(const fs::path& path, const std::string& bytes) {
  gzFile f = gzopen(path.string().c_str(), "wb9");
  if (!f) return false;
  const bool ok = bytes.empty() || gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                                       static_cast<int>(bytes.size());
  return gzclose(f) == Z_OK && ok;
}

bool IsText(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\r' || u == '\n' || u == '\t' || (u >= 32 && u < 127);
  });
}

bool Close(double a, double b, double relative) {
  if (std::memcmp(&a, &b, sizeof a) == 0 || a == b) return true;
  return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

// A number as printed: its value and one unit of its last significant digit
// when it has five or more of them (a sample value), else 0 (a count).
bool ParseNumber(const std::string& token, double& value, double& unit) {
  const char* end = token.data() + token.size();
  const auto r = std::from_chars(token.data(), end, value);
  if (r.ec != std::errc() || r.ptr != end) return false;
  int digits = 0;
  for (char c : token) {
    if (c == 'e' || c == 'E') break;
    if (c >= '0' && c <= '9') ++digits;
  }
  unit = digits >= 5 && value != 0
             ? std::pow(10.0, std::floor(std::log10(std::fabs(value))) - digits + 1)
             : 0;
  return true;
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == ';') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

// The first difference between a recorded file and the file a run left, or
// "" when they agree within the tolerances above.
std::string FirstDifference(const std::string& name, const std::string& expected,
                            const std::string& actual) {
  if (expected.size() != actual.size())
    return name + ": " + std::to_string(actual.size()) + " bytes, expected " +
           std::to_string(expected.size());
  if (expected == actual) return "";
  if (IsText(expected) && IsText(actual)) {
    std::size_t e = 0, a = 0;
    for (int line = 1; e < expected.size(); ++line) {
      const std::size_t ee = std::min(expected.find('\n', e), expected.size());
      const std::size_t ae = std::min(actual.find('\n', a), actual.size());
      const std::string el = expected.substr(e, ee - e), al = actual.substr(a, ae - a);
      if (el != al) {
        const std::vector<std::string> et = Tokens(el), at = Tokens(al);
        bool same = et.size() == at.size();
        for (std::size_t k = 0; same && k < et.size(); ++k) {
          double x, y, ux, uy;
          if (et[k] == at[k]) continue;
          same = ParseNumber(et[k], x, ux) && ParseNumber(at[k], y, uy) && ux > 0 &&
                 std::fabs(x - y) <= ux * 1.0001;
        }
        if (!same)
          return name + " line " + std::to_string(line) + ": \"" + al + "\", expected \"" + el +
                 "\"";
      }
      e = ee + 1;
      a = ae + 1;
    }
    return "";
  }
  // Binary: extended reals in the quantile file, doubles elsewhere.
  const bool extended = name.size() > 4 && name.substr(name.size() - 4) == ".QUA";
  const std::size_t width = extended ? 10 : 8;
  if (expected.size() % width != 0) {
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(expected.begin(), expected.end(), actual.begin()).first - expected.begin());
    return name + ": byte " + std::to_string(at) + " differs";
  }
  for (std::size_t at = 0; at < expected.size(); at += width) {
    double x, y;
    if (extended) {
      long double lx = 0, ly = 0;
      std::memcpy(&lx, expected.data() + at, 10);
      std::memcpy(&ly, actual.data() + at, 10);
      x = static_cast<double>(lx);
      y = static_cast<double>(ly);
    } else {
      std::memcpy(&x, expected.data() + at, 8);
      std::memcpy(&y, actual.data() + at, 8);
    }
    if (!Close(x, y, 1e-12)) {
      char text[160];
      std::snprintf(text, sizeof text, ": value %zu (byte %zu) %.17g, expected %.17g", at / width,
                    at, y, x);
      return name + text;
    }
  }
  return "";
}

int g_progressCalls = 0;
int g_stopAtCall = 0;
bool StopGoldenRunAtCall(int32_t, int32_t) { return ++g_progressCalls < g_stopAtCall; }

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

  // Every file of the folder in name order.
  static std::vector<std::string> Files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The run's codes and messages, then each file's name and size, one line
  // each.
  static std::string Listing(const fs::path& folder, const std::string& runs) {
    std::string out = runs;
    for (const std::string& name : Files(folder))
      out += name + " " + std::to_string(fs::file_size(folder / name)) + "\n";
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
    std::string message(static_cast<std::size_t>(GetRunMessage(nullptr, 0)), '\0');
    GetRunMessage(message.data(), static_cast<int32_t>(message.size() + 1));
    const std::string folder = dir_.string() + "/";
    for (std::size_t at; (at = message.find(folder)) != std::string::npos;)
      message.replace(at, folder.size(), "");
    return "code " + std::to_string(code) + " [" + message + "]\n";
  }

  std::vector<void*> objects_;
};

TEST_F(GoldenFiles, RunsLeaveTheirRecordedFiles) {
  const char* write = std::getenv("TESMIRA_WRITE_GOLDEN");
  const bool writeGolden = write && *write && std::string(write) != "0";
  BuildModel();
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      // Rank correlations, user quantiles and distribution files.
      {"single",
       "code 1 []\n"
       "condition.DIS 3232\n"
       "model.CMM 16312\n"
       "model.QUA 3030\n"
       "model.SAM 434547\n"
       "model.SIM 90048\n"
       "model.USE 68000\n"
       "model.sae 434385\n"
       "p.DIS 3232\n"
       "q.DIS 3232\n"
       "r.DIS 3232\n"
       "s.DIS 3232\n"},
      // A series of three simulations collecting its samples in one file named
      // ".SAP", which appends drawn pairs after each simulation.
      {"series",
       "code 1 []\n"
       "code 1 []\n"
       "code 1 []\n"
       "all.SAP.sae 517533\n"
       "all.SAP.sam 564495\n"
       "model.CMM 16312\n"
       "model.QUA 3030\n"
       "model.SIM 90048\n"},
      // Stopped by the progress callback half-way through a run: the files
      // hold the samples accepted before the stop.
      {"stopped",
       "code 1 []\n"
       "model.CMM 16312\n"
       "model.QUA 3030\n"
       "model.SAM 218227\n"
       "model.SIM 90048\n"
       "model.sae 218065\n"},
      // Selected objects only, in the order they were selected.
      {"selected",
       "code 1 []\n"
       "model.CMM 16312\n"
       "model.QUA 3030\n"
       "model.SAM 111508\n"
       "model.SIM 90048\n"
       "model.sae 111346\n"},
      // Three numbered files, a series with separate files.
      {"separate",
       "code 1 []\n"
       "code 1 []\n"
       "code 1 []\n"
       "model.CMM 16312\n"
       "model.QUA 3030\n"
       "model.SIM 90048\n"
       "model001.SAM 172259\n"
       "model001.sae 172097\n"
       "model002.SAM 173780\n"
       "model002.sae 173618\n"
       "model003.SAM 174456\n"
       "model003.sae 174294\n"},
      // The ".sam" file on a full device: the run fails, names every file it
      // did not write, and replaces none.
      {"full",
       "code -8 [Failed to write sample file full/model.SAM: No space left on device; Not "
       "written either, the previous files stay: full/model.SIM, full/model.CMM, full/model.QUA, "
       "full/model.sae]\n"},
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
      r.progress = StopGoldenRunAtCall;
      WriteAll((folder / "model.SAM").string(), "old");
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
    const fs::path golden = fs::path(TESMIRA_GOLDEN_DIR) / name;
    if (writeGolden) {
      fs::remove_all(golden);
      fs::create_directories(golden);
      for (const std::string& file : Files(folder))
        ASSERT_TRUE(WriteGz(golden / (file + ".gz"), ReadAll((folder / file).string()))) << file;
      continue;
    }
    EXPECT_EQ(Listing(folder, runs), c.expected);
    for (const std::string& file : Files(folder)) {
      const fs::path recorded = golden / (file + ".gz");
      ASSERT_TRUE(fs::exists(recorded)) << recorded;
      EXPECT_EQ(FirstDifference(file, ReadGz(recorded), ReadAll((folder / file).string())), "");
    }
  }
  if (writeGolden) GTEST_SKIP() << "golden files written to " << TESMIRA_GOLDEN_DIR;
}

}  // namespace
