// The rank-correlation maps of the Clayton and Gumbel copulas. Their
// Spearman rank correlation has no closed form; it is the integral
// 12 * (integral of C over the unit square) - 3, computed once per family on
// a grid of Kendall's tau (which gives theta in closed form) and inverted by
// monotone interpolation. A rational fit stood here before; it missed by up
// to 0.03 near 0 and by 0.01 elsewhere.
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include "dependence/copulas.h"

namespace tesmira {

namespace {

constexpr int kGaussPoints = 64;

// Gauss-Legendre nodes and weights on [0, 1].
struct TGauss {
  std::array<double, kGaussPoints> x{}, w{};
  TGauss() {
    const int n = kGaussPoints;
    for (int i = 0; i < (n + 1) / 2; ++i) {
      double z = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
      double dp = 1.0;
      for (int pass = 0; pass < 100; ++pass) {
        double p1 = 1.0, p2 = 0.0;
        for (int j = 1; j <= n; ++j) {
          const double p3 = p2;
          p2 = p1;
          p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
        }
        dp = n * (z * p1 - p2) / (z * z - 1.0);
        const double step = p1 / dp;
        z -= step;
        if (std::fabs(step) < 1e-15) break;
      }
      const double weight = 1.0 / ((1.0 - z * z) * dp * dp);  // half of 2 / ..., for [0, 1]
      x[i] = 0.5 * (1.0 - z);
      x[n - 1 - i] = 0.5 * (1.0 + z);
      w[i] = w[n - 1 - i] = weight;
    }
  }
};

const TGauss& Gauss() {
  static const TGauss g;
  return g;
}

double ClaytonCdf(double u, double v, double theta) {
  return std::exp(-std::log(std::pow(u, -theta) + std::pow(v, -theta) - 1.0) / theta);
}

double GumbelCdf(double u, double v, double theta) {
  return std::exp(
      -std::pow(std::pow(-std::log(u), theta) + std::pow(-std::log(v), theta), 1.0 / theta));
}

// Spearman's rho of a copula: each inner integral split at the diagonal,
// where the copula bends most.
template <typename C>
double SpearmanOf(C cdf, double theta) {
  const TGauss& g = Gauss();
  double total = 0.0;
  for (int i = 0; i < kGaussPoints; ++i) {
    const double u = g.x[i];
    double inner = 0.0;
    for (int j = 0; j < kGaussPoints; ++j) {
      inner += g.w[j] * u * cdf(u, u * g.x[j], theta);
      inner += g.w[j] * (1.0 - u) * cdf(u, u + (1.0 - u) * g.x[j], theta);
    }
    total += g.w[i] * inner;
  }
  return 12.0 * total - 3.0;
}

// Kendall's tau as a function of Spearman's rho on [0, 1), tabulated with
// the slopes of a monotone cubic: kRows values of rho computed one by one
// (Rho), then Finish.
struct TRankTable {
  static constexpr int kRows = 161;
  static constexpr double kTop = 0.96;  // theta 48 (Clayton), 25 (Gumbel): rho 0.998
  std::vector<double> rho, tau, slope;

  TRankTable() : rho(kRows + 1), tau(kRows + 1) {}

  template <typename C, typename Theta>
  void Rho(int k, C cdf, Theta thetaOfTau) {
    const double t = kTop * k / (kRows - 1);
    tau[static_cast<std::size_t>(k)] = t;
    rho[static_cast<std::size_t>(k)] = k == 0 ? 0.0 : SpearmanOf(cdf, thetaOfTau(t));
  }

  void Finish() {
    tau[kRows] = 1.0;
    rho[kRows] = 1.0;
    const std::size_t m = tau.size();
    std::vector<double> d(m - 1);
    for (std::size_t k = 0; k + 1 < m; ++k) d[k] = (tau[k + 1] - tau[k]) / (rho[k + 1] - rho[k]);
    slope.assign(m, 0.0);
    slope[0] = d[0];
    slope[m - 1] = d[m - 2];
    for (std::size_t k = 1; k + 1 < m; ++k)
      slope[k] = d[k - 1] * d[k] <= 0.0 ? 0.0 : 2.0 / (1.0 / d[k - 1] + 1.0 / d[k]);
  }

