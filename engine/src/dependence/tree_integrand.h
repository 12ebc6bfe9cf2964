// The tree integrand of the copula solve of a correlation matrix
// (copula_vine_solver.h): for the cell (a, k) and a pair value x, the rank
// correlation 12 E[U_a U_k] - 3 over the canonical vine of the positions
// 0..a and k, as a randomised quasi-random integral in a + 2 dimensions
// (kSolverReplicates shifted copies of one point set) of the centred
// product (U_a - 1/2)(U_k - 1/2), with the normal copula's vine of the same
// pair values on the same points as a control variate (its expectation is
// known in closed form). The sums are taken in fixed chunks added in their
// order, spread over the pool's threads: the result is the same for any
// number of threads.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dependence/copula_family.h"
#include "dependence/copulas.h"
#include "dependence/lane_math.h"
#include "dependence/point_schedule.h"  // kMostPoints
#include "dependence/quasi_random_rule.h"
#include "dependence/solve_control.h"
#include "dependence/vine_samplers.h"  // TCorrRows
#include "distributions/special_functions.h"
#include "parallel_tasks.h"
#include "tesmira/records.h"

namespace tesmira {

// The shifted copies of the point set that an estimate sums: the spread of
// their sums gives its standard error.
constexpr int kSolverReplicates = 16;

namespace solver_detail {

// Each replicate's points are summed in this many fixed chunks.
constexpr int kChunks = 4;
// Points whose chains an estimate runs side by side.
constexpr int kLanes = 4;
constexpr uint64_t kSeed = 0x7E5A1DA5C0B01A5EULL;

inline double StandardNormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

}  // namespace solver_detail

// Values by point, kept from tree to tree of a solve. The room is taken
// once, for the widest tree at the most points, and never grows during the
// solve: its pages are committed only as they are first written, inside the
// fan-outs and by the threads that fill them, so the peak memory is what the
// trees use. Growing the room as the points grew instead copied the values
// kept and freed the old room on the calling thread while the pool waited:
// measured (copula_solver_bench, Gumbel, cells +-0.7^|i-j|, 10 members, 8
// idle cores), 0.28 s of a 2.2 s solve; taking it once, the solve took 1.9 s
// and the 30-member solves' peak stayed at 138.7 MiB (139.8 before).
template <class T>
class TPointBuffer {
 public:
  // Room for `size` values; what it held is dropped when it must grow (the
  // old room goes before the new is taken).
  void Reserve(std::size_t size) {
    if (size <= capacity_) return;
    data_.reset();
    capacity_ = 0;
    data_ = std::make_unique_for_overwrite<T[]>(size);
    capacity_ = size;
  }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t capacity_ = 0;
};

// What the trees of a solve keep by replicate and point (TTreeIntegrand).
struct TPointArrays {
  // The normals of the coordinates by point, then coordinate; U_a of the
  // copula's vine and of the normal one.
  std::array<TPointBuffer<float>, kSolverReplicates> z;
  std::array<TPointBuffer<double>, kSolverReplicates> ua, na;

  // Room for kMostPoints points of `width` coordinates in every replicate.
  void Reserve(int width) {
    const std::size_t most = static_cast<std::size_t>(kMostPoints);
    for (int r = 0; r < kSolverReplicates; ++r) {
      z[r].Reserve(static_cast<std::size_t>(width) * most);
      ua[r].Reserve(most);
      na[r].Reserve(most);
    }
  }
};

// The integrand of one tree of the solve: the points of the rule in a + 2
// dimensions and what every cell of the tree shares on them (U_a of the
// copula's vine and of the normal one, the normals of the coordinates);
// the rank correlation of a cell for a pair value is estimated on them.
// param and normal: the copula parameters and the normal vine's
// correlations of the pair values below the tree, by position and level.
class TTreeIntegrand {
 public:
  // limit: the largest pair value of the tree's cells (SolverLimit).
  TTreeIntegrand(int copula, int a, double limit, const TCorrRows& param, const TCorrRows& normal,
                 common::TTaskPool& pool, TPointArrays& points, TSolveControl& control)
      : limit_(limit),
        type_(*CopulaTypeOf(copula)),
        a_(a),
        param_(param),
        normal_(normal),
        pool_(pool),
        control_(control),
        rule_(a + 2, kSolverReplicates, solver_detail::kSeed + static_cast<uint64_t>(a)),
        z_(points.z),
        ua_(points.ua),
        na_(points.na) {
    points.Reserve(a + 2);
    // U_a of the normal vine is Phi(sum cA_j z_j).
    cA_.assign(static_cast<std::size_t>(a) + 1, 0.0);
    cA_[static_cast<std::size_t>(a)] = 1.0;
    Chain(a, cA_, nullptr);
  }

