// Result codes, messages, progress and the files of a run.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "env_count.h"
#include "files/sample_files.h"
#include "simulation_fixture.h"
#include "tesmira/model_files.h"
#include "tesmira/short_string.h"

using example::AddFormula;
using example::AddVariable;
using example::Link;
using example::Node;

namespace {

int g_calls = 0;
bool StopAtOnce(int32_t, int32_t) {
  ++g_calls;
  return false;
}
bool CountCalls(int32_t, int32_t) {
  ++g_calls;
  return true;
}

using RunCodes = SimulationTest;

TEST_F(RunCodes, NoRunsAndEmptyStructure) {
  TRunRequest r = Request(0, 1);
  EXPECT_EQ(Run_simul(&r), 0);
  EXPECT_EQ(Message(r), "Number of runs must be non-zero");

  AddVariable("a", DistNormal, 0, 1);
  r = Request(1, 1);
  EXPECT_EQ(Run_simul(&r), -4);
  EXPECT_EQ(Message(r), "Empty dependence structure");
}

TEST_F(RunCodes, BadParametersNameTheVariable) {
  AddVariable("a", DistNormal, 0, 1);
  AddVariable("b", DistUniform, 2, 1);  // lower bound above the upper one
  Link("a", "b", 0.5, CopulaNormal);
  TRunRequest r = Request(1, 1);
  EXPECT_EQ(Run_simul(&r), -2);
  std::string m = Message(r);
  EXPECT_NE(m.find("; check the variable `b`"), std::string::npos) << m;
  EXPECT_NE(m.rfind("; check the variable `b`"), 0u) << "the check message comes first: " << m;
}

// A variable named name whose distribution file (of 100 quantiles, as
// stored) is file.
void AddDistributionFileVariable(const std::string& name, const std::string& file) {
  TExtendedRandomVariable rv{};
  Ran_var_init(&rv);
  example::SetName(rv.distribution.name, MaxNameLength, name);
  rv.distribution.distType = DistFile100;
  example::SetName(rv.distribution.u.fileName, 253, file);
  TExtendedRandomVariable* created = nullptr;
  int32_t size = 0;
  ASSERT_GT(Create_extended_random_variable(&rv, &created, &size), 0);
}

TEST_F(RunCodes, UnreadableDistributionFile) {
  AddVariable("a", DistNormal, 0, 1);
  ASSERT_NO_FATAL_FAILURE(AddDistributionFileVariable("f", "missing.dis"));
  Link("a", "f", 0.3, CopulaNormal);
  TRunRequest r = Request(1, 1);
  EXPECT_EQ(Run_simul(&r), -2);
  EXPECT_EQ(
      Message(r),
      "Read failure or wrong format of the distribution file missing.dis; check the variable `f`");
}

// A distribution file whose quantiles decrease is sampled as it stands, and
// the run says where (the file's own line, blank lines counted), as the
// workbench's check asks it (FindFallingQuantile); equal quantiles (a step
// of the distribution) are in order. Files of 100 and 1000 quantiles alike.
TEST_F(RunCodes, DecreasingQuantilesOfADistributionFileAreSaid) {
  AddVariable("a", DistNormal, 0, 1);
  ASSERT_NO_FATAL_FAILURE(AddDistributionFileVariable("q", "q.dis"));
  Link("a", "q", 0.3, CopulaNormal);
  struct Case {
    int n, fallAt;  // the entry below the one before it (0: none)
    int line;       // the file's line of it
  } cases[] = {{100, 40, 42}, {100, 100, 102}, {1000, 1, 3}, {100, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fallAt);
    {
      std::ofstream dis(Path("q.dis"), std::ios::binary);
      dis << "0.25  -1\r\n\r\n";  // a blank second line
      for (int i = 1; i <= c.n; ++i)
        dis << i << "  " << (i / 2) - (i == c.fallAt ? 100.0 : 0.0) << "\r\n";
    }
    EXPECT_EQ(FindFallingQuantile("q.dis"), c.line);
    TRunRequest r = Request(1, 1);
    EXPECT_EQ(Run_simul(&r), RunCompleted);
    EXPECT_EQ(Message(r), c.line ? "Decreasing quantiles in the distribution file q.dis at line " +
                                       std::to_string(c.line) + "; check the variable `q`"
                                 : "");
  }
}

TEST_F(RunCodes, FormulaErrorsAndRejections) {
  AddVariable("a", DistUniform, 0, 1);
  AddVariable("b", DistUniform, 0, 1);
  Link("a", "b", 0.5, CopulaNormal);

  AddFormula("out", "a+nosuchname");
  TRunRequest r = Request(1, 1, RunWriteInputs | RunWriteOutputs);
  EXPECT_EQ(Run_simul(&r), -3);
  EXPECT_EQ(Message(r).rfind("Model integrity/parsing failure: ", 0), 0u) << Message(r);

  // Every sample rejected: nothing accepted, no message.
  TUdf* f = Fetch_UDF(1, nullptr);
  ASSERT_NE(f, nullptr);
  example::SetName(f->text, 255, "a+b");
  AddFormula("condition", "0");
  r = Request(1, 1, RunWriteInputs | RunWriteOutputs);
  EXPECT_EQ(Run_simul(&r), -5);
  EXPECT_EQ(Message(r), "No output samples produced, no output files created");

  // A division by zero in the middle of the run stops it with the evaluator's message.
  example::SetName(Fetch_UDF(0, "condition")->text, 255, "1");
  example::SetName(f->text, 255, "1/i#{0,a,0.5}");
  r = Request(2, 1, RunWriteInputs | RunWriteOutputs);
  EXPECT_EQ(Run_simul(&r), -7);
  EXPECT_NE(Message(r).find("Division by zero"), std::string::npos) << Message(r);
}

// A sample file's path is kept in 126 letters: a longer one is refused here
// rather than cut.
void SetSampleFile(TExtendedRandomVariable& rv, const std::string& file) {
  ASSERT_LE(file.size(), 126u) << "the sample file's path does not fit its 126-letter field: "
                               << file;
  example::SetName(rv.distribution.u.sample.sampleFile, 126, file);
}

// A variable named name that reads column position of a sample file.
void AddSampleFileVariable(const std::string& name, int position, const std::string& file) {
  TExtendedRandomVariable rv{};
  Ran_var_init(&rv);
  example::SetName(rv.distribution.name, MaxNameLength, name);
  rv.distribution.distType = DistSampleFile;
  ASSERT_NO_FATAL_FAILURE(SetSampleFile(rv, file));
  rv.samplePosition = static_cast<int16_t>(position);
  TExtendedRandomVariable* created = nullptr;
  int32_t size = 0;
  ASSERT_GT(Create_extended_random_variable(&rv, &created, &size), 0);
}

using RunLoop = SimulationTest;

// Generated: formulas whose results pass a double's range on some samples
// (n^k of n uniform on [1, 10], k from 300 to 420; a product past the
// largest double, a square, the gamma function), or only a single's, which
// the sample store and the distribution tables keep (1e30 n^((k-300)/10)).
// The run stops at the first such sample, naming the formula and the
// sample, as an overflow of "exp" does; the samples before it are the
// run's, and no file holds an infinity.
// TESMIRA_OVERFLOW_SEED sets the first seed, TESMIRA_OVERFLOW_CASES how
// many run (default 8).
TEST_F(RunLoop, GeneratedFormulaOverflowsStopTheRunNamingFormulaAndSample) {
  AddVariable("n", DistUniform, 1, 10);
  Node("n");
  TUdf* y = AddFormula("y", "n");
  tesmira::test::ForEachSeed(
      "TESMIRA_OVERFLOW_SEED", "TESMIRA_OVERFLOW_CASES", 8, [&](uint64_t seed) {
        std::mt19937_64 rng(seed);
        const int k = 300 + static_cast<int>(rng() % 121);
        const char* const shapes[] = {"n^%d", "1.5e308*n^(%d-300)", "sq(1e150*n^(%d-300))",
                                      "gam(140+n*(%d-300)/4)", "1e30*n^((%d-300)/10)"};
        const int shape = static_cast<int>(rng() % 5);
        const bool single = shape == 4;  // past a single's range, not a double's
        char text[64];
        std::snprintf(text, sizeof text, shapes[shape], k);
        // The value the formula computes, as a double does.
        auto value = [&](double n) {
          switch (shape) {
            case 0: return std::pow(n, k);
            case 1: return 1.5e308 * std::pow(n, k - 300);
            case 2: {
              const double x = 1e150 * std::pow(n, k - 300);
              return x * x;
            }
            case 3: return std::tgamma(140 + n * (k - 300) / 4);
            default: return 1e30 * std::pow(n, (k - 300) / 10.0);
          }
        };
        example::SetName(y->text, 255, text);
        std::filesystem::remove(Path("model.sae"));
        TRunRequest r = Request(2, static_cast<int>(seed), RunWriteInputs | RunWriteOutputs);
        const int32_t code = Run_simul(&r);
        std::string failure;
        const std::string written = ReadAll(Path("model.sae")) + ReadAll(Path("model.SAM"));
        if (written.find("Inf") != std::string::npos || written.find("inf") != std::string::npos)
          failure += " a file holds an infinity;";
        rows_.clear();
        if (std::filesystem::exists(Path("model.sae"))) ReadSae(Path("model.sae"));
        for (const auto& row : rows_) {
          // Near the limit the two computations may round apart.
          const double v = value(Value(row, "n") * (1 - 1e-6));
          if (!std::isfinite(v) || (single && !std::isfinite(static_cast<float>(v))))
            failure +=
                " a sample past the range was written (n = " + std::to_string(Value(row, "n")) +
                ");";
        }
        const std::string where = " in udf # 1 y : `" + std::string(text) + "` at sample " +
                                  std::to_string(rows_.size() + 1);
        const std::string message = Message(r);
        // The stopping sample past a single's range, or (not for the last
        // shape) already past a double's.
        const bool saidSingle =
            message.rfind("Overflow: a value past a single's range (", 0) == 0 &&
            message.size() > where.size() &&
            message.compare(message.size() - where.size() - 1, std::string::npos, ")" + where) == 0;
        const bool said =
            saidSingle || (!single && message == "Overflow: a value past a double's range" + where);
        if (code == RunCompleted) {
          if (rows_.size() != 200u)
            failure += " a completed run wrote " + std::to_string(rows_.size()) + " samples;";
        } else if (code != RunStoppedWithMessage || !said) {
          failure += " code " + std::to_string(code) + ", message\n  " + message +
                     "\nexpected\n  Overflow: a value past a single's range (...)" + where +
                     (single ? "" : "\nor\n  Overflow: a value past a double's range" + where);
        }
        if (failure.empty()) return false;
        ADD_FAILURE() << "seed " << seed << " (TESMIRA_OVERFLOW_SEED=" << seed
                      << " TESMIRA_OVERFLOW_CASES=1): " << text << ":" << failure;
        return true;
      });
}

// Runs of sample-file variables, whose files' paths must fit 126 letters: in
// a short private folder whatever TMPDIR is.
// The files of the run's folder but the source file, name to bytes.
std::map<std::string, std::string> FolderBytes(const std::string& folder,
                                               const std::string& except) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename() != except) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
    }
  return files;
}

