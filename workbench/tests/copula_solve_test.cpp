// The copula solve behind the run's check of the correlation matrices: it
// runs through the window's long-work interface, reports its progress there,
// and a stop leaves the model as it was with the run not started.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../examples/model_builder.h"
#include "dependence_fixture.h"
#include "dependence_values.h"
#include "run_preparation.h"
#include "tesmira/structures.h"
#include "tesmira/vines.h"

namespace tesmira::wb::test {
namespace {

class CopulaSolveTest : public DependenceTest {
 protected:
  // An equicorrelated matrix of Uniform(0,1) variables m1..mn (a star
  // under m1) with the copula; no current structure afterwards.
  void Matrix(int n, double rank, int copula) {
    for (int k = 1; k <= n; ++k)
      ASSERT_NE(example::AddVariable(Name(k), DistUniform, 0, 1), nullptr);
    SyncNodes();
    for (int k = 2; k <= n; ++k) ASSERT_TRUE(example::Link(Name(1), Name(k), 0.0, CopulaNormal));
    SetCurrentDependenceStructureRoot(Node(Name(1).c_str()), "");
    ASSERT_EQ(SetDependenceType(nullptr, DepCorrelationMatrix), 1);
    ASSERT_TRUE(CMatrix_Initialize());
    for (int a = 1; a <= n; ++a)
      for (int b = a + 1; b <= n; ++b)
        ASSERT_TRUE(CMatrix_SetCell(Node(Name(a).c_str()), Node(Name(b).c_str()), rank));
    ASSERT_EQ(SetBivariateType(nullptr, copula), 1);
    SetCurrentDependenceStructureRoot(nullptr, "");
  }
  static std::string Name(int k) { return "m" + std::to_string(k); }
  // The matrix as the user sees it: its type, copula and cells.
  static std::vector<double> State(int n) {
    void* root = Node("m1");
    std::vector<double> s{static_cast<double>(GetDependenceType(root)),
                          static_cast<double>(GetBivariateType(root))};
    SetCurrentDependenceStructureRoot(root, "");
    for (int a = 1; a <= n; ++a)
      for (int b = a + 1; b <= n; ++b)
        s.push_back(CMatrix_GetCell(Node(Name(a).c_str()), Node(Name(b).c_str())));
    SetCurrentDependenceStructureRoot(nullptr, "");
    return s;
  }
};

// The window's side: the work runs here, its percents recorded; stopAt
// answers false from that report on (never with -1).
struct LongWorkWindow : IRunPreparationWindow {
  int stopAt = -1;
  int calls = 0;
  std::vector<int> percents;
  std::vector<std::string> status;
  bool RunLongWork(const TLongWork& work) override {
    ++calls;
    return work([this](int percent) {
      percents.push_back(percent);
      return stopAt < 0 || static_cast<int>(percents.size()) < stopAt;
    });
  }
  void ShowStatus(const std::string& text) override { status.push_back(text); }
};

TEST_F(CopulaSolveTest, CheckSolvesThroughTheWindowAndAStopLeavesTheModelAsItWas) {
  const int n = 4;
  Matrix(n, 0.3, CopulaGumbel);
  const std::vector<double> before = State(n);
  // Stopped at the first report: refused, nothing asked, the model as it was.
  LongWorkWindow stopped;
  stopped.stopAt = 1;
  TRunStructures run;
  EXPECT_FALSE(PrepareRunStructures(dwb, stopped, nullptr, run));
  EXPECT_EQ(stopped.calls, 1);
  EXPECT_EQ(stopped.percents.size(), 1u);
  ASSERT_FALSE(stopped.status.empty());
  EXPECT_NE(stopped.status.back().find("the run was not started"), std::string::npos)
      << stopped.status.back();
  EXPECT_TRUE(f.prompt.shown.empty());
  EXPECT_EQ(State(n), before);
  EXPECT_EQ(dwb.StructureSwapState, TStructureSwap::None);
  EXPECT_EQ(GetCurrentDependenceStructureRoot(), nullptr);

  // Let run: the progress rises to the end, and the matrix is converted for
  // the run and comes back afterwards.
  LongWorkWindow whole;
  ASSERT_TRUE(PrepareRunStructures(dwb, whole, nullptr, run));
  EXPECT_EQ(whole.calls, 1);
  ASSERT_FALSE(whole.percents.empty());
  EXPECT_TRUE(std::is_sorted(whole.percents.begin(), whole.percents.end()));
  EXPECT_LE(whole.percents.back(), 100);
  EXPECT_GE(whole.percents.front(), 0);
  EXPECT_EQ(GetDependenceType(Node("m1")), DepCanonicalVine);
  RestoreRunStructures(dwb, nullptr, -1, run);
  EXPECT_EQ(State(n), before);
  EXPECT_TRUE(f.prompt.shown.empty());
}

// A matrix of the normal copula needs no solve: a stop asked at its only
// report (the end) does not cancel the run.
TEST_F(CopulaSolveTest, NormalCopulaMatrixHasNothingToStop) {
  Matrix(4, 0.3, CopulaNormal);
  LongWorkWindow window;
  window.stopAt = 1;
  TRunStructures run;
  ASSERT_TRUE(PrepareRunStructures(dwb, window, nullptr, run));
  EXPECT_LE(window.percents.size(), 1u);
  RestoreRunStructures(dwb, nullptr, -1, run);
  EXPECT_EQ(GetDependenceType(Node("m1")), DepCorrelationMatrix);
}

// Verify in the dependence panel: a matrix of another copula than the normal
// one is solved through the prompt's progress box; Stop there ends the check
// with the matrix told positive definite and nothing changed.
struct ProgressPrompt : FakePrompt {
  std::vector<std::string> captions;
  bool stop = false;
  bool RunWithProgress(const std::string& caption, const TLongWork& work) override {
    captions.push_back(caption);
    return work([this](int) { return !stop; });
  }
};

TEST_F(CopulaSolveTest, VerifySolvesThroughTheProgressBoxWithStop) {
  const int n = 4;
  Matrix(n, 0.3, CopulaClayton);
  const std::vector<double> before = State(n);
  std::vector<void*> members;
  for (int k = 1; k <= n; ++k) members.push_back(Node(Name(k).c_str()));
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "whole");
    ProgressPrompt prompt;
    prompt.stop = stop;
    TWorkbench vwb{prompt, f.chooser, ui};
    SetCurrentDependenceStructureRoot(Node("m1"), "");
    EXPECT_EQ(VerifyMatrix(vwb, members, nullptr), 1);
    SetCurrentDependenceStructureRoot(nullptr, "");
    EXPECT_EQ(prompt.captions.size(), 1u);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].text.find("stopped") != std::string::npos, stop)
        << prompt.shown[0].text;
    EXPECT_EQ(State(n), before);
  }
}

}  // namespace
}  // namespace tesmira::wb::test
