// Values at and past each copula's reach, in trees and vines, fed to every
// path that decides whether an arc takes them: the correlation entry's check
// (CheckDepValue), the copula choice's (CheckCopulaReach) and the run
// (Run_simul). All three give one answer; a refused run names the pair and
// keeps every file of the run before it byte for byte. Frank's reach is
// where its fitted parameter passes the cut-off of its inverse (|r| about
// 0.98696); every other copula follows the whole interval. A vine value
// within a single's step of 1 is refused as the node would keep it: 1.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dependence/copula_reach.h"
#include "dependence/copula_vine_solver.h"
#include "dependence/copulas.h"
#include "env_count.h"
#include "rank_statistics.h"
#include "simulation_fixture.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

using example::AddVariable;
using example::Link;
using example::Node;

namespace {

// The files of the model's folder, name to bytes.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The next single beyond x, away from 0: the first value past a reach that
// is itself a single.
double NextSingleOut(double x) {
  const float f = static_cast<float>(x);
  return static_cast<double>(std::nextafter(f, x > 0 ? 2.0f : -2.0f));
}

enum class TShape { Tree, DVine, CanonicalVine };

class ReachRun : public SimulationTest {
 protected:
  static std::string Name(int k) { return std::string("x").append(std::to_string(k)); }
  static void* N(int k) { return Node(Name(k)); }

  // x1 .. x3 as a tree (x1 - x2 - x3), a D-vine (chain) or a canonical
  // vine (star under x1) of the copula, every value 0.3; the current
  // structure.
  void Build(TShape shape, int copula) {
    End_model_data();
    Init_Model_data();
    SetModelFileName(Path("model.tsm").c_str());
    for (int k = 1; k <= 3; ++k) ASSERT_TRUE(AddVariable(Name(k), DistUniform, 0, 1));
    const bool chain = shape != TShape::CanonicalVine;
    for (int k = 2; k <= 3; ++k) ASSERT_TRUE(Link(Name(chain ? k - 1 : 1), Name(k), 0.3, copula));
    SetCurrentDependenceStructureRoot(N(1), "");
    if (shape != TShape::Tree) {
      ASSERT_EQ(SetDependenceType(nullptr, shape == TShape::DVine ? DepDVine : DepCanonicalVine),
                1);
    }
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(SetBivariateType(N(k), copula), 1);
    // A D-vine's member k holds the pair (k, k + level); a canonical vine's
    // the pair (level, k).
    if (shape == TShape::DVine) {
      ASSERT_TRUE(Vine_SetCorrValue(N(1), 1, 0.3));
      ASSERT_TRUE(Vine_SetCorrValue(N(2), 1, 0.3));
      ASSERT_TRUE(Vine_SetCorrValue(N(1), 2, 0.3));
    } else if (shape == TShape::CanonicalVine) {
      ASSERT_TRUE(Vine_SetCorrValue(N(2), 1, 0.3));
      ASSERT_TRUE(Vine_SetCorrValue(N(3), 1, 0.3));
      ASSERT_TRUE(Vine_SetCorrValue(N(3), 2, 0.3));
    }
  }

  // Stores value as the pair's value: the tree arc x1 - x2 (level 1), or
  // the vine's pair of level 1 or 2, bypassing the entry.
  void Store(TShape shape, int level, double value) {
    if (shape == TShape::Tree) {
      ASSERT_TRUE(Set_node_correlation_with_parent(N(2), static_cast<float>(value)));
    } else if (level == 1) {
      ASSERT_TRUE(Vine_SetCorrValue(shape == TShape::DVine ? N(1) : N(2), 1, value));
    } else {
      ASSERT_TRUE(Vine_SetCorrValue(shape == TShape::DVine ? N(1) : N(3), 2, value));
    }
  }

