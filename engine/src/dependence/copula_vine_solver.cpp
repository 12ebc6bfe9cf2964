#include "dependence/copula_vine_solver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

#include "dependence/copulas.h"
#include "dependence/quasi_random_rule.h"
#include "distributions/special_functions.h"
#include "model/store.h"
#include "parallel_tasks.h"
#include "tesmira/records.h"

namespace tesmira {
namespace {

// Points per replicate: the first pass, and the most the refinement takes.
constexpr int kFirstPoints = 1 << 9;
constexpr int kMostPoints = 1 << 16;
// Each replicate's points are summed in this many fixed chunks.
constexpr int kChunks = 4;
// Points whose chains an estimate runs side by side.
constexpr int kLanes = 4;
constexpr uint64_t kSeed = 0x7E5A1DA5C0B01A5EULL;
// How far a Newton step's slope may be off: the first, the secant of the
// bracket found on the first points (its ends 0.04 apart or more, estimated
// on the same points, so their difference is far finer than either); later
// ones, the secant of two estimates on the refined points.
constexpr double kSlopeDoubt = 0.05;
// The standard error is taken to fall like 1 / m^rate; this rate until a
// tree's cells show theirs.
constexpr double kFirstRate = 0.75;
constexpr double kSecantDoubt = 0.02;

struct TStopped {};

// The progress callback, asked on the calling thread at most every 40 ms
// (also from inside the fan-out, where the caller takes chunks like the
// other threads); a false answer stops every thread at its next check.
class TSolveControl {
 public:
  TSolveControl(const TSolverProgress& progress, double total)
      : progress_(progress), total_(total), caller_(std::this_thread::get_id()) {}

  // True when the work is to stop.
  bool Halt() {
    if (stopped_.load(std::memory_order_relaxed)) return true;
    if (!progress_ || std::this_thread::get_id() != caller_) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(40)) return false;
    last_ = now;
    const int percent = total_ > 0.0 ? static_cast<int>(100.0 * done_ / total_) : 0;
    if (!progress_(std::clamp(percent, 0, 100))) stopped_.store(true);
    return stopped_.load();
  }
  // On the calling thread: throws TStopped when the work is to stop.
  void Check() {
    if (Halt()) throw TStopped{};
  }
  void Done(double units) { done_ += units; }
  bool Stopped() const { return stopped_.load(); }
  void Final() {
    if (progress_ && !progress_(100)) stopped_.store(true);
  }

 private:
  const TSolverProgress& progress_;
  double total_;
  double done_ = 0.0;
  std::thread::id caller_;
  std::chrono::steady_clock::time_point last_{};
  std::atomic<bool> stopped_{false};
};

double StandardNormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The points per replicate that bring the standard error se at m points
// down to kSolverError (the error falling about like 1 / m^rate), a power
// of two, at most kMostPoints.
int PointsFor(double se, int m, double rate) {
  const double want = static_cast<double>(m) * std::pow(se / kSolverError, 1.0 / rate);
  while (m < kMostPoints && m < want) m *= 2;
  return m;
}

// Values by point, kept from tree to tree of a solve: their memory is
// taken and first touched a few times a solve, not on every tree and every
// refinement (fresh pages fault one at a time, and the threads filling them
// wait on each other). Grow keeps the first `keep` values and leaves the
// rest as it finds it: a tree writes every value it reads.
template <class T>
class TPointBuffer {
 public:
  void Grow(std::size_t size, std::size_t keep) {
    if (size <= capacity_) return;
    const std::size_t capacity = std::max(size, 2 * capacity_);
    std::unique_ptr<T[]> larger = std::make_unique_for_overwrite<T[]>(capacity);
    std::copy_n(data_.get(), keep, larger.get());
    data_ = std::move(larger);
    capacity_ = capacity;
  }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t capacity_ = 0;
};

// What the trees of a solve keep by replicate and point (TTreeSolver).
struct TPointArrays {
  // The normals of the coordinates by point, then coordinate; ln w likewise
  // (LogWidth() of them); U_a of the copula's vine and of the normal one.
  std::array<TPointBuffer<float>, kSolverReplicates> z;
  std::array<TPointBuffer<double>, kSolverReplicates> lw, ua, na;
};

// One tree of the solve: the points of the rule in a + 2 dimensions and
// what every cell of the tree shares on them (U_a of the copula's vine and
// of the normal one, the normals of the coordinates).
class TTreeSolver {
 public:
  TTreeSolver(int copula, int a, const TCorrRows& param, const TCorrRows& normal,
              common::TTaskPool& pool, TPointArrays& points, TSolveControl& control)
      : copula_(copula),
        a_(a),
        param_(param),
        normal_(normal),
        pool_(pool),
        control_(control),
        rule_(a + 2, kSolverReplicates, kSeed + static_cast<uint64_t>(a)),
        z_(points.z),
        lw_(points.lw),
        ua_(points.ua),
        na_(points.na) {
    // U_a of the normal vine is Phi(sum cA_j z_j).
    cA_.assign(static_cast<std::size_t>(a) + 1, 0.0);
    cA_[static_cast<std::size_t>(a)] = 1.0;
    Chain(a, cA_, nullptr);
  }

