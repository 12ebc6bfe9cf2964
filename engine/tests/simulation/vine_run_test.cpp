// Vines and correlation matrices sampled by the run: rank correlations of the
// written samples against the structure's values, the alternative routine,
// refusals, and nothing of one run surviving into the next. Uniform(0, 1)
// marginals at resolution 10000; n = 20000 samples, so a Spearman
// coefficient has a standard error below 1/sqrt(n) = 0.0071 and the
// tolerance is 4 of them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "dependence/copula_vine_solver.h"
#include "dependence/copulas.h"
#include "model/store.h"
#include "rank_statistics.h"
#include "sanitized_build.h"
#include "simulation_fixture.h"
#include "tesmira/vines.h"

using example::AddVariable;
using example::Link;
using example::Node;
using tesmira::test::Spearman;

namespace {

constexpr int kRuns = 200;
constexpr int kSamples = kRuns * 100;
const double kTolerance = 4.0 / std::sqrt(double(kSamples));

class VineRun : public SimulationTest {
 protected:
  // Uniform variables x1..xn.
  void Variables(int n) {
    for (int k = 1; k <= n; ++k) ASSERT_TRUE(AddVariable(Name(k), DistUniform, 0, 1));
  }
  static std::string Name(int k) { return std::string("x").append(std::to_string(k)); }
  static void* N(int k) { return Node(Name(k)); }

  // A chain x1 - x2 - ... - xn (D-vine) or a star under x1 (canonical vine,
  // matrix), of the given type and copula; the current structure.
  void Structure(int n, bool chain, int type, int copula) {
    Variables(n);
    for (int k = 2; k <= n; ++k) ASSERT_TRUE(Link(Name(chain ? k - 1 : 1), Name(k), 0.0, copula));
    SetCurrentDependenceStructureRoot(N(1), "");
    ASSERT_EQ(SetDependenceType(nullptr, type), 1);
    for (int k = 1; k <= n; ++k) ASSERT_EQ(SetBivariateType(N(k), copula), 1);
  }

  // The columns of the sample store of the last run.
  std::vector<std::vector<float>> Samples(int n) {
    char ext[256];
    FileKindExtension(FileKindSampleStore, ext);
    const std::string raw = ReadAll(Path(std::string("model") + ext));
    const std::size_t count = raw.size() / (4 * std::size_t(n));
    std::vector<std::vector<float>> c(static_cast<std::size_t>(n), std::vector<float>(count));
    for (std::size_t i = 0; i < count; ++i)
      for (std::size_t k = 0; k < std::size_t(n); ++k)
        std::memcpy(&c[k][i], raw.data() + (i * n + k) * 4, 4);
    return c;
  }

  std::vector<std::vector<float>> Run(int n, int seed) {
    TRunRequest r = Request(kRuns, seed, RunWriteBinary);
    r.resolution = 10000;
    EXPECT_EQ(Run_simul(&r), 1) << Message(r);
    return Samples(n);
  }

  // Sets the cells of the current 4 x 4 matrix over x1..x4, runs, and
  // checks every pair's rank correlation against its cell.
  void FillAndReach(const double (&r)[4][4], int seed) {
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) ASSERT_TRUE(CMatrix_SetCell(N(i + 1), N(j + 1), r[i][j]));
    const auto c = Run(4, seed);
    ASSERT_EQ(c[0].size(), std::size_t(kSamples));
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        EXPECT_NEAR(Spearman(c[i], c[j]), r[i][j], kTolerance) << i << "," << j;
  }
};

TEST_F(VineRun, CorrelationMatrixIsReachedCellByCell) {
  // clang-format off
  const double r[4][4] = {{1, 0.6, 0.3, -0.2},
                          {0.6, 1, 0.5, 0.1},
                          {0.3, 0.5, 1, 0.4},
                          {-0.2, 0.1, 0.4, 1}};
  // clang-format on
  Structure(4, false, DepCorrelationMatrix, CopulaNormal);
  ASSERT_TRUE(CMatrix_Initialize());
  FillAndReach(r, 31);
}

