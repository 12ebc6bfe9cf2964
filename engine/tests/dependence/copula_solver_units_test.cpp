// The parts of the copula solve, each alone: the stop control, the point
// schedule and the tree integrand (copula_vine_solver_test.cpp holds the
// solve as a whole).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "dependence/copula_vine_solver.h"
#include "dependence/copulas.h"
#include "dependence/point_schedule.h"
#include "dependence/solve_control.h"
#include "dependence/tree_integrand.h"
#include "parallel_tasks.h"
#include "tesmira/records.h"

namespace tesmira {
namespace {

TEST(SolveControl, TheCallerIsAskedTheShareDoneAndItsNoStopsEveryThread) {
  std::vector<int> asked;
  bool answer = true;
  const TSolverProgress progress = [&](int percent) {
    asked.push_back(percent);
    return answer;
  };
  TSolveControl control(progress, 8.0);
  control.Done(2.0);
  EXPECT_FALSE(control.Halt());
  ASSERT_EQ(asked, std::vector<int>{25});
  // Another thread reads the answer and never asks.
  bool other = true;
  std::thread([&] { other = control.Halt(); }).join();
  EXPECT_FALSE(other);
  EXPECT_EQ(asked.size(), 1u);
  control.Final();
  EXPECT_EQ(asked.back(), 100);
  answer = false;
  control.Final();
  EXPECT_TRUE(control.Stopped());
  std::thread([&] { other = control.Halt(); }).join();
  EXPECT_TRUE(other);
  EXPECT_THROW(control.Check(), TStopped);
}

TEST(SolveControl, WithoutACallbackNothingStops) {
  TSolveControl control({}, 0.0);
  EXPECT_FALSE(control.Halt());
  EXPECT_NO_THROW(control.Check());
  control.Final();
  EXPECT_FALSE(control.Stopped());
}

// The caller that has taken its tasks waits for the others' and meanwhile
// hears the stop: without that, a task that runs until the stop is heard
// would never end (it gives up after its bound, and the test says so).
TEST(SolveControl, AStopReachesTheCallerWhileItWaitsForTheOtherThreads) {
  common::TTaskPool pool(2);
  if (pool.Workers() < 2) GTEST_SKIP() << "no second thread";
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> stop{false}, othersRan{false}, gaveUp{false};
  std::atomic<int> waited{0};
  pool.Run(
      64,
      [&](int, int) {
        if (std::this_thread::get_id() == caller) return;
        othersRan = true;
        for (long spin = 0; !stop.load(); ++spin) {
          if (spin > 4000000000L) {
            gaveUp = true;
            return;
          }
          std::this_thread::yield();
        }
      },
      [&] {
        waited.fetch_add(1);
        stop = true;
      });
  EXPECT_FALSE(gaveUp);
  if (othersRan) {
    EXPECT_GE(waited.load(), 1);
  }
}

TEST(PointSchedule, PointsForAnErrorGrowByPowersOfTwoUpToTheMost) {
  const struct {
    double se;
    int m;
    double rate;
    int points;
  } cases[] = {
      {kSolverError, 512, 0.75, 512},        // reached already
      {0.5 * kSolverError, 512, 0.75, 512},  // below
      {2.0 * kSolverError, 512, 1.0, 1024},  // error like 1 / m
      {2.0 * kSolverError, 512, 0.5, 2048},  // like 1 / sqrt(m)
      {2.1 * kSolverError, 512, 1.0, 2048},  // the next power up
      {1.0, 512, 0.75, kMostPoints},         // capped
      {4.0 * kSolverError, kMostPoints, 1.0, kMostPoints},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PointsFor(c.se, c.m, c.rate), c.points) << c.se << " " << c.m << " " << c.rate;
}

TEST(PointSchedule, TheRateAndTheCurveOfATreesCellsSetTheNextCellsPoints) {
  TPointSchedule s;
  EXPECT_EQ(s.Rate(), kFirstRate);
  // No curve yet: the first look grows from the first points.
  EXPECT_EQ(s.FirstLook(2.0 * kGrowthError), s.Grow(2.0 * kGrowthError, kFirstPoints));
  const struct {
    double se2, rate;
  } learnt[] = {
      {0.5, 0.5}, {0.25, 1.0}, {0.01, 1.0}, {2.0, 0.5}, {1.0 / std::pow(4.0, 0.75), 0.75}};
  for (const auto& l : learnt) {
    s.Learn(1024, 1.0, 4096, l.se2);
    EXPECT_NEAR(s.Rate(), l.rate, 1e-12) << l.se2;
  }
  s.Learn(4096, 1.0, 1024, 0.1);  // fewer points: nothing learnt
  EXPECT_NEAR(s.Rate(), 0.75, 1e-12);
  EXPECT_EQ(s.Next(2.0 * kSolverError, 1024), PointsFor(2.0 * kSolverError, 1024, 0.75));
  // Cells whose error at 2048 points was a quarter of the first points':
  // a cell at four times the mark looks at two thirds of 2048 at once
  // (1365, 1536 on the grid).
  s.Curve(2048, 0.25);
  s.Curve(2048, 0.25);
  s.Curve(4096, -1.0);  // no ratio: ignored
  EXPECT_EQ(s.FirstLook(4.0 * kGrowthError), 1536);
  EXPECT_EQ(s.FirstLook(kGrowthError), kFirstPoints);
  // Beyond the curve, the tree's rate carries it on: eight times the mark
  // needs 0.25 (2048 / m)^0.75 <= 1/8, m >= 5161, 5888 on the look's grid
  // of steps of an eighth; two thirds of it, 3925, is 4096 on the grid.
  EXPECT_EQ(s.FirstLook(8.0 * kGrowthError), 4096);
}

// An estimate that keeps its points grows by a quarter at least and by
// twice at most, on a grid of kPointStep, to the most; its first look is two
// thirds of the points the curve asks for, or none when the first points
// reach the mark.
TEST(PointSchedule, AGrowingEstimateLooksShortOfTheMarkAndGrowsInSteps) {
  TPointSchedule s;
  EXPECT_EQ(s.FirstLook(kGrowthError), kFirstPoints);
  EXPECT_EQ(s.FirstLook(1.5 * kGrowthError), 768);  // 1.5 x 512 on the grid
  const struct {
    double se;
    int m, points;
  } cases[] = {
      {1.1 * kGrowthError, 1024, 1280},  // a quarter at least
      {1.5 * kGrowthError, 1024, 1536},  // as the error asks
      {9.0 * kGrowthError, 1024, 2048},  // twice at most
      {1.3 * kGrowthError, 1000, 1536},  // 1300 up to the grid
      {2.0 * kGrowthError, 40000, kMostPoints}, {2.0 * kGrowthError, kMostPoints, kMostPoints},
  };
  for (const auto& c : cases) EXPECT_EQ(s.Grow(c.se, c.m), c.points) << c.se << " " << c.m;
  // The curve says 2048 points for four times the mark; the look takes two
  // thirds of them, 1365 up to the grid.
  s.Curve(2048, 0.25);
  EXPECT_EQ(s.FirstLook(4.0 * kGrowthError), 1536);
}

// The integrand of the tree of a three-member matrix: a cell's rank
// correlation for a pair value, against the fine independent integration
// of copula_vine_solver_test.cpp (Clayton, cells 0.5, 0.3 and the pair
// value -0.49154492 of (1, 2 | 0), whose cell is -0.2), and the first tree,
// whose Clayton pairs have their values as rank correlations.
TEST(TreeIntegrand, ACellsRankCorrelationIsEstimatedWithinItsError) {
  const TCorrRows rank = {{1, 0.5, 0.3}, {0.5, 1, -0.2}, {0.3, -0.2, 1}};
  TCorrRows param(3, std::vector<double>(3, 0.0)), normal(param);
  for (int p = 1; p < 3; ++p) {
    param[p][1] = CopulaParameter(CopulaClayton, rank[0][p]);
    normal[p][1] = NormalRhoFromRank(rank[0][p]);
  }
  common::TTaskPool pool(4);
  TPointArrays points;
  TSolveControl control({}, 1.0);
  const int m = 4096;
  {
    TTreeIntegrand tree(CopulaClayton, 1, SolverLimit(CopulaClayton), param, normal, pool, points,
                        control);
    tree.Prepare(m);
    const TReplicateEstimate e = tree.Estimate(2, -0.49154492, m);
    EXPECT_GT(e.standardError, 0.0);
    EXPECT_LT(e.standardError, 1e-3);
    EXPECT_NEAR(e.mean, -0.2, 4.0 * e.standardError);
    EXPECT_EQ(tree.Limit(), kSolverLimit);
    // Grown in two steps, the estimate is the one taken at once (but for
    // the order of the additions).
    TTreeIntegrand::TSums sums{2, -0.49154492};
    tree.Extend(sums, 1024);
    const TReplicateEstimate grown = tree.Extend(sums, m);
    EXPECT_EQ(sums.m, m);
    EXPECT_NEAR(grown.mean, e.mean, 1e-13);
    EXPECT_NEAR(grown.standardError, e.standardError, 1e-13);
  }
  TTreeIntegrand first(CopulaClayton, 0, SolverLimit(CopulaClayton), param, normal, pool, points,
                       control);
  first.Prepare(m);
  for (double x : {-0.6, 0.1, 0.8}) {
    const TReplicateEstimate e = first.Estimate(1, x, m);
    EXPECT_NEAR(e.mean, x, 4.0 * e.standardError) << x;
    // The normal vine's answer on the first tree is the cell itself.
    EXPECT_NEAR(first.NormalGuess(1, x), x, 1e-12);
  }
  EXPECT_LT(SolverLimit(CopulaFrank), kSolverLimit);
}

}  // namespace
}  // namespace tesmira