  // Fills the shared arrays for at least m points per replicate; only the
  // points beyond those filled already are computed (the first m points of
  // a longer run are those of a run of m).
  void Prepare(int m) {
    if (m <= capacity_) return;
    const int from = capacity_;
    capacity_ = m;
    const std::size_t width = static_cast<std::size_t>(a_) + 2;
    const std::size_t logs = LogWidth();
    const std::size_t size = static_cast<std::size_t>(m), keep = static_cast<std::size_t>(from);
    for (int r = 0; r < kSolverReplicates; ++r) {
      z_[r].Grow(width * size, width * keep);
      lw_[r].Grow(logs * size, logs * keep);
      ua_[r].Grow(size, keep);
      na_[r].Grow(size, keep);
    }
    ForChunks(from, m, [&](int r, int begin, int end) {
      std::vector<double> w(kLanes * width);
      int i = begin;
      for (; i + kLanes <= end; i += kLanes) PreparePoints<kLanes>(r, i, w.data());
      for (; i < end; ++i) PreparePoints<1>(r, i, w.data());
      return std::pair<double, double>{0.0, 0.0};
    });
  }

  // The rank correlation of the cell (a, k) with the pair value x, and its
  // standard error, on m points per replicate (Prepare(m) first).
  TReplicateEstimate Estimate(int k, double x, int m) {
    std::vector<double> e;
    double top = 0.0;
    NormalChain(k, e, top);
    const double p = CopulaParameter(copula_, x);
    const double rx = NormalRhoFromRank(x);
    const double sx = std::sqrt(std::max(0.0, 1.0 - rx * rx));
    const std::size_t width = static_cast<std::size_t>(a_) + 2;
    const std::vector<std::pair<double, double>> sums =
        ForChunks(0, m, [&](int r, int begin, int end) {
          std::vector<double> w(kLanes * width);
          double sy = 0.0, sn = 0.0;
          // A point's terms, added in the points' order.
          auto add = [&](int i, double t) {
            const std::size_t pt = static_cast<std::size_t>(i);
            sy += (ua_[r][pt] - 0.5) * (t - 0.5);
            const float* zi = &z_[r][pt * width];
            double xk = top * (rx * zi[a_] + sx * zi[a_ + 1]);
            for (int j = 0; j < a_; ++j) xk += e[j] * zi[j];
            sn += (na_[r][pt] - 0.5) * (StandardNormalCdf(xk) - 0.5);
          };
          int i = begin;
          for (; i + kLanes <= end; i += kLanes) {
            const std::array<double, kLanes> t = CellChains<kLanes>(k, r, i, p, w.data());
            for (int n = 0; n < kLanes; ++n) add(i + n, t[static_cast<std::size_t>(n)]);
          }
          for (; i < end; ++i) add(i, CellChains<1>(k, r, i, p, w.data())[0]);
          return std::pair<double, double>{sy, sn};
        });
    std::vector<double> y(kSolverReplicates, 0.0), c(kSolverReplicates, 0.0);
    for (int r = 0; r < kSolverReplicates; ++r) {
      for (int ch = 0; ch < kChunks; ++ch) {
        y[r] += sums[static_cast<std::size_t>(r * kChunks + ch)].first;
        c[r] += sums[static_cast<std::size_t>(r * kChunks + ch)].second;
      }
      y[r] /= m;
      c[r] /= m;
    }
    const double mu = std::asin(NormalCorrelation(k, x) / 2.0) / (2.0 * std::numbers::pi);
    TReplicateEstimate est = CombineReplicates(y, c, mu);
    return {12.0 * est.mean, 12.0 * est.standardError};
  }