  double TauOf(double r) const {
    if (r <= 0.0) return 0.0;
    if (r >= 1.0) return 1.0;
    std::size_t lo = 0, hi = rho.size() - 1;
    while (hi - lo > 1) {
      const std::size_t mid = (lo + hi) / 2;
      (rho[mid] <= r ? lo : hi) = mid;
    }
    const double h = rho[hi] - rho[lo], s = (r - rho[lo]) / h;
    const double h00 = (1 + 2 * s) * (1 - s) * (1 - s), h10 = s * (1 - s) * (1 - s);
    const double h01 = s * s * (3 - 2 * s), h11 = s * s * (s - 1);
    return h00 * tau[lo] + h10 * h * slope[lo] + h01 * tau[hi] + h11 * h * slope[hi];
  }
};

// A family's table, built once: by its first use (all rows at once), or
// by a build (TRankMapBuild) whose rows the caller spreads over threads.
// Only a whole table is ever kept; kept, it stays until the process ends.
template <double (*Cdf)(double, double, double), double (*ThetaOfTau)(double)>
class TRankMap {
 public:
  static const TRankTable& Table() {
    if (const TRankTable* t = kept_.load(std::memory_order_acquire)) return *t;
    // Threads that meet the map first wait for one build.
    std::lock_guard<std::mutex> lock(building_);
    if (const TRankTable* t = kept_.load(std::memory_order_acquire)) return *t;
    auto table = std::make_shared<TRankTable>();
    for (int k = 0; k < TRankTable::kRows; ++k) table->Rho(k, Cdf, ThetaOfTau);
    return Keep(table);
  }

  static TRankMapBuild Build() {
    if (kept_.load(std::memory_order_acquire)) return {};
    auto table = std::make_shared<TRankTable>();
    return {TRankTable::kRows, [table](int k) { table->Rho(k, Cdf, ThetaOfTau); },
            [table] { Keep(table); }};
  }

 private:
  static const TRankTable& Keep(const std::shared_ptr<TRankTable>& table) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (const TRankTable* t = kept_.load(std::memory_order_relaxed)) return *t;
    table->Finish();
    owner_ = table;
    kept_.store(owner_.get(), std::memory_order_release);
    return *owner_;
  }

  static inline std::mutex building_, mutex_;
  static inline std::shared_ptr<TRankTable> owner_;
  static inline std::atomic<const TRankTable*> kept_{nullptr};
};

double ClaytonThetaOfTau(double t) { return 2.0 * t / (1.0 - t); }
double GumbelThetaOfTau(double t) { return 1.0 / (1.0 - t); }
using TClaytonMap = TRankMap<ClaytonCdf, ClaytonThetaOfTau>;
using TGumbelMap = TRankMap<GumbelCdf, GumbelThetaOfTau>;

double RankSign(double r) { return r < 0.0 ? -1.0 : 1.0; }

}  // namespace

double ClaytonThetaFromRank(double r) {
  if (r == 0.0) return 0.0;
  const double t = std::fmin(TClaytonMap::Table().TauOf(std::fabs(r)), 0.9999);
  return RankSign(r) * ClaytonThetaOfTau(t);
}

double GumbelThetaFromRank(double r) {
  if (r == 0.0) return 1.0;
  const double t = std::fmin(TGumbelMap::Table().TauOf(std::fabs(r)), 0.9999);
  return RankSign(r) * GumbelThetaOfTau(t);
}

TRankMapBuild ClaytonTableBuild() { return TClaytonMap::Build(); }
TRankMapBuild GumbelTableBuild() { return TGumbelMap::Build(); }

TRankMapBuild RankMapBuild(int type) {
  const TCopulaType* t = CopulaTypeOf(type);
  return t && t->family->tableBuild ? t->family->tableBuild() : TRankMapBuild{};
}

}  // namespace tesmira