TEST_F(VineRun, ATreeMadeAMatrixIsSampledCellByCell) {
  // A tree x1 -> {x2, x3}, x3 -> x4 typed as a matrix: initialising it
  // chains the four members, and every cell is reached.
  // clang-format off
  const double r[4][4] = {{1, 0.5, 0.3, 0.6},
                          {0.5, 1, 0.4, 0.2},
                          {0.3, 0.4, 1, -0.3},
                          {0.6, 0.2, -0.3, 1}};
  // clang-format on
  Variables(4);
  ASSERT_TRUE(Link(Name(1), Name(2), 0.2, CopulaNormal));
  ASSERT_TRUE(Link(Name(1), Name(3), 0.2, CopulaNormal));
  ASSERT_TRUE(Link(Name(3), Name(4), 0.2, CopulaNormal));
  SetCurrentDependenceStructureRoot(N(1), "");
  ASSERT_EQ(SetDependenceType(nullptr, DepCorrelationMatrix), 1);
  ASSERT_TRUE(CMatrix_Initialize());
  FillAndReach(r, 17);
}

TEST_F(VineRun, MatrixConvertedToAVineIsReachedCellByCell) {
  // The matrix turned into a canonical vine (as a run from the workbench
  // does) and into a D-vine samples the same matrix. The conditional levels
  // were once off by up to 0.023 here (transport-downtime of the vines
  // example), so the sample is 10 times larger: tolerance 4 / sqrt(200000).
  constexpr int runs = 2000;
  const double tolerance = 4.0 / std::sqrt(runs * 100.0);
  // clang-format off
  const double r[4][4] = {{1, 0.5, 0.3, 0.6},
                          {0.5, 1, 0.4, 0.2},
                          {0.3, 0.4, 1, -0.3},
                          {0.6, 0.2, -0.3, 1}};
  // clang-format on
  Structure(4, false, DepCorrelationMatrix, CopulaNormal);
  ASSERT_TRUE(CMatrix_Initialize());
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) ASSERT_TRUE(CMatrix_SetCell(N(i + 1), N(j + 1), r[i][j]));
  for (int type : {DepCanonicalVine, DepDVine}) {
    if (type == DepCanonicalVine)
      ASSERT_TRUE(CMatrix_Verify(true));
    else
      ASSERT_EQ(CMatrix_toMorvik(nullptr, 0), 1);
    ASSERT_EQ(GetDependenceType(N(1)), type);
    TRunRequest request = Request(runs, 23, RunWriteBinary);
    request.resolution = 10000;
    ASSERT_EQ(Run_simul(&request), 1) << Message(request);
    const auto c = Samples(4);
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        EXPECT_NEAR(Spearman(c[i], c[j]), r[i][j], tolerance) << type << ": " << i << "," << j;
    ASSERT_TRUE(MatchAndSwapDepStructures(DepCorrelationMatrix));
    ReleaseSavedStructure();
  }
}

TEST_F(VineRun, NormalDVineGivesThePeeledRankCorrelation) {
  // rho13 = rho12 rho23 with rho = 2 sin(pi 0.5 / 6); its rank correlation
  // is (6 / pi) asin(rho13 / 2) = 0.2563.
  Structure(3, true, DepDVine, CopulaNormal);
  ASSERT_TRUE(Vine_SetCorrValue(N(1), 1, 0.5));
  ASSERT_TRUE(Vine_SetCorrValue(N(2), 1, 0.5));
  ASSERT_TRUE(Vine_SetCorrValue(N(1), 2, 0.0));
  const auto c = Run(3, 7);
  EXPECT_NEAR(Spearman(c[0], c[1]), 0.5, kTolerance);
  EXPECT_NEAR(Spearman(c[1], c[2]), 0.5, kTolerance);
  EXPECT_NEAR(Spearman(c[0], c[2]), 0.2563, kTolerance);
}