  // The three paths' answers for value at the pair: the entry's, the
  // copula choice's and the run's (true: taken). A refused run must name
  // the pair and keep the files of the run before it.
  struct TAnswers {
    bool entry, choice, run;
    std::string message;
  };
  TAnswers Answers(TShape shape, int copula, int level, double value) {
    TAnswers a{};
    Build(shape, copula);
    char message[256] = "x";
    a.entry = CheckDepValue(message, value);
    // The store takes no vine value outside (-1, 1) as it keeps it: only the
    // entry is asked then.
    if (shape != TShape::Tree && !(std::fabs(static_cast<float>(value)) < 1.0f)) return a;
    TRunRequest r = Request(1, 3, RunWriteInputs);
    EXPECT_EQ(Run_simul(&r), RunCompleted) << Message(r);
    const auto before = FolderBytes(Path(""));
    Store(shape, level, value);
    a.choice = CheckCopulaReach(nullptr, copula, message);
    EXPECT_EQ(CheckCopulaReach(nullptr, -1, nullptr), a.choice);
    r = Request(1, 3, RunWriteInputs);
    const int32_t code = Run_simul(&r);
    a.run = code == RunCompleted;
    a.message = Message(r);
    if (!a.run) {
      EXPECT_EQ(code, RunModelIntegrityFailure) << a.message;
      EXPECT_TRUE(FolderBytes(Path("")) == before) << "a file of the run before was replaced";
      const bool dvine = shape == TShape::DVine;
      const std::string pair = level == 1 ? "x1–x2" : dvine ? "x1–x3 | x2" : "x2–x3 | x1";
      EXPECT_NE(a.message.find(pair), std::string::npos) << a.message;
      if (!a.choice) {
        EXPECT_NE(std::string(message).find(pair), std::string::npos) << message;
      }
    }
    return a;
  }
};

// Values at, inside and past Frank's reach, and the same values with
// copulas that reach every value, in each shape: the three paths agree.
TEST_F(ReachRun, EveryPathTakesAValueExactlyWithinItsCopulasReach) {
  const double reach = tesmira::CopulaReach(CopulaFrank);
  EXPECT_LE(tesmira::FrankThetaFromRank(reach), 37.35);
  EXPECT_GT(tesmira::FrankThetaFromRank(NextSingleOut(reach)), 37.35);
  EXPECT_EQ(tesmira::SolverLimit(CopulaFrank), reach);  // the matrices' solve asks the same row
  for (int copula : {int{CopulaNormal}, int{CopulaDiagonalBand}, int{CopulaElliptical},
                     int{CopulaClayton}, CopulaGumbel + 2})
    EXPECT_EQ(tesmira::CopulaReach(copula), 1.0) << copula;
  const double values[] = {reach,
                           -reach,
                           NextSingleOut(reach),
                           -NextSingleOut(reach),
                           0.988,
                           -0.995,
                           0.99,
                           0.999,
                           0.99999999,
                           1.0,
                           -1.0};
  for (TShape shape : {TShape::Tree, TShape::DVine, TShape::CanonicalVine})
    for (int copula : {int{CopulaFrank}, int{CopulaNormal}, int{CopulaClayton}})
      for (int level : {1, 2}) {
        if (shape == TShape::Tree && level == 2) continue;
        for (double value : values) {
          SCOPED_TRACE(::testing::Message() << "shape " << int(shape) << ", copula " << copula
                                            << ", level " << level << ", value " << value);
          const bool tree = shape == TShape::Tree;
          const float kept = static_cast<float>(value);
          // A vine keeps its value inside (-1, 1) as a single.
          const bool inside = tree ? std::fabs(value) <= 1.0 : std::fabs(kept) < 1.0f;
          const bool reached =
              std::fabs(kept) <= tesmira::CopulaReach(copula) || (tree && std::fabs(kept) == 1.0f);
          const TAnswers a = Answers(shape, copula, level, value);
          EXPECT_EQ(a.entry, inside && reached);
          if (!inside) continue;  // the store itself takes no such vine value
          EXPECT_EQ(a.choice, reached);
          EXPECT_EQ(a.run, reached) << a.message;
        }
      }
}

// A vine value the node keeps as 1 (a single's step below it) is refused by
// the entry, and a node holding 1 all the same stops the run naming the pair.
TEST_F(ReachRun, AVineValueKeptAsOneIsRefusedAndNamed) {
  Build(TShape::DVine, CopulaNormal);
  char message[256] = {};
  EXPECT_FALSE(CheckDepValue(message, 0.99999999));
  EXPECT_STREQ(message,
               "Must be bigger than -1.0 and smaller than 1.0 as kept: 0.99999999 is kept as 1.0");
  EXPECT_FALSE(CheckDepValue(message, -0.99999998));
  EXPECT_TRUE(CheckDepValue(message, 0.9999999));
  // The store keeps what it is given as a single.
  ASSERT_TRUE(Vine_SetCorrValue(N(1), 2, 0.99999999));
  TRunRequest r = Request(1, 3, RunWriteInputs);
  EXPECT_EQ(Run_simul(&r), RunModelIntegrityFailure);
  EXPECT_NE(Message(r).find("the structure `"), std::string::npos) << Message(r);
  EXPECT_NE(Message(r).find("the value of x1–x3 | x2 is 1, not inside (-1, 1)"), std::string::npos)
      << Message(r);
}

// At its reach the Frank copula is sampled as its law says: a tree arc and
// a first-tree vine pair reach their rank correlation (within the fit's
// 0.004 and four standard errors of 20 000 samples).
TEST_F(ReachRun, FrankAtItsReachSamplesItsValue) {
  const double reach = static_cast<double>(static_cast<float>(tesmira::CopulaReach(CopulaFrank)));
  for (TShape shape : {TShape::Tree, TShape::DVine})
    for (double value : {reach, -reach}) {
      SCOPED_TRACE(::testing::Message() << int(shape) << " " << value);
      Build(shape, CopulaFrank);
      Store(shape, 1, value);
      TRunRequest r = Request(200, 5, RunWriteBinary);
      r.resolution = 10000;
      ASSERT_EQ(Run_simul(&r), RunCompleted) << Message(r);
      char ext[256];
      FileKindExtension(FileKindSampleStore, ext);
      const std::string raw = ReadAll(Path(std::string("model") + ext));
      const std::size_t count = raw.size() / 12;
      ASSERT_EQ(count, 20000u);
      std::vector<float> a(count), b(count);
      for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&a[i], raw.data() + i * 12, 4);
        std::memcpy(&b[i], raw.data() + i * 12 + 4, 4);
      }
      EXPECT_NEAR(tesmira::test::Spearman(a, b), value, 0.004 + 4.0 / std::sqrt(20000.0));
    }
}