  // Fills the shared arrays for at least m points per replicate; only the
  // points beyond those filled already are computed (the first m points of
  // a longer run are those of a run of m). m is at most kMostPoints.
  void Prepare(int m) {
    if (m <= capacity_) return;
    if (m > kMostPoints) throw std::length_error("more points than the solve has room for");
    const int from = capacity_;
    capacity_ = m;
    const std::size_t width = static_cast<std::size_t>(a_) + 2;
    ForChunks(from, m, [&](int r, int begin, int end) {
      std::vector<double> w(2 * solver_detail::kLanes * width);
      int i = begin;
      for (; i + solver_detail::kLanes <= end; i += solver_detail::kLanes)
        PreparePoints<solver_detail::kLanes>(r, i, w.data());
      for (; i < end; ++i) PreparePoints<1>(r, i, w.data());
      return std::pair<double, double>{0.0, 0.0};
    });
  }

  // A cell's sums at one pair value over the first m points of every
  // replicate, of the integrand and of its control: an estimate grown by
  // points (Extend) keeps those it has summed.
  struct TSums {
    int k;
    double x;
    int m = 0;
    std::array<double, kSolverReplicates> y{}, c{};
  };

  // The rank correlation of the cell (a, k) with the pair value x, and its
  // standard error, on m points per replicate (Prepare(m) first).
  TReplicateEstimate Estimate(int k, double x, int m) {
    TSums sums{k, x};
    return Extend(sums, m);
  }
  // The estimate of sums grown to m points per replicate (m a multiple of
  // solver_detail::kChunks beyond sums.m; Prepare(m) first): only the points
  // beyond sums.m are computed.
  TReplicateEstimate Extend(TSums& sums, int m) {
    const int k = sums.k;
    const double x = sums.x;
    std::vector<double> e;
    double top = 0.0;
    NormalChain(k, e, top);
    const double p = type_.family->parameter(x);
    const double rx = NormalRhoFromRank(x);
    const double sx = std::sqrt(std::max(0.0, 1.0 - rx * rx));
    const std::size_t width = static_cast<std::size_t>(a_) + 2;
    const std::vector<std::pair<double, double>> parts =
        ForChunks(sums.m, m, [&](int r, int begin, int end) {
          std::vector<double> w(2 * solver_detail::kLanes * width);
          double sy = 0.0, sn = 0.0;
          // A point's terms, added in the points' order.
          auto add = [&](int i, double t) {
            const std::size_t pt = static_cast<std::size_t>(i);
            sy += (ua_[r][pt] - 0.5) * (t - 0.5);
            const float* zi = &z_[r][pt * width];
            double xk = top * (rx * zi[a_] + sx * zi[a_ + 1]);
            for (int j = 0; j < a_; ++j) xk += e[j] * zi[j];
            sn += (na_[r][pt] - 0.5) * (solver_detail::StandardNormalCdf(xk) - 0.5);
          };
          int i = begin;
          for (; i + solver_detail::kLanes <= end; i += solver_detail::kLanes) {
            const std::array<double, solver_detail::kLanes> t =
                CellChains<solver_detail::kLanes>(k, r, i, p, w.data());
            for (int n = 0; n < solver_detail::kLanes; ++n)
              add(i + n, t[static_cast<std::size_t>(n)]);
          }
          for (; i < end; ++i) add(i, CellChains<1>(k, r, i, p, w.data())[0]);
          return std::pair<double, double>{sy, sn};
        });
    std::vector<double> y(kSolverReplicates, 0.0), c(kSolverReplicates, 0.0);
    for (int r = 0; r < kSolverReplicates; ++r) {
      for (int ch = 0; ch < solver_detail::kChunks; ++ch) {
        y[r] += parts[static_cast<std::size_t>(r * solver_detail::kChunks + ch)].first;
        c[r] += parts[static_cast<std::size_t>(r * solver_detail::kChunks + ch)].second;
      }
      sums.y[r] += y[r];
      sums.c[r] += c[r];
      y[r] = sums.y[r] / m;
      c[r] = sums.c[r] / m;
    }
    sums.m = m;
    const double mu = std::asin(NormalCorrelation(k, x) / 2.0) / (2.0 * std::numbers::pi);
    TReplicateEstimate est = CombineReplicates(y, c, mu);
    return {12.0 * est.mean, 12.0 * est.standardError};
  }