TEST_F(VineRun, FrankDVineAndClaytonCanonicalVineReachTheirFirstLevel) {
  // Six-node Frank D-vine (neighbours) beside a four-node Clayton canonical
  // vine (root with each other node), in one model, under both routines.
  const double chain[5] = {0.7, -0.4, 0.5, 0.3, 0.6};
  const double star[3] = {0.6, 0.8, -0.6};
  Variables(10);
  for (int k = 2; k <= 6; ++k) ASSERT_TRUE(Link(Name(k - 1), Name(k), 0.0, CopulaFrank));
  for (int k = 8; k <= 10; ++k) ASSERT_TRUE(Link(Name(7), Name(k), 0.0, CopulaClayton));
  SetCurrentDependenceStructureRoot(N(1), "");
  ASSERT_EQ(SetDependenceType(nullptr, DepDVine), 1);
  SetCurrentDependenceStructureRoot(N(7), "");
  ASSERT_EQ(SetDependenceType(nullptr, DepCanonicalVine), 1);
  for (int k = 1; k <= 10; ++k)
    ASSERT_EQ(SetBivariateType(N(k), k <= 6 ? CopulaFrank : CopulaClayton), 1);
  SetCurrentDependenceStructureRoot(N(1), "");
  for (int k = 1; k <= 5; ++k) ASSERT_TRUE(Vine_SetCorrValue(N(k), 1, chain[k - 1]));
  ASSERT_TRUE(Vine_SetCorrValue(N(1), 2, 0.3));  // conditional values take part too
  ASSERT_TRUE(Vine_SetCorrValue(N(2), 3, -0.2));
  SetCurrentDependenceStructureRoot(N(7), "");
  for (int k = 8; k <= 10; ++k) ASSERT_TRUE(Vine_SetCorrValue(N(k), 1, star[k - 8]));
  ASSERT_TRUE(Vine_SetCorrValue(N(9), 2, 0.5));
  SetCurrentDependenceStructureRoot(nullptr, "");
  for (int seed : {99, 4638}) {
    const auto c = Run(10, seed);
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(Spearman(c[k], c[k + 1]), chain[k], kTolerance) << seed << " " << k;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(Spearman(c[6], c[7 + k]), star[k], kTolerance) << seed << " " << k;
    EXPECT_NEAR(Spearman(c[0], c[7]), 0.0, kTolerance);  // two structures, independent
  }
}