// A value a double holds and a single does not (the sample store's and the
// distribution tables' width), from a formula or from a random variable's
// table, stops the run as a formula's overflow does: the code, the source,
// the sample and the value named, and no file holding an infinity.
TEST_F(RunLoop, ValuesPastASingleStopTheRunNamingSourceSampleAndValue) {
  AddVariable("n", DistUniform, 1, 10);
  Node("n");
  TUdf* y = AddFormula("y", "n");
  {
    std::ofstream dis(Path("huge.dis"), std::ios::binary);
    for (int i = 0; i <= 100; ++i) dis << i << "  " << (i < 50 ? "-1e39" : "2.5e39") << "\r\n";
  }
  ASSERT_NO_FATAL_FAILURE(AddDistributionFileVariable("q", "huge.dis"));
  struct Case {
    const char* formula;
    bool withQ;
    const char* message;
  } cases[] = {
      {"1e39+n*0", false,
       "Overflow: a value past a single's range (1e+39) in udf # 1 y : `1e39+n*0` at sample 1"},
      {"0-3.5e38-n*0", false,
       "Overflow: a value past a single's range (-3.5e+38) in udf # 1 y : `0-3.5e38-n*0` at "
       "sample 1"},
      {"1e300*n", false, "Overflow: a value past a single's range ("},
      {"n", true, "Overflow: a value past a single's range ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    example::SetName(y->text, 255, "n");
    TRunRequest r = Request(1, 3, RunWriteInputs | RunWriteOutputs);
    ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
    const auto before = FolderBytes(Path(""), "huge.dis");
    example::SetName(y->text, 255, c.formula);
    if (c.withQ) Node("q");
    r = Request(1, 3, RunWriteInputs | RunWriteOutputs);
    EXPECT_EQ(Run_simul(&r), RunStoppedWithMessage);
    const auto after = FolderBytes(Path(""), "huge.dis");
    for (const auto& [name, bytes] : before)
      EXPECT_TRUE(after.contains(name) && after.at(name) == bytes) << name << " replaced";
    for (const auto& [name, bytes] : after) EXPECT_TRUE(before.contains(name)) << name << " added";
    const std::string m = Message(r);
    EXPECT_EQ(m.rfind(c.message, 0), 0u) << m;
    if (c.withQ) {
      EXPECT_NE(m.find("e+39) in random variable `q` at sample 1"), std::string::npos) << m;
    }
    for (const char* file : {"model.sae", "model.SAM"}) {
      const std::string written = ReadAll(Path(file));
      EXPECT_EQ(written.find("nf"), std::string::npos) << file << " holds an infinity";
    }
  }
}

class SampleFileRun : public RunLoop {
 protected:
  SampleFileRun() { shortFolder_ = true; }
  // A run on whole files; then damage() spoils the file named source, and
  // a second run fails with message and leaves every other file as the
  // first run left it.
  void ExpectDamageSaidAndFilesKept(const std::string& source, const std::function<void()>& damage,
                                    const std::string& message) {
    TRunRequest r = Request(3, 7, RunWriteInputs | RunWriteOutputs);
    ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
    const auto before = FolderBytes(Path(""), source);
    ASSERT_TRUE(before.contains("src_post.sam") && before.contains("src_post.sae"));
    damage();
    r = Request(3, 7, RunWriteInputs | RunWriteOutputs);
    EXPECT_EQ(Run_simul(&r), RunDistributionFileFailure);
    EXPECT_EQ(Message(r), message);
    EXPECT_TRUE(FolderBytes(Path(""), source) == before)
        << "a file of the previous run was replaced or added";
  }
};

TEST_F(RunLoop, ProgressCallsAndStop) {
  AddVariable("a", DistUniform, 0, 1);
  AddVariable("b", DistUniform, 0, 1);
  Link("a", "b", 0.5, CopulaNormal);
  TRunRequest r = Request(3, 7);
  r.progress = CountCalls;
  g_calls = 0;
  EXPECT_EQ(Run_simul(&r), 1);
  EXPECT_EQ(g_calls, 33);  // 30 blocks and 3 runs
  int32_t size = 0;
  auto* data = static_cast<TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, &size));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->requested, 300);
  EXPECT_EQ(data->accepted, 300);

  r.progress = StopAtOnce;
  g_calls = 0;
  Run_simul(&r);
  EXPECT_EQ(data->requested, 0);  // no run completed: no current results
  EXPECT_EQ(data->accepted, 10);
  EXPECT_EQ(g_calls, 2);  // the stop, then the end once
}

