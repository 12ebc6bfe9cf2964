// The exact bytes of larger runs: every file a run leaves (sample files,
// distribution files, result files, the kept sample store) and the
// correlations it reports, as 64-bit FNV-1a hashes recorded from a run known
// good. The golden files test compares small runs with a tolerance; these
// runs have columns long enough for the results phase's binned order
// statistics and its work on several threads, and a change that speeds up
// the run must leave every byte as it was.
//
// The hashes hold for the C library's exp and log that recorded them (their
// last bits differ between libraries): on a machine whose functions give
// other bits the test is skipped, and the golden files test still runs.
// TESMIRA_PRINT_HASHES=1 prints the lines to record.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "simulation_fixture.h"

namespace {

namespace fs = std::filesystem;

uint64_t Fnv1a(const std::string& bytes, uint64_t h = 14695981039346656037ull) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Hex(uint64_t h) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The bits of the C library's functions that the samples go through.
uint64_t LibraryFingerprint() {
  std::string bits;
  for (double x : {-0.7654321, 0.1234567, 3.3, -12.75, 1e-5}) {
    for (double y : {std::exp(x), std::log(std::fabs(x)), std::sqrt(std::fabs(x))}) {
      const auto b = std::bit_cast<uint64_t>(y);
      bits.append(reinterpret_cast<const char*>(&b), sizeof b);
    }
  }
  return Fnv1a(bits);
}
constexpr uint64_t kRecordedLibrary = 0x15fca4515571c416ull;

std::string X(int k) {
  std::string name = "x";
  return name += std::to_string(k);
}

class ExactFiles : public SimulationTest {
 protected:
  // A tree of eight normal variables joined by normal copulas (the bench's
  // model), two more under other copulas, and formulas whose columns are
  // spread (a fourth power), cross zero, or are constant.
  void BuildModel() {
    for (int k = 1; k <= 8; ++k) example::AddVariable(X(k), DistNormal, k, 1 + 0.1 * k);
    for (int k = 2; k <= 8; ++k)
      ASSERT_TRUE(example::Link(X(k / 2), X(k), 0.3 + 0.05 * k, CopulaNormal));
    example::AddVariable("w9", DistWeibull, 0, 1.5, 2, 0);
    example::AddVariable("l10", DistLogUniform, 1, 1000);
    ASSERT_TRUE(example::Link("x3", "w9", -0.4, CopulaFrank));
    ASSERT_TRUE(example::Link("w9", "l10", 0.6, CopulaClayton));
    example::AddFormula("f1", "x1+x2+x3");
    example::AddFormula("f2", "x4*x5-x6");
    example::AddFormula("f3", "x1*x1*x1*x1*l10");
    example::AddFormula("f4", "x7-x8+w9");
    example::AddFormula("f5", "x2-x2");
  }

  // Each file of the folder in name order with its size and hash, then the
  // correlations of every pair of columns the run reports.
  std::string Hashes(const fs::path& folder, int code) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out = "code ";
    (out += std::to_string(code)) += '\n';
    for (const std::string& name : names) {
      const std::string bytes = ReadAll((folder / name).string());
      ((out += name) += ' ') += std::to_string(bytes.size());
      ((out += ' ') += Hex(Fnv1a(bytes))) += '\n';
    }
    std::string bits;
    for (int i = 1; i <= 15; ++i)
      for (int j = 1; j <= 15; ++j) {
        const auto b = std::bit_cast<uint64_t>(Get_sample_correlation(i, j));
        bits.append(reinterpret_cast<const char*>(&b), sizeof b);
      }
    ((out += "correlations ") += Hex(Fnv1a(bits))) += '\n';
    return out;
  }
};

TEST_F(ExactFiles, LargerRunsKeepTheirBytes) {
  const char* print = std::getenv("TESMIRA_PRINT_HASHES");
  const bool printing = print && *print && std::string(print) != "0";
  if (printing) std::printf("library %s\n", Hex(LibraryFingerprint()).c_str());
  if (!printing && LibraryFingerprint() != kRecordedLibrary)
    GTEST_SKIP() << "this C library's exp and log give other bits than the recording's";
  BuildModel();
  struct Case {
    const char* name;
    int options;
    int correlationKind;
    const char* expected;
  };
  const Case cases[] = {
      // Both sample files, rank correlations, user quantiles and
      // distribution files.
      {"text", RunWriteInputs | RunWriteOutputs, 2,
       "code 1\n"
       "f1.DIS 3232 2dc5e2f402d819bd\n"
       "f2.DIS 3232 78cb15c950ae9a84\n"
       "f3.DIS 3232 5eda931afcda0dc2\n"
       "f4.DIS 3232 40431cd631e04e94\n"
       "f5.DIS 3232 80b29e73226f4243\n"
       "model.CMM 16420 a9f38f1f4f72308b\n"
       "model.QUA 3030 88d3b3fab2d888ce\n"
       "model.SAM 13650225 a563ec42dd09e15e\n"
       "model.SIM 90048 22eeba8971db951b\n"
       "model.USE 68000 4c11190017d573a5\n"
       "model.sae 13650061 eabec7e8ab289878\n"
       "correlations bef3cb61e4f8ccb4\n"},
      // The sample store kept for the belief-net hand-over, product-moment
      // correlations.
      {"store", RunWriteInputs | RunWriteOutputs | RunWriteBinary, 1,
       "code 1\n"
       "f1.DIS 3232 2dc5e2f402d819bd\n"
       "f2.DIS 3232 78cb15c950ae9a84\n"
       "f3.DIS 3232 5eda931afcda0dc2\n"
       "f4.DIS 3232 40431cd631e04e94\n"
       "f5.DIS 3232 80b29e73226f4243\n"
       "model.CMM 16420 d1b504e66c9dbd5d\n"
       "model.QUA 3030 88d3b3fab2d888ce\n"
       "model.RVINFO 561 724f067d159e1a7a\n"
       "model.SIM 90048 62eb0fa0f8b10d86\n"
       "model.TPS 4200000 a515d8f1b1ba184d\n"
       "model.USE 68000 4c11190017d573a5\n"
       "correlations 67885d584fe91b10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / c.name;
    fs::create_directories(folder);
    SetModelFileName((folder / "model.tsm").string().c_str());
    TRunRequest r = Request(700, 4242, c.options);  // 70 000 samples
    r.correlationKind = c.correlationKind;
    r.userQuantiles = 1;
    r.distributionFile = 1;
    const std::string hashes = Hashes(folder, Run_simul(&r));
    if (printing)
      std::printf("%s:\n%s", c.name, hashes.c_str());
    else
      EXPECT_EQ(hashes, c.expected);
  }
}

}  // namespace