  // How fast the standard error falls with the points (1 / m^rate), as
  // the tree's cells solved so far showed it: the next cells ask for the
  // points they need at once.
  double Rate() const { return rate_; }
  void StartRate(double rate) { rate_ = rate; }
  void Learn(int m1, double se1, int m2, double se2) {
    if (m2 > m1 && se1 > 0.0 && se2 > 0.0)
      rate_ = std::clamp(std::log(se1 / se2) / std::log(static_cast<double>(m2) / m1), 0.5, 1.0);
  }
  // The error does not fall like a power of the points from the first
  // points on: the tree keeps, by points, the ratio of a cell's standard
  // error there to its error on the first points (the mean of the
  // logarithms over the cells), and the first refinement of the next cell
  // goes straight to the points that this curve says it needs.
  void Curve(int m, double ratio) {
    if (!(ratio > 0.0)) return;
    auto& [sum, count] = curve_[m];
    sum += std::log(ratio);
    ++count;
  }
  int FirstRefinement(double se) const {
    if (curve_.empty()) return PointsFor(se, kFirstPoints, rate_);
    int m = kFirstPoints;
    while (m < kMostPoints && se * Ratio(m) > kSolverError) m *= 2;
    return m;
  }

  // The largest pair value of the tree's cells (SolverLimit).
  double Limit() const { return SolverLimit(copula_); }
  // The pair value whose normal vine reaches the target (within the limits).
  double NormalGuess(int k, double target) const {
    std::vector<double> e;
    double top = 0.0;
    NormalChain(k, e, top);
    double c0 = 0.0;
    for (int j = 0; j < a_; ++j) c0 += cA_[j] * e[j];
    const double want = 2.0 * std::sin(std::numbers::pi * target / 6.0);
    const double scale = cA_[a_] * top;
    const double limit = Limit();
    const double rmax = NormalRhoFromRank(limit);
    const double rx = scale > 0.0 ? std::clamp((want - c0) / scale, -rmax, rmax) : 0.0;
    return std::clamp(6.0 / std::numbers::pi * std::asin(rx / 2.0), -limit, limit);
  }