// A stop passes over the rest of the run at once, however many samples were
// asked for: after the call that stops it, the callback is called once more,
// told the end, and no further sample is taken.
int g_stopAt = 0;
int64_t g_lastCurrent = 0, g_lastTotal = 0;
bool StopAtCall(int32_t current, int32_t total) {
  g_lastCurrent = current;
  g_lastTotal = total;
  return ++g_calls < g_stopAt;
}

TEST_F(RunLoop, StopPassesOverTheRestAtOnce) {
  AddVariable("a", DistUniform, 0, 1);
  AddVariable("b", DistUniform, 0, 1);
  Link("a", "b", 0.5, CopulaNormal);
  struct Case {
    int32_t runs;
    int stopAt;
    int32_t accepted, requested;
  } cases[] = {
      {3, 1, 10, 0},             // after the first block
      {3, 11, 100, 100},         // at the end of the first run
      {40, 167, 1520, 1500},     // after the second block of the 16th run
      {100000, 3, 30, 0},        // 10^7 requested
      {21474836, 3, 30, 0},      // 2 147 483 600 requested
      {21474836, 12, 110, 100},  // the same, one run and a block done
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    SCOPED_TRACE(c.stopAt);
    TRunRequest r = Request(c.runs, 7, RunWriteInputs);
    r.progress = StopAtCall;
    g_calls = 0;
    g_stopAt = c.stopAt;
    EXPECT_EQ(Run_simul(&r), c.requested > 0 ? 1 : 0) << Message(r);
    EXPECT_EQ(g_calls, c.stopAt + 1);
    EXPECT_EQ(g_lastCurrent, int64_t{c.runs} * 100);
    EXPECT_EQ(g_lastTotal, int64_t{c.runs} * 100);
    int32_t size = 0;
    auto* data = static_cast<TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->accepted, c.accepted);
    EXPECT_EQ(data->requested, c.requested);
    // The sample files hold the samples taken, the ".sam" header says how many.
    const std::string sam = ReadAll(Path("model.SAM"));
    const size_t count = sam.find(";*");
    ASSERT_NE(count, std::string::npos);
    EXPECT_EQ(std::stol(sam.substr(sam.rfind('\n', count) + 1)), c.accepted);
    ReadSae(Path("model.sae"));
    EXPECT_EQ(rows_.size(), static_cast<size_t>(c.accepted));
  }
}

// A formula's error stops the run where it happens, also mid-block: the
// callback is then told the end once.
TEST_F(RunLoop, FormulaErrorPassesOverTheRestAtOnce) {
  AddVariable("a", DistUniform, 0, 1);
  AddVariable("b", DistUniform, 0, 1);
  Link("a", "b", 0.5, CopulaNormal);
  AddFormula("out", "1/i#{0,a,0.5}");
  TRunRequest r = Request(21474836, 1, RunWriteInputs | RunWriteOutputs);
  r.progress = CountCalls;
  g_calls = 0;
  EXPECT_EQ(Run_simul(&r), -7);
  EXPECT_LE(g_calls, 3);
}

TEST_F(RunLoop, ConditionHalvesTheAcceptedSamples) {
  AddVariable("a", DistUniform, 0, 1);
  AddVariable("b", DistUniform, 0, 1);
  Link("a", "b", 0.0, CopulaNormal);
  AddFormula("out", "a+b");
  AddFormula("condition", "i#{0,a,0.5}");
  TRunRequest r = Request(40, 11, RunWriteInputs | RunWriteOutputs);
  ASSERT_EQ(Run_simul(&r), 1) << Message(r);
  int32_t size = 0;
  auto* data = static_cast<TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, &size));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->requested, 4000);
  // Binomial(4000, 0.5): standard deviation 31.6; allow 4.5 of them.
  EXPECT_NEAR(data->accepted, 2000, 143);
}

TEST_F(RunLoop, SameSeedSameFiles) {
  AddVariable("a", DistNormal, 0, 1);
  AddVariable("b", DistLogNormal, 1, 3);
  AddVariable("c", DistUniform, 0, 1);
  Link("a", "b", 0.6, CopulaClayton);
  Link("a", "c", -0.4, CopulaFrank);
  AddFormula("out", "a*b+c");
  std::string a, b, sae;
  for (int pass = 0; pass < 2; ++pass) {
    TRunRequest r = Request(2, 123, RunWriteInputs | RunWriteOutputs);
    ASSERT_EQ(Run_simul(&r), 1) << Message(r);
    (pass == 0 ? a : b) = ReadAll(Path("model.SAM"));
    if (pass == 0) sae = ReadAll(Path("model.sae"));
  }
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_FALSE(sae.empty());
  TRunRequest r = Request(2, 124, RunWriteInputs | RunWriteOutputs);
  ASSERT_EQ(Run_simul(&r), 1);
  EXPECT_NE(ReadAll(Path("model.SAM")), a);
}

// Two constants and their sum: every sample is the same, so the whole file is known.
TEST_F(RunLoop, SampleFilesByteExact) {
  AddVariable("x", DistConstant, 1.03125);
  AddVariable("y", DistConstant, -2.5);
  Link("x", "y", 0.0, CopulaNormal);
  AddFormula("z", "x+y");
  TRunRequest r = Request(1, 5, RunWriteInputs | RunWriteOutputs);
  ASSERT_EQ(Run_simul(&r), 1) << Message(r);
  std::string sam = ReadAll(Path("model.SAM"));
  std::string header =
      "2  ; Number of input variables (array of names goes next)\r\n"
      "x\r\ny\r\n"
      "1  ; Number of output variables (array of names goes next)\r\n"
      "z\r\n";
  ASSERT_EQ(sam.substr(0, header.size()), header);
  std::string sample = " 1.0313E+00\r\n-2.5000E+00\r\n-1.4688E+00\r\n";
  std::size_t first = sam.find(sample);
  ASSERT_NE(first, std::string::npos) << sam.substr(0, 400);
  EXPECT_EQ(sam.size() - first, 100 * sample.size());
  std::string sae = ReadAll(Path("model.sae"));
  EXPECT_EQ(sae.substr(0, sae.find("\r\n") + 2).find("x"), 0u) << sae.substr(0, 80);
}