TEST_F(VineRun, CompositeNodePassesItsValueToTheVine) {
  // a - b is a tree; a - (composite) - v1 joins the canonical vine v1 {v2, v3}
  // into it: the vine's root takes the composite node's value, its members
  // keep the vine's rank correlations with the root.
  for (const char* x : {"v1", "v2", "v3", "a", "b"}) ASSERT_TRUE(AddVariable(x, DistUniform, 0, 1));
  ASSERT_TRUE(Link("v1", "v2", 0.0, CopulaFrank));
  ASSERT_TRUE(Link("v1", "v3", 0.0, CopulaFrank));
  SetCurrentDependenceStructureRoot(Node("v1"), "");
  ASSERT_EQ(SetDependenceType(nullptr, DepCanonicalVine), 1);
  ASSERT_TRUE(Vine_SetCorrValue(Node("v2"), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(Node("v3"), 1, -0.5));
  SetCurrentDependenceStructureRoot(nullptr, "");
  ASSERT_TRUE(Link("a", "b", 0.5, CopulaFrank));
  void* a = Node("a");
  void* target = a;
  int32_t position = 0;
  ASSERT_TRUE(Process_dep_node(Node("v1"), &target, &position, DepNodeAttach));
  ASSERT_EQ(GetNumberOfDepNodes(true), 6);  // the composite node came in
  void* composite = Fetch_dep_node(6, nullptr);
  ASSERT_TRUE(IsCompositeNode(composite));
  ASSERT_TRUE(Set_node_correlation_with_parent(composite, 0.7f));
  ASSERT_EQ(SetBivariateType(composite, CopulaFrank), 1);
  const auto c = Run(6, 12);                           // the composite node has a column of its own
  EXPECT_NEAR(Spearman(c[3], c[4]), 0.5, kTolerance);  // a, b
  EXPECT_NEAR(Spearman(c[3], c[0]), 0.7, kTolerance);  // a, v1 through the composite node
  EXPECT_NEAR(Spearman(c[0], c[1]), 0.6, kTolerance);  // the vine below it
  EXPECT_NEAR(Spearman(c[0], c[2]), -0.5, kTolerance);
}

bool StopVineRunAtOnce(int32_t, int32_t) { return false; }

TEST_F(VineRun, NothingSurvivesFromAStoppedRun) {
  Structure(2, true, DepDVine, CopulaNormal);
  ASSERT_TRUE(Vine_SetCorrValue(N(1), 1, 0.8));
  TRunRequest r = Request(kRuns, 3, RunWriteBinary);
  r.progress = StopVineRunAtOnce;
  Run_simul(&r);
  ASSERT_TRUE(Vine_SetCorrValue(N(1), 1, -0.6));
  const auto c = Run(2, 3);
  EXPECT_NEAR(Spearman(c[0], c[1]), -0.6, kTolerance);
  // And once more with another value.
  ASSERT_TRUE(Vine_SetCorrValue(N(1), 1, 0.2));
  const auto d = Run(2, 4);
  EXPECT_NEAR(Spearman(d[0], d[1]), 0.2, kTolerance);
}

TEST_F(VineRun, StructuresThatCanNotBeSampledAreNamed) {
  // clang-format off
  const struct { int type, copula; const char* text; } cases[] = {
      {DepUserVine, CopulaFrank, "User-defined vines can not be sampled"},
      {DepUserVine, CopulaNormal, "User-defined vines can not be sampled"},
      {DepCanonicalVine, CopulaMinimumInformation, "minimum information copula can not be used on a vine"},
      {DepCorrelationMatrix, CopulaNormal, "contains empty or invalid data cells"},
  };
  // clang-format on
  for (const auto& k : cases) {
    End_model_data();
    Init_Model_data();
    SetModelFileName(Path("model.tsm").c_str());
    Structure(3, false, k.type, k.copula);
    SetCurrentDependenceStructureRoot(N(1), "my");
    if (k.type == DepCorrelationMatrix) {
      ASSERT_TRUE(CMatrix_Initialize());
    }
    TRunRequest r = Request(1, 1, RunWriteBinary);
    EXPECT_EQ(Run_simul(&r), -3);
    EXPECT_NE(Message(r).find(k.text), std::string::npos) << Message(r);
    EXPECT_NE(Message(r).find("`my`"), std::string::npos) << Message(r);
  }
}

// The demo's user-defined vine (a source, a hub and three districts under
// it: neither a star nor a chain) is refused as a user-defined vine, not as
// a structure whose positions are not a vine's.
TEST_F(VineRun, UserDefinedVineOfTheDemoIsRefusedForWhatItIs) {
  SetModelFileName(Path("model.tsm").c_str());
  Variables(5);
  ASSERT_TRUE(Link(Name(1), Name(2), 0.0, CopulaNormal));
  for (int k = 3; k <= 5; ++k) ASSERT_TRUE(Link(Name(2), Name(k), 0.0, CopulaNormal));
  SetCurrentDependenceStructureRoot(N(1), "supply");
  ASSERT_EQ(SetDependenceType(nullptr, DepUserVine), 1);
  for (int k = 2; k <= 5; ++k) ASSERT_TRUE(Vine_SetCorrValue(N(k), 1, 0.5));
  ASSERT_TRUE(Vine_SetCorrValue(N(5), 2, 0.0));
  SetCurrentDependenceStructureRoot(nullptr, "");
  TRunRequest r = Request(1, 1, RunWriteBinary);
  EXPECT_EQ(Run_simul(&r), -3);
  EXPECT_NE(Message(r).find("User-defined vines can not be sampled by this version; the structure "
                            "`supply` is one"),
            std::string::npos)
      << Message(r);
  EXPECT_EQ(Message(r).find("not a valid vine"), std::string::npos) << Message(r);
}

// A D-vine pair without a value is sampled as independent, also with the
// elliptical copula (whose 0 is not independence), and the run says so.
TEST_F(VineRun, PairsWithoutAValueAreIndependentAndNamed) {
  SetModelFileName(Path("model.tsm").c_str());
  Structure(3, true, DepDVine, CopulaElliptical);
  ASSERT_TRUE(Vine_SetCorrValue(N(1), 1, 0.6));
  ASSERT_TRUE(Vine_SetCorrValue(N(2), 1, 0.5));
  // The pair x1, x3 | x2 is not set (a member deleted leaves such a pair).
  ASSERT_TRUE(Vine_SetCorrValue(N(1), 2, CorrNotSet));
  SetCurrentDependenceStructureRoot(nullptr, "");
  TRunRequest r = Request(kRuns, 7, RunWriteBinary);
  ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
  EXPECT_NE(Message(r).find("No value set, sampled as independent: x1–x3 | x2"), std::string::npos)
      << Message(r);
}

// ---- correlation matrices of other copulas than the normal one -------------

// The cells' rank correlations within four standard errors (from 50 batches
// of the samples, so that the error itself is known to about 10 %) plus the
// accuracy the copula solve claims.
template <class Cells>
void ExpectCellsReached(const std::vector<std::vector<float>>& c, const Cells& r) {
  constexpr int kBatches = 50;
  const std::size_t size = c[0].size() / kBatches;
  const int n = static_cast<int>(c.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      double sum = 0.0, squares = 0.0;
      for (int b = 0; b < kBatches; ++b) {
        const auto from = static_cast<std::ptrdiff_t>(b * size);
        const auto to = static_cast<std::ptrdiff_t>((b + 1) * size);
        const double s = Spearman(std::vector<float>(c[i].begin() + from, c[i].begin() + to),
                                  std::vector<float>(c[j].begin() + from, c[j].begin() + to));
        sum += s;
        squares += s * s;
      }
      const double mean = sum / kBatches;
      const double se = std::sqrt((squares / kBatches - mean * mean) / (kBatches - 1));
      EXPECT_NEAR(Spearman(c[i], c[j]), r[i][j], 4.0 * se + tesmira::kSolverAccuracy)
          << i << "," << j << " se " << se;
    }
}

int solveReports = 0;
bool CountSolveReports(int16_t, int32_t) {
  ++solveReports;
  return true;
}

TEST_F(VineRun, CopulaMatrixIsReachedInLawAndSolvedOnce) {
  // clang-format off
  const double r[4][4] = {{1, -0.1045, 0.6797, 0.2811},
                          {-0.1045, 1, -0.3445, 0.3723},
                          {0.6797, -0.3445, 1, 0.2128},
                          {0.2811, 0.3723, 0.2128, 1}};
  // clang-format on
  const int anti = CopulaClayton + 1;
  tesmira::ClearCopulaVineCache();
  Structure(4, false, DepCorrelationMatrix, anti);
  ASSERT_TRUE(CMatrix_Initialize());
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) ASSERT_TRUE(CMatrix_SetCell(N(i + 1), N(j + 1), r[i][j]));
  // The dialog's path: solved (off the window's thread), checked and
  // converted, then run; the matrix is solved once.
  const long before = tesmira::CopulaVineSolveCount();
  solveReports = 0;
  ASSERT_EQ(CMatrix_SolveMatrixCopulas(CountSolveReports), 1);
  EXPECT_GT(solveReports, 0);
  EXPECT_EQ(tesmira::CurrentStructureType(), DepCorrelationMatrix);
  EXPECT_FLOAT_EQ(float(CMatrix_GetCell(N(2), N(3))), float(r[1][2]));
  EXPECT_EQ(CMatrix_SolveMatrixCopulas(nullptr), 1);
  EXPECT_EQ(CMatrix_VerifyForCopula(false, false), CopulaCheckVerified);
  EXPECT_EQ(CMatrix_VerifyForCopula(true, false), CopulaCheckVerified);
  EXPECT_EQ(tesmira::CopulaVineSolveCount(), before + 1);
  // 10^6 samples see a miss of 0.003; under the sanitizers 10^5 run the path.
  const int runs = tesmira::test::kSanitizedBuild ? 1000 : 10000;
  TRunRequest request = Request(runs, 17, RunWriteBinary);
  request.resolution = 10000;
  ASSERT_EQ(Run_simul(&request), 1) << Message(request);
  const auto c = Samples(4);
  ASSERT_EQ(c[0].size(), std::size_t(runs) * 100);
  ExpectCellsReached(c, r);
  EXPECT_EQ(tesmira::CopulaVineSolveCount(), before + 1);
}