 private:
  // t through member k's conditional inverses from level `from` down to 1
  // (its copula parameters at those levels, given the coordinates w), after
  // the inverse with the pair parameter p given w[from] when p is a number,
  // for N points side by side, link by link: their chains do not wait on
  // each other, so the processor works on them together. A Gumbel chain
  // hands -ln of each result to the next link as it is. lw: ln w[0..from]
  // (LogWidth() of them), which a tree's every cell shares.
  template <int N>
  void Descend(int k, int from, const std::array<const double*, N>& w,
               const std::array<const double*, N>& lw, std::array<double, N>& t,
               double p = kNoPair) const {
    const bool pair = !std::isnan(p);
    if (copula_ >= CopulaGumbel) {
      std::array<TGumbelChainValue, N> g = ChainValues(t, std::make_index_sequence<N>{});
      for (int n = 0; n < N && pair; ++n)
        GumbelVariantHInverseStep(copula_, p, w[n][from], lw[n][from], g[n]);
      for (int level = from; level >= 1; --level) {
        const double q = param_[k][level];
        for (int n = 0; n < N; ++n)
          GumbelVariantHInverseStep(copula_, q, w[n][level - 1], lw[n][level - 1], g[n]);
      }
      for (int n = 0; n < N; ++n) t[n] = g[n].Value();
    } else if (copula_ >= CopulaClayton) {
      for (int n = 0; n < N && pair; ++n)
        t[n] = ClaytonVariantHInverse(copula_, t[n], w[n][from], lw[n][from], p);
      for (int level = from; level >= 1; --level) {
        const double q = param_[k][level];
        for (int n = 0; n < N; ++n)
          t[n] = ClaytonVariantHInverse(copula_, t[n], w[n][level - 1], lw[n][level - 1], q);
      }
    } else {
      for (int n = 0; n < N && pair; ++n) t[n] = ConditionalInverse(copula_, p, w[n][from], t[n]);
      for (int level = from; level >= 1; --level) {
        const double q = param_[k][level];
        for (int n = 0; n < N; ++n) t[n] = ConditionalInverse(copula_, q, w[n][level - 1], t[n]);
      }
    }
  }
  template <std::size_t... I>
  static std::array<TGumbelChainValue, sizeof...(I)> ChainValues(
      const std::array<double, sizeof...(I)>& t, std::index_sequence<I...>) {
    return {TGumbelChainValue::OfValue(t[I])...};
  }
  // The chains of the cell (a, k) with the pair parameter p at the points i
  // .. i + N - 1 of replicate r (Descend); w: room for their coordinates.
  template <int N>
  std::array<double, N> CellChains(int k, int r, int i, double p, double* w) const {
    const std::size_t width = static_cast<std::size_t>(a_) + 2, logs = LogWidth();
    std::array<const double*, N> wn{}, ln{};
    std::array<double, N> t{};
    for (int n = 0; n < N; ++n) {
      double* wi = w + static_cast<std::size_t>(n) * width;
      for (int j = 0; j <= a_ + 1; ++j) wi[j] = rule_.Coordinate(r, i + n, j);
      wn[n] = wi;
      ln[n] = logs ? &lw_[r][static_cast<std::size_t>(i + n) * logs] : nullptr;
      t[n] = wi[a_ + 1];
    }
    Descend<N>(k, a_, wn, ln, t, p);
    return t;
  }
  // The shared arrays at the points i .. i + N - 1 of replicate r, their
  // chains side by side (Descend); w: room for their coordinates.
  template <int N>
  void PreparePoints(int r, int i, double* w) {
    const std::size_t width = static_cast<std::size_t>(a_) + 2, logs = LogWidth();
    std::array<const double*, N> wn{}, ln{};
    std::array<double, N> ua{};
    for (int n = 0; n < N; ++n) {
      const std::size_t pt = static_cast<std::size_t>(i + n);
      double* wi = w + static_cast<std::size_t>(n) * width;
      float* zi = &z_[r][pt * width];
      for (int j = 0; j <= a_ + 1; ++j) {
        wi[j] = rule_.Coordinate(r, i + n, j);
        zi[j] = static_cast<float>(NormalQuantile(wi[j], 0.0, 1.0));
      }
      double* lw = logs ? &lw_[r][pt * logs] : nullptr;
      for (std::size_t j = 0; j < logs; ++j) lw[j] = std::log(wi[j]);
      double x = 0.0;
      for (int j = 0; j <= a_; ++j) x += cA_[j] * zi[j];
      na_[r][pt] = StandardNormalCdf(x);
      wn[n] = wi;
      ln[n] = lw;
      ua[n] = wi[a_];
    }
    Descend<N>(a_, a_, wn, ln, ua);
    for (int n = 0; n < N; ++n) ua_[r][static_cast<std::size_t>(i + n)] = ua[n];
  }
  // The logarithms of the coordinates kept by point: those of the chains,
  // w[0..a], for the Clayton and Gumbel variants (whose inverses take them).
  std::size_t LogWidth() const {
    return copula_ >= CopulaClayton ? static_cast<std::size_t>(a_) + 1 : 0;
  }
  static constexpr double kNoPair = std::numeric_limits<double>::quiet_NaN();

  // The normal chain of member p from level a down to 1: the coefficients
  // of z_0..z_{a-1} added to c, scaling what c and *top hold already.
  void Chain(int p, std::vector<double>& c, double* top) const {
    for (int level = a_; level >= 1; --level) {
      const double rho = normal_[p][level];
      const double s = std::sqrt(std::max(0.0, 1.0 - rho * rho));
      for (double& x : c) x *= s;
      if (top) *top *= s;
      c[static_cast<std::size_t>(level) - 1] += rho;
    }
  }
  // X_k = sum_{j<a} e_j z_j + top (rx z_a + sx z_k) in the normal vine.
  void NormalChain(int k, std::vector<double>& e, double& top) const {
    e.assign(static_cast<std::size_t>(a_), 0.0);
    top = 1.0;
    Chain(k, e, &top);
  }
  double NormalCorrelation(int k, double x) const {
    std::vector<double> e;
    double top = 0.0;
    NormalChain(k, e, top);
    double c = cA_[a_] * top * NormalRhoFromRank(x);
    for (int j = 0; j < a_; ++j) c += cA_[j] * e[j];
    return c;
  }