// Positions are 1-based columns; a model saved with 0-based positions (its
// variables named after their columns, or a position 0) reads the same
// columns. Each variable takes its own column on every row.
TEST_F(SampleFileRun, SampleFileVariablesReadTheirOwnColumns) {
  const int n = 40;
  std::vector<std::array<double, 4>> source;
  {
    std::ofstream out(Path("src.sam"), std::ios::binary);
    out << "3  ; Number of input variables (array of names goes next)\r\nx\r\ny\r\nz\r\n"
        << "1  ; Number of output variables (array of names goes next)\r\no\r\n"
        << n << "  ; Number of samples\r\n";
    for (int i = 0; i < n; ++i) {
      // Exact in four digits: x in [1,2], y in [10,20], z in [100,200].
      const std::array<double, 4> row = {1 + i / 40.0, 10 + i / 4.0, 200 - i * 2.5, -1.0};
      source.push_back(row);
      for (double v : row) out << v << "\r\n";
    }
  }
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> variables;  // name, stored position
    std::vector<int> columns;                            // the column each must read
  };
  const Case cases[] = {
      {"1-based", {{"x", 1}, {"y", 2}, {"z", 3}}, {1, 2, 3}},
      {"0-based, saved earlier", {{"x", 0}, {"y", 1}, {"z", 2}}, {1, 2, 3}},
      {"0-based without the first column", {{"y", 1}, {"z", 2}}, {2, 3}},
      {"1-based, other names", {{"p", 3}, {"q", 1}}, {3, 1}},
      {"1-based beside a variable of no column", {{"x", 1}, {"z", 3}, {"w", 0}}, {1, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Init_data());
    SetModelFileName(Path("model.tsm").c_str());
    std::string sum;
    for (const auto& [name, position] : c.variables) {
      ASSERT_NO_FATAL_FAILURE(AddSampleFileVariable(name, position, Path("src.sam")));
      sum += (sum.empty() ? "" : "+") + name;
    }
    for (std::size_t k = 1; k < c.variables.size(); ++k)
      Link(c.variables[0].first, c.variables[k].first, 0.0, CopulaNormal);
    AddFormula("s", sum);
    TRunRequest r = Request(1, 1, RunWriteInputs | RunWriteOutputs);
    ASSERT_EQ(Run_simul(&r), 1) << Message(r);
    ReadSae(Path("src_post.sae"));
    ASSERT_EQ(rows_.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      double expected = 0;
      for (std::size_t k = 0; k < c.variables.size(); ++k) {
        const int column = c.columns[k];
        const double v = column == 0 ? 0.0 : source[i][static_cast<std::size_t>(column - 1)];
        EXPECT_NEAR(Value(rows_[i], c.variables[k].first), v, 1e-9) << "row " << i;
        expected += v;
      }
      EXPECT_NEAR(Value(rows_[i], "s"), expected, 1e-4 * expected) << "row " << i;
    }
  }
}

TEST_F(SampleFileRun, InputSamplesFromAFile) {
  // A source file of 250 samples of two inputs.
  {
    std::ofstream out(Path("source.sam"), std::ios::binary);
    out << "2  ; Number of input variables (array of names goes next)\r\np\r\nq\r\n"
        << "0  ; Number of output variables\r\n250  ; Number of samples\r\n";
    for (int i = 0; i < 250; ++i) out << " " << (i % 10) << ".0000E+00\r\n 1.0000E+00\r\n";
  }
  TExtendedRandomVariable rv{};
  for (int k = 0; k < 2; ++k) {
    Ran_var_init(&rv);
    example::SetName(rv.distribution.name, MaxNameLength, k == 0 ? "p" : "q");
    rv.distribution.distType = DistSampleFile;
    ASSERT_NO_FATAL_FAILURE(SetSampleFile(rv, Path("source.sam")));
    rv.samplePosition = static_cast<int16_t>(k + 1);
    TExtendedRandomVariable* out = nullptr;
    int32_t size = 0;
    ASSERT_GT(Create_extended_random_variable(&rv, &out, &size), 0);
  }
  Link("p", "q", 0.0, CopulaNormal);
  AddFormula("s", "p+q");
  TRunRequest r = Request(1, 1, RunWriteInputs | RunWriteOutputs);
  g_calls = 0;
  r.progress = CountCalls;
  ASSERT_EQ(Run_simul(&r), 1) << Message(r);
  EXPECT_EQ(g_calls, 28);  // 25 blocks and 3 runs
  int32_t size = 0;
  auto* data = static_cast<TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, &size));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->accepted, 250);
  std::string post = ReadAll(Path("source_post.sam"));
  ASSERT_FALSE(post.empty());
  EXPECT_NE(post.find("s\r\n"), std::string::npos);
  EXPECT_NE(post.find(" 9.0000E+00\r\n 1.0000E+00\r\n 1.0000E+01\r\n"), std::string::npos);
}

}  // namespace

namespace {

// The samples file a run of Sample File variables writes: the one the
// request names, even beside the source in a folder of a long path (which a
// name's 32-letter compare took for the source), and "<source>_post" when
// the request names the source itself (in any letter case) or nothing.
TEST_F(SampleFileRun, SampleFileRunsWriteTheFileTheRequestNames) {
  dir_ /= "a_folder_whose_path_is_longer_than_a_name";
  std::filesystem::create_directory(dir_);
  SetModelFileName(Path("model.tsm").c_str());
  ASSERT_GT(Path("").size(), 32u) << "the folder's path must be longer than a name";
  {
    std::ofstream out(Path("src.sam"), std::ios::binary);
    out << "1  ; Number of input variables (array of names goes next)\r\np\r\n"
        << "0  ; Number of output variables\r\n2  ; Number of samples\r\n"
        << " 1.0000E+00\r\n 2.0000E+00\r\n";
  }
  ASSERT_NO_FATAL_FAILURE(AddSampleFileVariable("p", 1, Path("src.sam")));
  Node("p");
  AddFormula("twice", "2*p");
  const std::pair<std::string, std::string> cases[] = {
      {Path("mine.sam"), "mine.sam"}, {Path("SRC.SAM"), "src_post.sam"}, {"", "src_post.sam"}};
  for (const auto& [requested, written] : cases) {
    SCOPED_TRACE(requested);
    std::filesystem::remove(Path(written));
    TRunRequest r = Request(1, 1, RunWriteInputs | RunWriteOutputs);
    tesmira::SetShortString(r.sampleFile, requested);
    ASSERT_EQ(Run_simul(&r), 1) << Message(r);
    EXPECT_NE(ReadAll(Path(written)).find("twice"), std::string::npos) << written;
  }
}

// A model of Sample File variables whose probability file exists draws its
// samples at random from the file, as many as the request asks for.
TEST_F(SampleFileRun, InputSamplesDrawnWithTheirProbabilities) {
  {
    std::ofstream out(Path("src.sam"), std::ios::binary);
    out << "1  ; Number of input variables (array of names goes next)\r\np\r\n"
        << "0  ; Number of output variables\r\n3  ; Number of samples\r\n"
        << " 1.0000E+00\r\n 2.0000E+00\r\n 3.0000E+00\r\n";
    std::ofstream prb(Path("src.PRB"), std::ios::binary);
    prb << "0.25\r\n0.75\r\n0\r\n";
  }
  ASSERT_NO_FATAL_FAILURE(AddSampleFileVariable("p", 1, Path("src.sam")));
  Node("p");
  AddFormula("twice", "2*p");
  TRunRequest r = Request(20, 3, RunWriteInputs | RunWriteOutputs);
  ASSERT_EQ(Run_simul(&r), 1) << Message(r);
  int32_t size = 0;
  auto* data = static_cast<TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, &size));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->accepted, 2000);
  // Sample 3 has probability 0; sample 1 about a quarter of the draws
  // (binomial standard deviation 19.4; 5 of them allowed).
  std::string post = ReadAll(Path("src_post.sam"));
  std::size_t ones = 0, threes = 0;
  for (std::size_t at = 0;
       (at = post.find("\r\n 1.0000E+00\r\n 2.0000E+00\r\n", at)) != std::string::npos; ++at)
    ++ones;
  for (std::size_t at = 0; (at = post.find(" 3.0000E+00", at)) != std::string::npos; ++at) ++threes;
  EXPECT_EQ(threes, 0u);
  EXPECT_NEAR(static_cast<double>(ones), 500.0, 97.0);
  char ext[256];
  FileKindExtension(FileKindInputTable, ext);
  EXPECT_FALSE(std::filesystem::exists(Path(std::string("src") + ext)))
      << "the table is deleted after the run";
}

