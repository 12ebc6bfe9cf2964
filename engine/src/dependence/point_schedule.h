// The point schedule of the copula solve: how many quasi-random points per
// replicate a cell's estimate takes for the standard error it must reach
// (kSolverError, an estimate that grows by points kGrowthError), learnt
// from the cells of a tree as they are solved.
#pragma once

#include <map>
#include <utility>

namespace tesmira {

// The standard error asked of the integral of a solved cell's rank
// correlation: four of them stay below the solve's accuracy
// (kSolverAccuracy, copula_vine_solver.h).
constexpr double kSolverError = 2e-4;

// Points per replicate: the first pass, and the most the refinement takes.
constexpr int kFirstPoints = 1 << 9;
constexpr int kMostPoints = 1 << 16;
// The standard error is taken to fall like 1 / m^rate; this rate until a
// tree's cells show theirs.
constexpr double kFirstRate = 0.75;

// An estimate grown by points (TTreeIntegrand::Extend) grows by multiples
// of this, and by at least a quarter of its points.
constexpr int kPointStep = 256;
// The standard error at which it stops growing: it stops at the first look
// whose error is below, and the error's own estimate (from the replicates)
// varies by a fifth or so, so the mark is below kSolverError by a margin.
// Measured (copula_solver_bench, the points times the links of the
// refinements of a 10-member Gumbel matrix of cells +-0.7^|i-j|): stopping
// at kSolverError took 0.67 of the points the earlier schedule took (whole
// powers of two, every point afresh), at 0.7 of it 0.83; but the worst miss
// of a cell against the bench's independent integration, up to 10 members,
// rose to 0.00061-0.00066 stopping at kSolverError or at 0.75 of it, while
// at 0.7 it stays at 0.00055, as it was.
constexpr double kGrowthError = 0.7 * kSolverError;

// The points per replicate that bring the standard error se at m points
// down to kSolverError (the error falling about like 1 / m^rate), a power
// of two times m, at most kMostPoints (m when it is there already).
int PointsFor(double se, int m, double rate);

// One tree's schedule.
class TPointSchedule {
 public:
  // How fast the standard error falls with the points (1 / m^rate), as the
  // tree's cells solved so far showed it: the next cells ask for the points
  // they need at once.
  double Rate() const { return rate_; }
  void StartRate(double rate) { rate_ = rate; }
  // A cell's error went from se1 at m1 points to se2 at m2: the rate,
  // kept within [0.5, 1].
  void Learn(int m1, double se1, int m2, double se2);
  // The error does not fall like a power of the points from the first
  // points on: the tree keeps, by points, the ratio of a cell's standard
  // error there to its error on the first points (the mean of the
  // logarithms over the cells), and the first look of the next cell goes
  // straight towards the points that this curve says it needs.
  void Curve(int m, double ratio);
  // The points after m, at which the error was se.
  int Next(double se, int m) const { return PointsFor(se, m, rate_); }
  // For an estimate that keeps its points as it grows: its first look, two
  // thirds of the points where the error se on the first points should
  // reach kGrowthError by the curve (or the rate), on a grid finer than
  // powers of two (falling short costs only another look); and the points
  // to grow to from m, where the error was se.
  int FirstLook(double se) const;
  int Grow(double se, int m) const;

 private:
  // The curve's ratio at m points: as kept there, or carried from the
  // nearest points kept below (else above) at the tree's rate.
  double Ratio(int m) const;

  double rate_ = kFirstRate;
  std::map<int, std::pair<double, int>> curve_;
};

}  // namespace tesmira