// Twelve members (five under the sanitizers), cells 0.7^|i - j| with
// alternating signs, Clayton: through the dialog's path at 2 10^5 samples.
TEST_F(VineRun, ATwelveMemberClaytonMatrixIsReachedInLaw) {
  const int n = tesmira::test::kSanitizedBuild ? 5 : 12;
  std::vector<std::vector<double>> r(n, std::vector<double>(n, 1.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) r[i][j] = ((i + j) % 2 ? -1.0 : 1.0) * std::pow(0.7, std::abs(i - j));
  tesmira::ClearCopulaVineCache();
  Structure(n, false, DepCorrelationMatrix, CopulaClayton);
  ASSERT_TRUE(CMatrix_Initialize());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) ASSERT_TRUE(CMatrix_SetCell(N(i + 1), N(j + 1), r[i][j]));
  ASSERT_EQ(CMatrix_SolveMatrixCopulas(nullptr), 1);
  ASSERT_EQ(CMatrix_VerifyForCopula(true, false), CopulaCheckVerified);
  const int runs = tesmira::test::kSanitizedBuild ? 200 : 2000;
  TRunRequest request = Request(runs, 23, RunWriteBinary);
  request.resolution = 10000;
  ASSERT_EQ(Run_simul(&request), 1) << Message(request);
  const auto c = Samples(n);
  ASSERT_EQ(c[0].size(), std::size_t(runs) * 100);
  ExpectCellsReached(c, r);
}