// Generated: a tree or vine of one copula whose values are drawn at and
// past the copula's reach, both signs, and within a single's step of +-1,
// among ordinary ones; the entry, the copula choice and the run answer
// alike for each, and a refused run keeps the files before it.
// TESMIRA_REACH_SEED sets the first seed, TESMIRA_REACH_CASES how many run
// (default 12).
TEST_F(ReachRun, GeneratedEdgeValuesGetOneAnswerOnEveryPath) {
  const int copulas[] = {CopulaFrank,       CopulaFrank,  CopulaNormal,    CopulaDiagonalBand,
                         CopulaClayton + 1, CopulaGumbel, CopulaElliptical};
  tesmira::test::ForEachSeed("TESMIRA_REACH_SEED", "TESMIRA_REACH_CASES", 12, [&](uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto pick = [&](int lo, int hi) {
      return lo + static_cast<int>(rng() % uint64_t(hi - lo + 1));
    };
    const TShape shape = static_cast<TShape>(pick(0, 2));
    const int copula = copulas[pick(0, 6)];
    const int level = shape == TShape::Tree ? 1 : pick(1, 2);
    const double reach = tesmira::CopulaReach(copula);
    const double sign = pick(0, 1) ? -1.0 : 1.0;
    const double edges[] = {reach,        NextSingleOut(reach),
                            reach - 1e-4, std::nextafter(1.0, 0.0),
                            1.0 - 3e-8,   1.0 - 6e-8,
                            1.0,          0.9 + 0.1 * static_cast<double>(rng() % 1000) / 1000.0};
    const double value = sign * edges[pick(0, 7)];
    const bool tree = shape == TShape::Tree;
    const float kept = static_cast<float>(value);
    const bool inside = tree ? std::fabs(value) <= 1.0 : std::fabs(kept) < 1.0f;
    const bool reached = std::fabs(kept) <= reach || (tree && std::fabs(kept) == 1.0f);
    const TAnswers a = Answers(shape, copula, level, value);
    std::string failure;
    if (a.entry != (inside && reached)) failure += " the entry answers " + std::to_string(a.entry);
    if (inside && a.choice != reached)
      failure += " the copula choice answers " + std::to_string(a.choice);
    if (inside && a.run != reached) failure += " the run answers " + std::to_string(a.run);
    if (failure.empty()) return false;
    ADD_FAILURE() << "seed " << seed << " (TESMIRA_REACH_SEED=" << seed
                  << " TESMIRA_REACH_CASES=1): shape " << int(shape) << ", copula " << copula
                  << ", level " << level << ", value " << value << ":" << failure << " ("
                  << a.message << ")";
    return true;
  });
}

}  // namespace