  // The largest pair value of the tree's cells.
  double Limit() const { return limit_; }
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
  // (LogWidth() of them).
  template <int N>
  void Descend(int k, int from, const std::array<const double*, N>& w,
               const std::array<const double*, N>& lw, std::array<double, N>& t,
               double p = kNoPair) const {
    const bool pair = !std::isnan(p);
    const TCopulaTurns turns = type_.turns;
    const TCopulaChain chain = type_.family->vine.chain;
    if constexpr (N == solver_detail::kLanes) {
      if (chain == TCopulaChain::HeldLogs) {
        DescendGumbelLanes<N>(k, from, w, lw, t, p);
        return;
      }
    }
    if (chain == TCopulaChain::HeldLogs) {
      std::array<TGumbelChainValue, N> g = ChainValues(t, std::make_index_sequence<N>{});
      for (int n = 0; n < N && pair; ++n)
        GumbelVariantHInverseStep(turns, p, w[n][from], lw[n][from], g[n]);
      for (int level = from; level >= 1; --level) {
        const double q = param_[k][level];
        for (int n = 0; n < N; ++n)
          GumbelVariantHInverseStep(turns, q, w[n][level - 1], lw[n][level - 1], g[n]);
      }
      for (int n = 0; n < N; ++n) t[n] = g[n].Value();
    } else if (chain == TCopulaChain::GivenLogU) {
      for (int n = 0; n < N && pair; ++n)
        t[n] = ClaytonVariantHInverse(turns, t[n], w[n][from], lw[n][from], p);
      for (int level = from; level >= 1; --level) {
        const double q = param_[k][level];
        for (int n = 0; n < N; ++n)
          t[n] = ClaytonVariantHInverse(turns, t[n], w[n][level - 1], lw[n][level - 1], q);
      }
    } else {
      for (int n = 0; n < N && pair; ++n) t[n] = type_.Inverse(p, w[n][from], t[n]);
      for (int level = from; level >= 1; --level) {
        const double q = param_[k][level];
        for (int n = 0; n < N; ++n) t[n] = type_.Inverse(q, w[n][level - 1], t[n]);
      }
    }
  }
  // Descend's Gumbel chains of kLanes points, each link in all lanes at
  // once (GumbelVariantHInverseStepLanes).
  template <int N>
  void DescendGumbelLanes(int k, int from, const std::array<const double*, N>& w,
                          const std::array<const double*, N>& lw, std::array<double, N>& t,
                          double p) const {
    static_assert(N == 4);
    const TCopulaTurns turns = type_.turns;
    std::array<TGumbelChainValue, N> g = ChainValues(t, std::make_index_sequence<N>{});
    double u[N], lnU[N];
    auto link = [&](double q, int level) {
      for (int n = 0; n < N; ++n) {
        u[n] = w[n][level];
        lnU[n] = lw[n][level];
      }
      GumbelVariantHInverseStepLanes(turns, q, u, lnU, g.data());
    };
    if (!std::isnan(p)) link(p, from);
    for (int level = from; level >= 1; --level) link(param_[k][level], level - 1);
    // The lanes' values, the exponentials of those held as -ln v together.
    double in[N], out[N];
    bool ask = false;
    for (int n = 0; n < N; ++n) {
      ask = ask || !g[n].HasValue();
      in[n] = g[n].HasValue() ? 0.0 : -g[n].Logs();
    }
    if (ask) lane_math::ExpLanes(in, out);
    for (int n = 0; n < N; ++n) t[n] = g[n].HasValue() ? g[n].Value() : out[n];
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
      ln[n] = Logs(wi, w + (solver_detail::kLanes + n) * width, logs);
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
      const double* lw = Logs(wi, w + (solver_detail::kLanes + n) * width, logs);
      double x = 0.0;
      for (int j = 0; j <= a_; ++j) x += cA_[j] * zi[j];
      na_[r][pt] = solver_detail::StandardNormalCdf(x);
      wn[n] = wi;
      ln[n] = lw;
      ua[n] = wi[a_];
    }
    Descend<N>(a_, a_, wn, ln, ua);
    for (int n = 0; n < N; ++n) ua_[r][static_cast<std::size_t>(i + n)] = ua[n];
  }
  // The logarithms the chains take, of w[0..a], for the Clayton and Gumbel
  // variants (whose inverses take them). They are taken afresh for every
  // estimate, not kept by point for the whole solve: measured side by side
  // (copula_solver_bench, 12 members, twice each on a machine loaded 19 to
  // 29 on 8 cores), keeping them took 155 MiB at the peak against 67, with
  // CPU seconds of 18.8/20.2 against 17.7/19.4 (Clayton, cells 0.3),
  // 23.7/23.4 against 24.6/26.0 (Gumbel), 24.2/26.1 against 26.8/29.9
  // (Clayton, cells +-0.7^|i-j|) and 38.7/37.7 against 36.3/36.1 (Gumbel,
  // the same): no time that the runs' own spread would not hide, for 2.3
  // times the memory. The values are the same to the bit either way. The
  // library's scalar calls, independent of each other here, also beat
  // lane_math's kernels four at a time (10 members, cells +-0.7^|i-j|, 8
  // idle cores: Clayton 1.35/1.38 s against 1.41/1.43 s).
  std::size_t LogWidth() const {
    return type_.family->vine.chain != TCopulaChain::Inverse ? static_cast<std::size_t>(a_) + 1 : 0;
  }
  // ln w[0..logs) into room (none: null).
  static const double* Logs(const double* w, double* room, std::size_t logs) {
    if (logs == 0) return nullptr;
    for (std::size_t j = 0; j < logs; ++j) room[j] = std::log(w[j]);
    return room;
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
  // solver_detail::kChunks chunks each, on the pool; the chunks' results in their fixed
  // order. to - from is a multiple of solver_detail::kChunks. A task is a slice of a
  // chunk, so that the threads end a fan-out together; a chunk's slices are
  // added in their order, as one thread adding them would.
  template <class Body>
  std::vector<std::pair<double, double>> ForChunks(int from, int to, Body&& body) {
    constexpr int kSlice = 256;  // points of a task (and between checks for a stop)
    const int size = (to - from) / solver_detail::kChunks;
    const int slices = std::max(1, (size + kSlice - 1) / kSlice);
    const int chunks = kSolverReplicates * solver_detail::kChunks;
    std::vector<std::pair<double, double>> parts(static_cast<std::size_t>(chunks * slices));
    pool_.RunWhileCallerWaits(
        chunks * slices,
        [&](int task, int) {
          if (control_.Halt()) return;
          const int chunk = task / slices, slice = task % slices;
          const int r = chunk / solver_detail::kChunks,
                    start = from + (chunk % solver_detail::kChunks) * size;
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

  double limit_;
  const TCopulaType& type_;  // the copula's entry, chosen once
  int a_;
  const TCorrRows& param_;
  const TCorrRows& normal_;
  common::TTaskPool& pool_;
  TSolveControl& control_;
  TShiftedKronecker rule_;
  std::vector<double> cA_;
  int capacity_ = 0;
  // The solve's arrays (TPointArrays).
  std::array<TPointBuffer<float>, kSolverReplicates>& z_;
  std::array<TPointBuffer<double>, kSolverReplicates>&ua_, &na_;
};

}  // namespace tesmira