TEST_F(VineRun, TwoMemberMatrixIsSampledWithItsCopula) {
  // Clayton at 0.6: C(u, u) = (2 u^-theta - 1)^(-1/theta) in the lower
  // corner, 1 - 2u + C(u, u) in the upper; the normal copula's corners
  // hold the same share.
  Structure(2, false, DepCorrelationMatrix, CopulaClayton);
  ASSERT_TRUE(CMatrix_Initialize());
  ASSERT_TRUE(CMatrix_SetCell(N(1), N(2), 0.6));
  const auto c = Run(2, 5);
  const double theta = tesmira::ClaytonThetaFromRank(0.6);
  auto clayton = [&](double u) { return std::pow(2.0 * std::pow(u, -theta) - 1.0, -1.0 / theta); };
  const double lower = kSamples * clayton(0.02), upper = kSamples * (1.0 - 1.96 + clayton(0.98));
  int low = 0, high = 0;
  for (std::size_t k = 0; k < c[0].size(); ++k) {
    low += c[0][k] < 0.02f && c[1][k] < 0.02f;
    high += c[0][k] > 0.98f && c[1][k] > 0.98f;
  }
  EXPECT_NEAR(low, lower, 4.0 * std::sqrt(lower));
  EXPECT_NEAR(high, upper, 4.0 * std::sqrt(upper) + 1.0);
}

TEST_F(VineRun, RefusalOffersTheNormalCopulaOnlyWhenItReachesTheCells) {
  // Tied to x1 at 0.9 and 0.6, x2 and x3 can not be as loosely tied as
  // 0.235 with the Clayton copula; the normal copula's matrix is positive
  // definite there, not at 0.1.
  const struct {
    double cell;
    const char* advice;
  } cases[] = {{0.235, "; choose the normal copula, which reaches them"},
               {0.1,
                ", nor with the normal copula, whose matrix of these cells is not positive "
                "definite"}};
  for (const auto& k : cases) {
    End_model_data();
    Init_Model_data();
    SetModelFileName(Path("model.tsm").c_str());
    Structure(3, false, DepCorrelationMatrix, CopulaClayton);
    ASSERT_TRUE(CMatrix_Initialize());
    ASSERT_TRUE(CMatrix_SetCell(N(1), N(2), 0.9));
    ASSERT_TRUE(CMatrix_SetCell(N(1), N(3), 0.6));
    ASSERT_TRUE(CMatrix_SetCell(N(2), N(3), k.cell));
    TRunRequest r = Request(1, 1, RunWriteBinary);
    EXPECT_EQ(Run_simul(&r), RunModelIntegrityFailure);
    EXPECT_NE(Message(r).find("The cells (x2, x3) of"), std::string::npos) << Message(r);
    EXPECT_NE(Message(r).find(k.advice), std::string::npos) << Message(r);
  }
}

int solveCalls = 0;
bool StopTheSolve(int32_t done, int32_t total) {
  ++solveCalls;
  EXPECT_EQ(done, 0);  // the solve's first percent
  EXPECT_EQ(total, 100);
  return false;
}