  // body(r, begin, end) over the points [from, to) of every replicate, in
  // kChunks chunks each, on the pool; the chunks' results in their fixed
  // order. to - from is a multiple of kChunks. A task is a slice of a
  // chunk, so that the threads end a fan-out together; a chunk's slices are
  // added in their order, as one thread adding them would.
  template <class Body>
  std::vector<std::pair<double, double>> ForChunks(int from, int to, Body&& body) {
    constexpr int kSlice = 256;  // points of a task (and between checks for a stop)
    const int size = (to - from) / kChunks;
    const int slices = std::max(1, (size + kSlice - 1) / kSlice);
    const int chunks = kSolverReplicates * kChunks;
    std::vector<std::pair<double, double>> parts(static_cast<std::size_t>(chunks * slices));
    pool_.Run(
        chunks * slices,
        [&](int task, int) {
          if (control_.Halt()) return;
          const int chunk = task / slices, slice = task % slices;
          const int r = chunk / kChunks, start = from + (chunk % kChunks) * size;
          const int begin = start + slice * kSlice, end = std::min(start + size, begin + kSlice);
          if (begin < end) parts[static_cast<std::size_t>(task)] = body(r, begin, end);
        },
        [&] { control_.Halt(); });
    if (control_.Stopped()) throw TStopped{};
    std::vector<std::pair<double, double>> out(static_cast<std::size_t>(chunks));
    for (int chunk = 0; chunk < chunks; ++chunk) {
      std::pair<double, double>& sum = out[static_cast<std::size_t>(chunk)];
      for (int slice = 0; slice < slices; ++slice) {
        const auto& part = parts[static_cast<std::size_t>(chunk * slices + slice)];
        sum.first += part.first;
        sum.second += part.second;
      }
    }
    return out;
  }

  // The curve's ratio at m points: as kept there, or carried from the
  // nearest points kept below (else above) at the tree's rate.
  double Ratio(int m) const {
    if (m <= kFirstPoints) return 1.0;
    auto at = curve_.upper_bound(m);
    if (at != curve_.begin()) --at;
    const auto& [kept, sums] = *at;
    return std::exp(sums.first / sums.second) * std::pow(static_cast<double>(kept) / m, rate_);
  }