// A source file damaged after its header (cut short, a value that is not a
// number, or one that other programs write for a value they could not
// compute) fails the run with the file, the sample, its line and what is
// wrong, whether the samples are read in order or drawn with their
// probabilities; the samples read before the damage replace none of the
// previous run's files.
TEST_F(SampleFileRun, ADamagedInputSampleFileFailsTheRunAndKeepsThePreviousFiles) {
  const int n = 300;
  std::string header =
      "2  ; Number of input variables (array of names goes next)\r\np\r\nq\r\n"
      "0  ; Number of output variables\r\n300  ; Number of samples\r\n";
  std::vector<std::string> lines;  // the values, sample by sample: p, then q
  for (int i = 1; i <= n; ++i) {
    lines.push_back(" " + std::to_string(i) + ".2251E+01");
    lines.push_back(" 1.0000E+00");
  }
  // valuesKept values; the one at index changed (its exponent letter
  // spoiled when value is empty, else replaced by value).
  auto source = [&](std::size_t valuesKept, int changed, const std::string& value) {
    std::string text = header;
    for (std::size_t k = 0; k < valuesKept && k < lines.size(); ++k) {
      std::string line = lines[k];
      if (static_cast<int>(k) == changed && value.empty()) line[line.find('E')] = '#';
      if (static_cast<int>(k) == changed && !value.empty()) line = value;
      text += line + "\r\n";
    }
    return text;
  };
  const std::string path = Path("src.sam");
  ASSERT_NO_FATAL_FAILURE(AddSampleFileVariable("p", 1, path));
  ASSERT_NO_FATAL_FAILURE(AddSampleFileVariable("q", 2, path));
  Link("p", "q", 0.0, CopulaNormal);
  AddFormula("s", "p+q");
  struct Case {
    const char* what;
    std::size_t valuesKept;
    int changed;        // index of the damaged value, -1 none
    std::string value;  // what it becomes; empty: its exponent letter spoiled
    std::string message;
  };
  const std::string damaged = "The sample file " + path + " is damaged: ";
  const std::string q100 = "sample 100 of 300, line 205: ";
  const Case cases[] = {
      {"cut inside sample 151", 301, -1, "",
       damaged + "it ends inside sample 151 of 300, before its value 2 of 2, q"},
      {"cut after sample 150", 300, -1, "", damaged + "it ends before sample 151 of 300"},
      {"a letter of sample 100 changed", 600, 198, "",
       damaged +
           "sample 100 of 300, line 204: \" 100.2251#+01\" is not a number (value 1 of 2, p)"},
      {"NaN", 600, 199, "NaN", damaged + q100 + "\"NaN\" is not a finite number (value 2 of 2, q)"},
      {"nan", 600, 199, " nan",
       damaged + q100 + "\" nan\" is not a finite number (value 2 of 2, q)"},
      {"inf", 600, 199, "inf", damaged + q100 + "\"inf\" is not a finite number (value 2 of 2, q)"},
      {"-Infinity", 600, 199, "-Infinity",
       damaged + q100 + "\"-Infinity\" is not a finite number (value 2 of 2, q)"},
      {"beyond a double", 600, 199, " 1E+400",
       damaged + q100 + "\" 1E+400\" is not a finite number (value 2 of 2, q)"},
      // The input table and the sample store keep singles.
      {"beyond a single", 600, 199, " 1E+39",
       damaged + q100 + "\" 1E+39\" is past a single's range (value 2 of 2, q)"},
      {"just beyond a single", 600, 198, "-3.5e38",
       damaged + "sample 100 of 300, line 204: \"-3.5e38\" is past a single's range (value 1 "
                 "of 2, p)"},
      {"a sentinel for a missing value", 600, 199, "1e99",
       damaged + q100 + "\"1e99\" is past a single's range (value 2 of 2, q)"},
  };
  for (bool probabilities : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (probabilities ? ", with probabilities" : ""));
      std::filesystem::remove(Path("src.PRB"));
      if (probabilities) {
        std::string prb;
        for (int i = 0; i < n; ++i) prb += "0.00333333333\r\n";
        WriteAll(Path("src.PRB"), prb);
      }
      WriteAll(path, source(lines.size(), -1, ""));
      ExpectDamageSaidAndFilesKept(
          "src.sam", [&] { WriteAll(path, source(c.valuesKept, c.changed, c.value)); }, c.message);
    }
  }
}