TEST_F(VineRun, AStopDuringTheSolveEndsTheRunWithNothingWritten) {
  tesmira::ClearCopulaVineCache();
  Structure(5, false, DepCorrelationMatrix, CopulaGumbel);
  ASSERT_TRUE(CMatrix_Initialize());
  for (int i = 1; i <= 5; ++i)
    for (int j = i + 1; j <= 5; ++j) ASSERT_TRUE(CMatrix_SetCell(N(i), N(j), 0.3));
  TRunRequest r = Request(10, 1, RunWriteBinary);
  r.progress = StopTheSolve;
  EXPECT_EQ(Run_simul(&r), RunNoRuns);
  EXPECT_GE(solveCalls, 1);
  EXPECT_EQ(Message(r),
            "Stopped while solving the copulas of the correlation matrices: no sample was drawn");
  char ext[256];
  FileKindExtension(FileKindSampleStore, ext);
  EXPECT_TRUE(ReadAll(Path(std::string("model") + ext)).empty());
  // A stopped solve is not kept: the next run solves the matrix and samples it.
  const auto c = Run(5, 2);
  EXPECT_EQ(c[0].size(), std::size_t(kSamples));
}

// Frank's first tree is solved too: the matrix converted as the dialog
// converts it holds the vine the solve found, all of it, and samples as
// the run on the matrix itself does, draw for draw.
TEST_F(VineRun, AFrankMatrixConvertedSamplesAsTheMatrixItself) {
  const int n = 5;
  std::vector<std::vector<double>> r(n, std::vector<double>(n, 1.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) r[i][j] = ((i + j) % 2 ? -1.0 : 1.0) * std::pow(0.6, std::abs(i - j));
  tesmira::ClearCopulaVineCache();
  Structure(n, false, DepCorrelationMatrix, CopulaFrank);
  ASSERT_TRUE(CMatrix_Initialize());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) ASSERT_TRUE(CMatrix_SetCell(N(i + 1), N(j + 1), r[i][j]));
  const auto direct = Run(n, 31);
  ASSERT_EQ(CMatrix_SolveMatrixCopulas(nullptr), CopulaSolveDone);
  ASSERT_EQ(CMatrix_VerifyForCopula(true, false), CopulaCheckVerified);
  ASSERT_EQ(tesmira::CurrentStructureType(), DepCanonicalVine);
  const auto converted = Run(n, 31);
  ASSERT_EQ(converted.size(), direct.size());
  for (int k = 0; k < n; ++k) EXPECT_EQ(converted[k], direct[k]) << k;
}

// The minimum-information copula is refused before the run at every size,
// by the run on the matrix and by the check before a conversion, naming
// every cell.
TEST_F(VineRun, MinimumInformationMatricesAreRefusedBeforeTheRunAtEverySize) {
  for (int n : {2, 3, 5}) {
    SCOPED_TRACE(n);
    End_model_data();
    Init_Model_data();
    SetModelFileName(Path("model.tsm").c_str());
    Structure(n, false, DepCorrelationMatrix, CopulaMinimumInformation);
    ASSERT_TRUE(CMatrix_Initialize());
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) ASSERT_TRUE(CMatrix_SetCell(N(i), N(j), 0.3));
    TRunRequest r = Request(1, 1, RunWriteBinary);
    EXPECT_EQ(Run_simul(&r), RunModelIntegrityFailure);
    EXPECT_NE(Message(r).find("can not be used on a correlation matrix"), std::string::npos)
        << Message(r);
    ASSERT_EQ(CMatrix_SolveMatrixCopulas(nullptr), CopulaSolveDone);
    EXPECT_EQ(CMatrix_VerifyForCopula(false, false), CopulaCheckUnreachable);
    ASSERT_EQ(CMatrix_CopulaRefusalCount(), 1);
    void* root = nullptr;
    int32_t copula = -1, cells = 0;
    bool normal = false;
    ASSERT_TRUE(CMatrix_GetRefusedMatrix(0, &root, &copula, &cells, &normal));
    EXPECT_EQ(root, N(1));
    EXPECT_EQ(copula, CopulaMinimumInformation);
    EXPECT_EQ(cells, n * (n - 1) / 2);
    EXPECT_TRUE(normal);
    void *a = nullptr, *b = nullptr;
    int32_t why = -1;
    ASSERT_TRUE(CMatrix_GetRefusedCell(0, cells - 1, &a, &b, &why));
    EXPECT_EQ(a, N(n - 1));
    EXPECT_EQ(b, N(n));
    EXPECT_EQ(why, CellNotSolvable);
    EXPECT_FALSE(CMatrix_GetRefusedCell(0, cells, &a, &b, &why));
    EXPECT_FALSE(CMatrix_GetRefusedMatrix(1, &root, &copula, &cells, &normal));
    // Nothing was converted; the normal copula instead runs.
    EXPECT_EQ(tesmira::CurrentStructureType(), DepCorrelationMatrix);
    EXPECT_EQ(CMatrix_VerifyForCopula(true, true), CopulaCheckVerified);
  }
}