  int copula_;
  int a_;
  const TCorrRows& param_;
  const TCorrRows& normal_;
  common::TTaskPool& pool_;
  TSolveControl& control_;
  TShiftedKronecker rule_;
  std::vector<double> cA_;
  int capacity_ = 0;
  double rate_ = kFirstRate;
  std::map<int, std::pair<double, int>> curve_;
  // The solve's arrays (TPointArrays).
  std::array<TPointBuffer<float>, kSolverReplicates>& z_;
  std::array<TPointBuffer<double>, kSolverReplicates>&lw_, &ua_, &na_;
};

// What became of a cell.
enum class TCellResult {
  Reached,
  OutOfReach,  // no pair value in the limits reaches it
  Inaccurate   // not found to the accuracy (the standard error, or the root finder)
};

// The pair value of the cell (a, k) that reaches target (the accurate
// figures tell). x: the value (a limit when the target lies beyond one by
// less than half the accuracy). The root is found on kFirstPoints points
// per replicate by the bracketed Newton method (the bracket's secant its
// slope), starting from the normal vine's answer; then, while the standard
// error asks for more points, the estimate at the root on more points
// corrects it by a Newton step with that slope (the function is all but
// linear over so short a step), and a long step is checked and repeated
// with the slope of the two estimates. A refinement that ends at the most
// points with the standard error still above kSolverError, or a root
// finder that did not converge, leaves the cell Inaccurate.
TCellResult SolveCell(TTreeSolver& tree, TSolveControl& control, int k, double target, double& x) {
  const double limit = tree.Limit();
  int m = kFirstPoints;
  const double guess = tree.NormalGuess(k, target);
  tree.Prepare(m);
  std::map<double, TReplicateEstimate> memo;
  auto estimate = [&](double v) {
    auto it = memo.find(v);
    if (it == memo.end()) it = memo.emplace(v, tree.Estimate(k, v, m)).first;
    return it->second;
  };
  auto f = [&](double v) { return estimate(v).mean - target; };
  double half = 0.02;
  double lo = std::max(-limit, guess - half), hi = std::min(limit, guess + half);
  double flo = f(lo), fhi = f(hi);
  while (flo > 0.0 && lo > -limit) {
    hi = lo;
    fhi = flo;
    half *= 4.0;
    lo = std::max(-limit, guess - half);
    flo = f(lo);
  }
  while (fhi < 0.0 && hi < limit) {
    lo = hi;
    flo = fhi;
    half *= 4.0;
    hi = std::min(limit, guess + half);
    fhi = f(hi);
  }
  double se = 0.0;
  for (const auto& [v, e] : memo) se = std::max(se, e.standardError);
  if (flo > 0.0 || fhi < 0.0) {
    // Beyond a limit: out of reach unless within half the accuracy there.
    x = flo > 0.0 ? lo : hi;
    double miss = flo > 0.0 ? flo : -fhi;
    for (int next = PointsFor(se, m, tree.Rate());
         next > m && miss - 4.0 * se <= kSolverAccuracy / 2.0;
         next = PointsFor(se, m, tree.Rate())) {
      control.Check();
      m = next;
      tree.Prepare(m);
      const TReplicateEstimate e = tree.Estimate(k, x, m);
      miss = x > 0.0 ? target - e.mean : e.mean - target;
      se = e.standardError;
    }
    if (miss > kSolverAccuracy / 2.0) return TCellResult::OutOfReach;
    return se > kSolverError ? TCellResult::Inaccurate : TCellResult::Reached;
  }
  // The bracket's secant is the slope of every Newton step.
  const double slope = std::max((fhi - flo) / (hi - lo), 1e-3);
  double root = lo;
  if (fhi == 0.0) {
    root = hi;
  } else if (flo != 0.0 && SafeguardedNewton<double>(
                               0.1 * kSolverError / slope, lo, hi, f, [&](double) { return slope; },
                               true, root) != RootStatus::Converged) {
    x = root;
    return TCellResult::Inaccurate;
  }
  double gain = slope;
  const double seFirst = se;
  for (int next = tree.FirstRefinement(se); next > m; next = PointsFor(se, m, tree.Rate())) {
    control.Check();
    const int before = m;
    const double seBefore = se;
    m = next;
    tree.Prepare(m);
    // The Newton step's error is the miss times the slope's relative error.
    // The first slope, the secant of a narrow bracket on shared points, is
    // trusted to kSlopeDoubt; a miss whose step could err by more than a
    // quarter of the accuracy is checked on the same points, the slope then
    // taken from the two estimates.
    double last = 0.0, lastValue = 0.0;
    for (int step = 0; step < 4; ++step) {
      const TReplicateEstimate e = tree.Estimate(k, root, m);
      se = e.standardError;
      if (step == 0) {
        tree.Learn(before, seBefore, m, se);
        tree.Curve(m, se / seFirst);
      }
      const double miss = e.mean - target;
      if (step > 0 && root != last) gain = std::max((e.mean - lastValue) / (root - last), 1e-3);
      last = root;
      lastValue = e.mean;
      root = std::clamp(root - miss / gain, -limit, limit);
      const double doubt = step == 0 ? kSlopeDoubt : kSecantDoubt;
      if (std::fabs(miss) * doubt <= kSolverAccuracy / 4.0 && root != limit && root != -limit)
        break;
    }
  }
  x = root;
  if (root == limit || root == -limit) {
    // A step onto a limit: the cell is reached only if the limit reaches it.
    const TReplicateEstimate e = tree.Estimate(k, root, m);
    if ((root > 0.0 ? target - e.mean : e.mean - target) > kSolverAccuracy / 2.0)
      return TCellResult::OutOfReach;
  }
  // The refinement stops at the most points whatever the error there.
  return se > kSolverError ? TCellResult::Inaccurate : TCellResult::Reached;
}

// True when the copula's map from a rank correlation to its parameter gives
// that rank correlation in law (within 1e-5): a first-tree pair then takes
// its cell as it is. The Frank map is a rational fit, off by up to 0.004
// (and by half the correlation near 0); its first tree is solved as the
// higher ones are.
bool ExactRankMap(int copula) { return copula != CopulaFrank; }

// Solves the canonical vine tree by tree (see the header).
TCopulaVineSolution Solve(int copula, const TCorrRows& rank, const TSolverProgress& progress,
                          int workers) {
  TCopulaVineSolution sol;
  const int n = static_cast<int>(rank.size());
  sol.values.assign(static_cast<std::size_t>(n),
                    std::vector<double>(static_cast<std::size_t>(n), 0.0));
  for (int p = 1; p < n; ++p) sol.values[p][1] = rank[0][static_cast<std::size_t>(p)];
  if (!SolvableCopula(copula)) {
    // Not even a two-member matrix: the canonical vine sampler has no
    // conditional inverse of it.
    sol.unsolvable = true;
    for (int a = 0; a < n; ++a)
      for (int k = a + 1; k < n; ++k) sol.unreachable.emplace_back(a, k);
    return sol;
  }
  const bool firstTree = !ExactRankMap(copula);
  if (n <= 2 && !firstTree) return sol;
  // Parameters of the values solved so far by position and level, and the
  // normal vine's correlations of the same pair values.
  TCorrRows param(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
  TCorrRows normal(param);
  auto set = [&](int p, int level, double r) {
    sol.values[p][level] = r;
    param[p][level] = CopulaParameter(copula, r);
    normal[p][level] = NormalRhoFromRank(r);
  };
  for (int p = 1; p < n; ++p) set(p, 1, sol.values[p][1]);
  double total = firstTree ? n - 1.0 : 0.0;
  for (int a = 1; a + 1 < n; ++a) total += static_cast<double>(n - 1 - a) * (a + 1);
  TSolveControl control(progress, total);
  common::TTaskPool pool(workers > 0 ? workers : common::WorkerCount(64));
  TPointArrays points;
  // A cell's outcome; its value as a vine slot keeps it (a float), so that
  // a run from the slots and one from this solution draw the same values.
  auto solve = [&](TTreeSolver& tree, int a, int k) {
    double r = 0.0;
    switch (SolveCell(tree, control, k, rank[a][k], r)) {
      case TCellResult::Reached: break;
      case TCellResult::OutOfReach: sol.unreachable.emplace_back(a, k); break;
      case TCellResult::Inaccurate: sol.inaccurate.emplace_back(a, k); break;
    }
    set(k, a + 1, static_cast<double>(static_cast<float>(r)));
    control.Done(a + 1);
  };
  try {
    if (firstTree) {
      // The first tree's pairs are single copulas: U_k given U_0 alone.
      TTreeSolver tree(copula, 0, param, normal, pool, points, control);
      for (int k = 1; k < n; ++k) solve(tree, 0, k);
    }
    // Each tree starts from the rate at which the last one's error fell.
    double rate = kFirstRate;
    for (int a = 1; a + 1 < n; ++a) {
      TTreeSolver tree(copula, a, param, normal, pool, points, control);
      tree.StartRate(rate);
      for (int k = a + 1; k < n; ++k) solve(tree, a, k);
      rate = tree.Rate();
    }
    control.Final();
  } catch (const TStopped&) {
  }
  if (control.Stopped()) {
    sol = TCopulaVineSolution{};
    sol.stopped = true;
  }
  return sol;
}

struct TCacheEntry {
  int copula;
  std::vector<double> cells;
  TCopulaVineSolution solution;
};

std::vector<double> UpperCells(const TCorrRows& rank) {
  std::vector<double> cells;
  for (std::size_t i = 0; i < rank.size(); ++i)
    for (std::size_t j = i + 1; j < rank.size(); ++j) cells.push_back(rank[i][j]);
  cells.push_back(static_cast<double>(rank.size()));
  return cells;
}

// The solutions, the oldest first, and those held whatever else comes.
class TSolutionCache {
 public:
  static constexpr std::size_t kLoose = 16;  // solutions kept beside the held ones

  const TCopulaVineSolution* Find(int copula, const std::vector<double>& cells) const {
    for (const TCacheEntry& e : entries_)
      if (e.copula == copula && e.cells == cells) return &e.solution;
    return nullptr;
  }
  void Add(int copula, std::vector<double> cells, const TCopulaVineSolution& solution) {
    entries_.push_back({copula, std::move(cells), solution});
    std::size_t loose = 0;
    for (const TCacheEntry& e : entries_) loose += Held(e) ? 0 : 1;
    for (auto it = entries_.begin(); loose > kLoose && it != entries_.end();) {
      if (Held(*it)) {
        ++it;
      } else {
        it = entries_.erase(it);
        --loose;
      }
    }
  }
  void Hold(std::vector<std::pair<int, std::vector<double>>> keys) { held_ = std::move(keys); }
  void Clear() {
    entries_.clear();
    held_.clear();
  }
  long solves = 0;

 private:
  bool Held(const TCacheEntry& e) const {
    for (const auto& [copula, cells] : held_)
      if (copula == e.copula && cells == e.cells) return true;
    return false;
  }
  std::vector<TCacheEntry> entries_;
  std::vector<std::pair<int, std::vector<double>>> held_;
};

std::mutex& CacheLock() {
  static std::mutex m;
  return m;
}
TSolutionCache& Cache() {
  static TSolutionCache c;
  return c;
}

}  // namespace

bool SolvableCopula(int copula) {
  return copula == CopulaFrank || copula == CopulaDiagonalBand || copula == CopulaElliptical ||
         (copula >= CopulaClayton &&
          copula <= CopulaGumbel + 3);  // the Clayton and Gumbel variants
}

double SolverLimit(int copula) {
  if (copula != CopulaFrank) return kSolverLimit;
  // The cut-off of FrankHInverse; the fitted parameter grows with the value
  // over (0.13, 1), so bisection finds where it crosses the cut-off.
  static const double frank = [] {
    constexpr double kCutOff = 37.35;
    double lo = 0.9, hi = kSolverLimit;
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      (FrankThetaFromRank(mid) <= kCutOff ? lo : hi) = mid;
    }
    float f = static_cast<float>(lo);
    while (FrankThetaFromRank(static_cast<double>(f)) > kCutOff) f = std::nextafter(f, 0.0f);
    return static_cast<double>(f);
  }();
  return frank;
}