// A probability file that holds fewer probabilities than the sample file
// has samples, or one that is not finite or negative, would lump the mass of
// other samples on one: the run fails naming the file and where, and keeps
// the previous run's files. Lines that are not a number are skipped.
TEST_F(SampleFileRun, ADamagedProbabilityFileFailsTheRunAndKeepsThePreviousFiles) {
  const int n = 300;
  std::string sam =
      "1  ; Number of input variables (array of names goes next)\r\np\r\n"
      "0  ; Number of output variables\r\n300  ; Number of samples\r\n";
  for (int i = 1; i <= n; ++i) sam += " " + std::to_string(i) + ".0000E+00\r\n";
  const std::string path = Path("src.sam");
  WriteAll(path, sam);
  ASSERT_NO_FATAL_FAILURE(AddSampleFileVariable("p", 1, path));
  Node("p");
  AddFormula("twice", "2*p");
  // The probabilities with line `at` (1-based) made `value`, or cut to `lines` lines.
  auto probabilities = [&](int lines, int at, const std::string& value) {
    std::string prb = "probabilities of the samples\r\n";  // not a number: skipped
    for (int i = 1; i <= lines; ++i) prb += (i == at ? value : "0,0033333333") + "\r\n";
    return prb;
  };
  auto weights = [&](int lines, const std::string& each) {
    std::string prb = "probabilities of the samples\r\n";
    for (int i = 1; i <= lines; ++i) prb += each + "\r\n";
    return prb;
  };
  const std::string prbPath = Path("src.PRB");
  const std::string damaged = "The probability file " + prbPath + " is damaged: ";
  const struct {
    const char* what;
    std::string prb, message;
  } cases[] = {
      {"cut after 150 lines", probabilities(150, 0, ""),
       damaged + "it ends before the probability of sample 151 of 300"},
      {"empty", "", damaged + "it ends before the probability of sample 1 of 300"},
      {"only words", "none\r\nof these\r\n",
       damaged + "it ends before the probability of sample 1 of 300"},
      {"nan on line 100", probabilities(n, 99, "nan"),
       damaged + "line 100: \"nan\" is not a probability (sample 99 of 300)"},
      {"inf", probabilities(n, 5, " inf "),
       damaged + "line 6: \" inf \" is not a probability (sample 5 of 300)"},
      {"negative", probabilities(n, 300, "-0,25"),
       damaged + "line 301: \"-0,25\" is not a probability (sample 300 of 300)"},
      // Weights that do not sum to one would draw some samples never and
      // the last one for the mass missing.
      {"in percent", weights(n, "0.33333333333"),
       damaged + "line 5: the probabilities sum to 1.333333333 there, past one (sample 4 of 300)"},
      {"hundredths", weights(n, "0,01"),
       damaged + "line 102: the probabilities sum to 1.01 there, past one (sample 101 of 300)"},
      {"thousandths", weights(n, "0.001"), damaged + "its probabilities sum to 0.3, not one"},
      {"zeros", weights(n, "0"), damaged + "its probabilities sum to 0, not one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(prbPath, probabilities(n + 1, 7, "one word"));  // words are skipped
    ExpectDamageSaidAndFilesKept(
        "src.PRB", [&] { WriteAll(prbPath, c.prb); }, c.message);
  }
}

// Generated damage of the files other programs write: a sample file (of
// 2 or 3 columns, values written in the ways programs write them) with a
// value that is not finite ("NaN", "inf", "-Infinity", one beyond a
// double), a garbled or blank value, or cut at a random line; its
// probability file (probabilities with decimal points or commas, words
// between them) cut, emptied, or with a probability that is not finite or
// negative on a random line. Each damaged run fails saying the file, the
// sample and the line, and keeps every file of the run before byte for
// byte; an undamaged one (words in the probability file are skipped)
// completes. TESMIRA_DAMAGE_SEED sets the first seed, TESMIRA_DAMAGE_FILES
// how many run (default 24).
TEST_F(SampleFileRun, GeneratedDamageOfSampleAndProbabilityFiles) {
  const std::string sam = Path("src.sam"), prb = Path("src.PRB");
  ASSERT_NO_FATAL_FAILURE(AddSampleFileVariable("p", 1, sam));
  ASSERT_NO_FATAL_FAILURE(AddSampleFileVariable("q", 2, sam));
  Link("p", "q", 0.3, CopulaNormal);
  AddFormula("s", "p+q");
  const char* const kNotFinite[] = {"NaN",      "nan",       "inf",    "-inf",
                                    "Infinity", "-Infinity", "1E+400", "-1e999"};
  const char* const kGarbled[] = {"1.0000E+0#", "abc", "", "1,5", "0x10", "1.0.0"};
  const char* const kBadProbability[] = {"nan", "NaN", "inf", "-1", "-0,001", "1e999"};
  // Past a single's range (the input table and the sample store keep
  // singles), and at its edge, which is taken.
  const char* const kPastSingle[] = {"1E+39", "3.5e38", "-3.5E+38", "1e99", "-1e300", "4e38"};
  const char* const kAtSingle[] = {"3.4e38", "-3.4E+38", "3.40282e38", "1e-50"};
  // Weights that do not sum to one: percent, tiny, none.
  const char* const kWeights[] = {"percent", "0.01", "0,001", "0", "2e-9"};
  const char* const kNames[] = {"p", "q", "extra"};
  enum Kind {
    None,
    SamNotFinite,
    SamGarbled,
    SamCut,
    SamPastSingle,
    PrbCut,
    PrbEmpty,
    PrbBad,
    PrbSum
  };
  tesmira::test::ForEachSeed("TESMIRA_DAMAGE_SEED", "TESMIRA_DAMAGE_FILES", 24, [&](uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto pick = [&](int lo, int hi) {
      return lo + static_cast<int>(rng() % uint64_t(hi - lo + 1));
    };
    const int n = pick(1, 400), w = pick(2, 3);
    const bool withPrb = pick(0, 1) == 1;
    const Kind kind = static_cast<Kind>(pick(0, withPrb ? 8 : 4));
    // The sample file's lines, header first.
    std::vector<std::string> header = {std::to_string(w) + "  ; Number of input variables"};
    for (int c = 0; c < w; ++c) header.push_back(kNames[c]);
    header.push_back("0  ; Number of output variables");
    header.push_back(std::to_string(n) + "    ;* Number of samples per variable");
    std::vector<std::string> values;
    for (int k = 0; k < n * w; ++k) {
      char text[64];
      const double x = static_cast<double>(static_cast<int64_t>(rng() % 2000001) - 1000000) / 997;
      const char* const formats[] = {"% .4E", "%.17g", "%g", "+%g"};
      std::snprintf(text, sizeof text, formats[pick(0, 3)], x);
      values.push_back(text);
    }
    std::vector<std::string> probabilities;  // the number lines, and where they are
    std::vector<std::string> prbLines;
    std::vector<int> prbLineOf;
    for (int i = 0; i < n; ++i) {
      if (pick(0, 9) == 0) prbLines.push_back(pick(0, 1) ? "weights" : "");
      char text[32];
      std::snprintf(text, sizeof text, "%.12f", 1.0 / n);
      std::string p = text;
      if (pick(0, 1)) p[p.find('.')] = ',';
      prbLines.push_back(p);
      prbLineOf.push_back(static_cast<int>(prbLines.size()));
    }
    auto join = [](const std::vector<std::string>& lines, std::size_t count) {
      std::string text;
      for (std::size_t k = 0; k < count && k < lines.size(); ++k) text += lines[k] + "\r\n";
      return text;
    };
    auto samText = [&](const std::vector<std::string>& v, std::size_t count) {
      return join(header, header.size()) + join(v, count);
    };
    // The previous run, on whole files.
    std::filesystem::remove(prb);
    WriteAll(sam, samText(values, values.size()));
    if (withPrb) WriteAll(prb, join(prbLines, prbLines.size()));
    TRunRequest r = Request(3, 7, RunWriteInputs | RunWriteOutputs);
    if (Run_simul(&r) != RunCompleted) {
      ADD_FAILURE() << "seed " << seed << ": the run on whole files failed: " << Message(r);
      return true;
    }
    const auto before = FolderBytes(Path(""), "");
    // The damage, and what the run must say.
    std::string expected;
    const std::string samDamaged = "The sample file " + sam + " is damaged: ";
    const std::string prbDamaged = "The probability file " + prb + " is damaged: ";
    const int k = pick(0, n * w - 1), c = k % w + 1;
    const std::string sample = std::to_string(k / w + 1) + " of " + std::to_string(n);
    const std::string value =
        "value " + std::to_string(c) + " of " + std::to_string(w) + ", " + kNames[c - 1];
    std::vector<std::string> damaged = values;
    std::size_t samKept = values.size();
    std::string prbText = join(prbLines, prbLines.size());
    if (kind == None && pick(0, 1)) damaged[static_cast<std::size_t>(k)] = kAtSingle[pick(0, 3)];
    if (kind == SamNotFinite || kind == SamGarbled || kind == SamPastSingle) {
      damaged[static_cast<std::size_t>(k)] = kind == SamNotFinite ? kNotFinite[pick(0, 7)]
                                             : kind == SamGarbled ? kGarbled[pick(0, 5)]
                                                                  : kPastSingle[pick(0, 5)];
      expected = samDamaged + "sample " + sample + ", line " +
                 std::to_string(static_cast<int>(header.size()) + k + 1) + ": \"" +
                 damaged[static_cast<std::size_t>(k)] + "\" is " +
                 (kind == SamNotFinite ? "not a finite number"
                  : kind == SamGarbled ? "not a number"
                                       : "past a single's range") +
                 " (" + value + ")";
    } else if (kind == PrbSum) {
      // Every probability alike: the sum passes one on a line, or ends short of it.
      std::string each = kWeights[pick(0, 4)];
      char text[32];
      if (each == "percent") {
        std::snprintf(text, sizeof text, "%.12g", 100.0 / n);
        each = text;
      }
      std::string read = each;  // as the run reads it: a comma is a decimal point
      std::replace(read.begin(), read.end(), ',', '.');
      std::vector<std::string> lines = prbLines;
      double sum = 0;
      for (int j = 0; j < n && expected.empty(); ++j) {
        lines[static_cast<std::size_t>(prbLineOf[j] - 1)] = each;
        sum += std::stod(read);
        if (sum > 1.0 + 1e-8) {
          std::snprintf(text, sizeof text, "%.10g", sum);
          expected = prbDamaged + "line " + std::to_string(prbLineOf[j]) +
                     ": the probabilities sum to " + text + " there, past one (sample " +
                     std::to_string(j + 1) + " of " + std::to_string(n) + ")";
        }
      }
      if (expected.empty() && sum < 1.0 - 1e-8) {
        std::snprintf(text, sizeof text, "%.10g", sum);
        expected = prbDamaged + "its probabilities sum to " + text + ", not one";
      }
      prbText = join(lines, lines.size());
    } else if (kind == SamCut) {
      samKept = static_cast<std::size_t>(k);
      expected =
          samDamaged + (c == 1 ? "it ends before sample " + sample
                               : "it ends inside sample " + sample + ", before its " + value);
    } else if (kind == PrbCut || kind == PrbEmpty) {
      const int kept = kind == PrbEmpty ? 0 : pick(0, n - 1);
      prbText =
          kept == 0 ? std::string() : join(prbLines, static_cast<std::size_t>(prbLineOf[kept - 1]));
      expected = prbDamaged + "it ends before the probability of sample " +
                 std::to_string(kept + 1) + " of " + std::to_string(n);
    } else if (kind == PrbBad) {
      const int j = pick(0, n - 1);
      std::vector<std::string> lines = prbLines;
      const std::string bad = kBadProbability[pick(0, 5)];
      lines[static_cast<std::size_t>(prbLineOf[j] - 1)] = bad;
      prbText = join(lines, lines.size());
      expected = prbDamaged + "line " + std::to_string(prbLineOf[j]) + ": \"" + bad +
                 "\" is not a probability (sample " + std::to_string(j + 1) + " of " +
                 std::to_string(n) + ")";
    }
    WriteAll(sam, samText(damaged, samKept));
    if (withPrb) WriteAll(prb, prbText);
    r = Request(3, 7, RunWriteInputs | RunWriteOutputs);
    const int32_t code = Run_simul(&r);
    std::string failure;
    // A uniform weight that sums to one within the rounding is no damage (one sample of 1, say).
    const bool damage = kind != None && !(kind == PrbSum && expected.empty());
    if (!damage && code != RunCompleted)
      failure = "the run on files within their ranges failed: " + Message(r);
    if (damage && (code != RunDistributionFileFailure || Message(r) != expected))
      failure = "code " + std::to_string(code) + ", message\n  " + Message(r) + "\nexpected\n  " +
                expected;
    std::map<std::string, std::string> after = FolderBytes(Path(""), "");
    if (damage) {
      after["src.sam"] = before.at("src.sam");  // the damaged sources aside
      if (withPrb) after["src.PRB"] = before.at("src.PRB");
      if (after != before) failure += "\na file of the previous run was replaced or added";
    }
    if (failure.empty()) return false;
    ADD_FAILURE() << "seed " << seed << " (TESMIRA_DAMAGE_SEED=" << seed
                  << " TESMIRA_DAMAGE_FILES=1): " << n << " samples of " << w << " columns, damage "
                  << kind << (withPrb ? ", with probabilities" : "") << ": " << failure;
    return true;
  });
}

// An output name without the legacy results extension names the result files.
TEST_F(RunLoop, OutputNameBecomesTheBaseName) {
  AddVariable("a", DistUniform, 0, 1);
  AddVariable("b", DistUniform, 0, 1);
  Link("a", "b", 0.5, CopulaNormal);
  TRunRequest r = Request(1, 1, RunWriteInputs);
  example::SetName(r.outputName, 255, "/elsewhere/case7.out");
  ASSERT_EQ(Run_simul(&r), 1) << Message(r);
  EXPECT_TRUE(std::filesystem::exists(Path("case7.SAM")));
  char ext[256];
  FileKindExtension(FileKindLegacyResults, ext);
  EXPECT_FALSE(std::filesystem::exists(Path(std::string("case7") + ext)));
  EXPECT_FALSE(std::filesystem::exists(Path(std::string("model") + ext)));

  r = Request(1, 1, RunWriteInputs);
  example::SetName(r.outputName, 255, std::string("anything") + ext);
  ASSERT_EQ(Run_simul(&r), 1) << Message(r);
  EXPECT_TRUE(std::filesystem::exists(Path("model.SAM")));
  EXPECT_TRUE(std::filesystem::exists(Path(std::string("model") + ext)))
      << "legacy results are written";
}

// With only the selected objects written, the files hold exactly those.
TEST_F(RunLoop, SelectedObjectsOnly) {
  AddVariable("a", DistUniform, 0, 1);
  TExtendedRandomVariable* b = AddVariable("b", DistUniform, 0, 1);
  AddVariable("c", DistUniform, 0, 1);
  Link("a", "b", 0.5, CopulaNormal);
  Link("a", "c", 0.5, CopulaNormal);
  AddFormula("f", "a+b+c");
  TUdf* g = AddFormula("g", "a-c");
  void* objects[] = {g, b, nullptr};
  TRunRequest r = Request(1, 1, RunWriteInputs | RunWriteOutputs | RunWriteSelected);
  r.sampledObjects = objects;
  ASSERT_EQ(Run_simul(&r), 1) << Message(r);
  std::string sam = ReadAll(Path("model.SAM"));
  EXPECT_EQ(sam.rfind("1  ; Number of input variables (array of names goes next)\r\nb\r\n"
                      "1  ; Number of output variables (array of names goes next)\r\ng\r\n",
                      0),
            0u)
      << sam.substr(0, 200);
  std::string sae = ReadAll(Path("model.sae"));
  EXPECT_EQ(sae.substr(0, sae.find("\r\n")), "b, g");
}

int g_pumps = 0;
void CountPumps() { ++g_pumps; }

TEST_F(RunLoop, MessagePumpBetweenBlocksAndNoModel) {
  AddVariable("a", DistUniform, 0, 1);
  Node("a");
  SetMessagePumpHook(CountPumps);
  g_pumps = 0;
  TRunRequest r = Request(3, 9);
  EXPECT_EQ(Run_simul(&r), 1);
  SetMessagePumpHook(nullptr);
  EXPECT_EQ(g_pumps, 30);

  End_model_data();
  r = Request(1, 1);
  EXPECT_EQ(Run_simul(&r), -1);
  EXPECT_EQ(Message(r), "Initialization failure");
  Init_Model_data();
}

TEST_F(RunLoop, SeriesWriteNumberedFilesAndNegateTheLastSeed) {
  AddVariable("a", DistUniform, 0, 1);
  AddVariable("b", DistUniform, 0, 1);
  Link("a", "b", 0.5, CopulaNormal);
  int32_t size = 0;
  auto* data = static_cast<TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, &size));
  for (int k = 1; k <= 3; ++k) {
    TRunRequest r = Request(1, 40 + k, RunWriteInputs | RunWriteOutputs);
    r.numberOfSimulations = 3;
    r.simulationIndex = static_cast<int16_t>(k);
    ASSERT_EQ(Run_simul(&r), 1) << Message(r);
    data = static_cast<TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, &size));
    ASSERT_NE(data, nullptr);
    int seed = data->seed;  // a packed field: read by value
    EXPECT_EQ(seed, k < 3 ? 40 + k : -(40 + k));
  }
  for (const char* name : {"model001.SAM", "model002.SAM", "model003.SAM"})
    EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
}