// The refusals name their matrices' nodes by place: they end with the
// model, and a new model's nodes at those places are never named.
TEST_F(VineRun, TheRefusalsEndWithTheModel) {
  Structure(3, false, DepCorrelationMatrix, CopulaMinimumInformation);
  ASSERT_TRUE(CMatrix_Initialize());
  for (int i = 1; i <= 3; ++i)
    for (int j = i + 1; j <= 3; ++j) ASSERT_TRUE(CMatrix_SetCell(N(i), N(j), 0.3));
  ASSERT_EQ(CMatrix_SolveMatrixCopulas(nullptr), CopulaSolveDone);
  ASSERT_EQ(CMatrix_VerifyForCopula(false, false), CopulaCheckUnreachable);
  ASSERT_EQ(CMatrix_CopulaRefusalCount(), 1);
  End_model_data();
  EXPECT_EQ(CMatrix_CopulaRefusalCount(), 0);
  Init_Model_data();
  Structure(3, false, DepCorrelationMatrix, CopulaFrank);
  EXPECT_EQ(CMatrix_CopulaRefusalCount(), 0);
  void* root = nullptr;
  EXPECT_FALSE(CMatrix_GetRefusedMatrix(0, &root, nullptr, nullptr, nullptr));
  char text[256] = "x";
  CMatrix_GetCopulaRefusal(text, sizeof text);
  EXPECT_STREQ(text, "");
}

// However many matrices the model has, the solve before the check keeps
// every solution: the check and the conversion solve none again.
TEST_F(VineRun, ManyMatricesAreSolvedOnce) {
  for (int matrices : {17, 40}) {
    SCOPED_TRACE(matrices);
    End_model_data();
    Init_Model_data();
    tesmira::ClearCopulaVineCache();
    for (int m = 0; m < matrices; ++m) {
      const std::string p = "m" + std::to_string(m) + "_";
      for (const char* v : {"a", "b", "c"}) ASSERT_TRUE(AddVariable(p + v, DistUniform, 0, 1));
      ASSERT_TRUE(Link(p + "a", p + "b", 0.0, CopulaClayton));
      ASSERT_TRUE(Link(p + "a", p + "c", 0.0, CopulaClayton));
      SetCurrentDependenceStructureRoot(Node(p + "a"), "");
      ASSERT_EQ(SetDependenceType(nullptr, DepCorrelationMatrix), 1);
      for (const char* v : {"a", "b", "c"})
        ASSERT_EQ(SetBivariateType(Node(p + v), CopulaClayton), 1);
      ASSERT_TRUE(CMatrix_Initialize());
      ASSERT_TRUE(CMatrix_SetCell(Node(p + "a"), Node(p + "b"), 0.5));
      ASSERT_TRUE(CMatrix_SetCell(Node(p + "a"), Node(p + "c"), 0.3));
      // Each matrix its own cells, so that none is the solution of another.
      ASSERT_TRUE(CMatrix_SetCell(Node(p + "b"), Node(p + "c"), 0.01 * m - 0.1));
    }
    SetCurrentDependenceStructureRoot(nullptr, "");
    const long before = tesmira::CopulaVineSolveCount();
    ASSERT_EQ(CMatrix_SolveMatrixCopulas(nullptr), CopulaSolveDone);
    EXPECT_EQ(tesmira::CopulaVineSolveCount(), before + matrices);
    EXPECT_EQ(CMatrix_VerifyForCopula(false, false), CopulaCheckVerified);
    EXPECT_EQ(CMatrix_VerifyForCopula(true, false), CopulaCheckVerified);
    EXPECT_EQ(tesmira::CopulaVineSolveCount(), before + matrices);
  }
}

}  // namespace