TCopulaVineSolution SolveCopulaCanonicalVine(int copula, const TCorrRows& rank,
                                             const TSolverProgress& progress, int workers) {
  std::vector<double> cells = UpperCells(rank);
  {
    std::lock_guard<std::mutex> lock(CacheLock());
    if (const TCopulaVineSolution* kept = Cache().Find(copula, cells)) return *kept;
    ++Cache().solves;
  }
  TCopulaVineSolution sol = Solve(copula, rank, progress, workers);
  if (sol.stopped) return sol;
  std::lock_guard<std::mutex> lock(CacheLock());
  Cache().Add(copula, std::move(cells), sol);
  return sol;
}

bool CopulaVineCached(int copula, const TCorrRows& rank) {
  const std::vector<double> cells = UpperCells(rank);
  std::lock_guard<std::mutex> lock(CacheLock());
  return Cache().Find(copula, cells) != nullptr;
}

void HoldCopulaVines(const std::vector<std::pair<int, TCorrRows>>& matrices) {
  std::vector<std::pair<int, std::vector<double>>> keys;
  keys.reserve(matrices.size());
  for (const auto& [copula, rank] : matrices) keys.emplace_back(copula, UpperCells(rank));
  std::lock_guard<std::mutex> lock(CacheLock());
  Cache().Hold(std::move(keys));
}

void ClearCopulaVineCache() {
  std::lock_guard<std::mutex> lock(CacheLock());
  Cache().Clear();
}

long CopulaVineSolveCount() {
  std::lock_guard<std::mutex> lock(CacheLock());
  return Cache().solves;
}

}  // namespace tesmira