// Tail dependence tells the copulas apart: Clayton gathers joint small values,
// Gumbel joint large ones. The seed 4638 samples every arc of a tree with the
// copula of the tree's head.
double CornerRatio(const std::string& raw) {
  std::size_t n = raw.size() / 8, low = 0, high = 0;
  for (std::size_t i = 0; i < n; ++i) {
    float u, v;
    std::memcpy(&u, raw.data() + 8 * i, 4);
    std::memcpy(&v, raw.data() + 8 * i + 4, 4);
    low += (u < 0.05f && v < 0.05f);
    high += (u > 0.95f && v > 0.95f);
  }
  return (low + 1.0) / (high + 1.0);
}

TEST_F(RunLoop, AlternativeRoutineFollowsTheHeadCopula) {
  AddVariable("a", DistUniform, 0, 1);
  AddVariable("b", DistUniform, 0, 1);
  ASSERT_TRUE(Link("a", "b", 0.7, CopulaGumbel));
  ASSERT_EQ(SetBivariateType(Node("a"), CopulaClayton), 1);
  char ext[256];
  FileKindExtension(FileKindSampleStore, ext);
  TRunRequest r = Request(100, 4639, RunWriteBinary);
  ASSERT_EQ(Run_simul(&r), 1);
  double ordinary = CornerRatio(ReadAll(Path(std::string("model") + ext)));
  r = Request(100, 4638, RunWriteBinary);
  ASSERT_EQ(Run_simul(&r), 1);
  double alternative = CornerRatio(ReadAll(Path(std::string("model") + ext)));
  EXPECT_LT(ordinary, 0.8);      // Gumbel: upper corner
  EXPECT_GT(alternative, 1.25);  // Clayton: lower corner
}

}  // namespace

// A formula that names the first formula uses its value of the same sample;
// prev of the first formula is its value of the sample before.
TEST_F(RunLoop, FormulasUseTheFirstFormulaOfTheSameSample) {
  for (const char* v : {"flow", "price", "share", "days", "rate"}) {
    AddVariable(v, DistUniform, 1, 2);
    Node(v);
  }
  AddFormula("revenue", "flow*price*share");
  AddFormula("net", "revenue - 2*days*rate");
  AddFormula("before", "prev(revenue)");
  TRunRequest r = Request(2, 5, RunWriteInputs | RunWriteOutputs);
  ASSERT_EQ(Run_simul(&r), 1) << Message(r);
  ReadSae(Path("model.sae"));
  ASSERT_EQ(rows_.size(), 200u);
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    const auto& row = rows_[k];
    double revenue = Value(row, "flow") * Value(row, "price") * Value(row, "share");
    // The files hold five significant digits.
    EXPECT_NEAR(Value(row, "revenue"), revenue, 2e-4 * revenue) << "sample " << k;
    double cost = 2 * Value(row, "days") * Value(row, "rate");
    EXPECT_NEAR(Value(row, "net"), Value(row, "revenue") - cost, 2e-4 * (revenue + cost))
        << "sample " << k;
    EXPECT_EQ(Value(row, "before"), k == 0 ? 0.0 : Value(rows_[k - 1], "revenue"))
        << "sample " << k;
  }
}

TEST_F(RunCodes, CircleThroughTheFirstFormulaIsNamed) {
  AddVariable("a", DistUniform, 0, 1);
  Node("a");
  AddFormula("revenue", "net + a");
  AddFormula("net", "revenue - 1");
  TRunRequest r = Request(1, 1, RunWriteInputs | RunWriteOutputs);
  EXPECT_EQ(Run_simul(&r), -3);
  EXPECT_EQ(Message(r), "Model integrity/parsing failure: Circular redirection: revenue -> net");
}

// A name is found by its exact match wherever it stands in the list; the
// ten-letter rule only finds names that match nowhere exactly.
TEST_F(RunLoop, NamesSharingTheirFirstTenLetters) {
  for (bool shortFirst : {true, false}) {
    SCOPED_TRACE(shortFirst ? "flowrate_1 first" : "flowrate_12 first");
    End_model_data();
    ASSERT_NE(Init_Model_data(), nullptr);
    SetModelFileName((dir_ / "model.tsm").string().c_str());
    TExtendedRandomVariable* wanted = nullptr;
    for (int k = 0; k < 2; ++k) {
      bool isShort = (k == 0) == shortFirst;
      TExtendedRandomVariable* v = AddVariable(isShort ? "flowrate_1" : "flowrate_12", DistUniform,
                                               isShort ? 0 : 100, isShort ? 1 : 101);
      Node(isShort ? "flowrate_1" : "flowrate_12");
      if (!isShort) wanted = v;
    }
    AddFormula("flowrate_1x", "flowrate_12*2");
    void* objects[] = {wanted, nullptr};
    TRunRequest r = Request(1, 3, RunWriteInputs | RunWriteOutputs | RunWriteSelected);
    r.sampledObjects = objects;
    ASSERT_EQ(Run_simul(&r), 1) << Message(r);
    ReadSae(Path("model.sae"));
    ASSERT_EQ(names_, std::vector<std::string>{"flowrate_12"});
    for (const auto& row : rows_) EXPECT_GE(row[0], 100.0);

    int32_t size = 0;
    auto* data = static_cast<TSampleData*>(Fetch_object(ObjSampleData, 0, nullptr, &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Sample_variable_exists("flowrate_12", &data->inputs), shortFirst ? 2 : 1);
    EXPECT_EQ(Sample_variable_exists("flowrate_1", &data->inputs), shortFirst ? 1 : 2);
    // Only where no name matches exactly do the first ten letters count.
    EXPECT_EQ(Sample_variable_exists("flowrate_13", &data->inputs), shortFirst ? 1 : 2);
    // An exact output comes before an input that matches by ten letters.
    void* inputs = Fetch_object(ObjInputSample, 0, nullptr, &size);
    void* outputs = Fetch_object(ObjOutputSample, 0, nullptr, &size);
    EXPECT_EQ(Fetch_sample_data(0, "flowrate_1x"), outputs);
    EXPECT_EQ(Fetch_sample_data(0, "flowrate_12"), inputs);
  }
}

// Files the run cannot write are named in its message with the reason:
// sample files whose values could not be formatted (no memory), a
// distribution file on a full device. The run fails and replaces none. The
// message holds 255 letters: the folder is short enough for two paths.
class RunFileMessages : public RunLoop {
 protected:
  RunFileMessages() { shortFolder_ = true; }
};

TEST_F(RunFileMessages, EveryFileNotWrittenIsNamed) {
  AddVariable("a", DistUniform, 0, 1);
  Node("a");
  AddFormula("y", "a*2");
  TRunRequest r = Request(10, 1, RunWriteInputs | RunWriteOutputs);
  tesmira::SetSampleFormatFault(0);
  const int32_t code = Run_simul(&r);
  tesmira::SetSampleFormatFault(-1);
  EXPECT_EQ(code, RunFileFailure);
  EXPECT_EQ(Message(r).rfind("Failed to write sample file " + Path("model.SAM") +
                                 ": not enough memory; Failed to write sample file " +
                                 Path("model.sae") + ": not enough memory; Not written either",
                             0),
            0u)
      << Message(r);
  EXPECT_FALSE(std::filesystem::exists(Path("model.SAM")));
  EXPECT_FALSE(std::filesystem::exists(Path("model.SIM")));

  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
  std::filesystem::create_symlink("/dev/full", Path("y.DIS"));
  r = Request(10, 1, 0);
  r.distributionFile = 1;
  EXPECT_EQ(Run_simul(&r), RunFileFailure);
  EXPECT_EQ(Message(r).rfind("Failed to write distribution file " + Path("y.DIS") +
                                 ": No space left on device; Not written either",
                             0),
            0u)
      << Message(r);
}
