/*
 * Converts between rank and product-moment correlations. Outside the normal copula it interpolates
 * in RankProductTable, found by bisection. For the normal copula it uses Pearson's closed form,
 * and Working/StoredCorrelation pick between that form and no change. Vine_Rank2prod_corr exports
 * RankToProduct through Guarded with 0.0 as its fallback.
 */
#include "dependence/rank_correlation.h"

#include <cmath>
#include <numbers>

#include "model/export_guard.h"
#include "tesmira/vines.h"

namespace tesmira {

namespace {

// The first pair i with column[i] <= a <= column[i + 1], by bisection (both
// columns rise strictly, so this is the first bracketing pair); -1 for none.
int BracketPair(double a, bool byRank) {
  auto at = [byRank](int i) -> double {
    return byRank ? RankProductTable[i].rank : RankProductTable[i].product;
  };
  // The negated test also sends NaN to -1, as it does any a outside the table's range.
  if (!(a >= at(0) && a <= at(RankTablePairs - 1))) return -1;
  int lo = 0, hi = RankTablePairs - 1;  // at(lo) <= a <= at(hi)
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    // An exact hit moves hi, not lo, so a equal to a grid value after the first gives the pair
    // ending there, and a equal to at(0) gives pair 0.
    if (at(mid) < a)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

double RankToProduct(bool rankToProduct, double x) {
  if (!(x >= -1.0 && x <= 1.0)) return x;
  double a = std::fabs(x);
  int i = BracketPair(a, rankToProduct);
  if (i < 0) return x;
  const TRankProductPair& p = RankProductTable[i];
  const TRankProductPair& q = RankProductTable[i + 1];
  double from0 = rankToProduct ? p.rank : p.product;
  double from1 = rankToProduct ? q.rank : q.product;
  double to0 = rankToProduct ? p.product : p.rank;
  double to1 = rankToProduct ? q.product : q.rank;
  // The rank grid steps by 0.002, so a = 0.003 by rank lies halfway in pair 1 (0.002, 0.004) and
  // gets the mean of their products. The division is safe from zero because the columns rise
  // strictly.
  double result = to0 + (to1 - to0) * (a - from0) / (from1 - from0);
  // The table holds only [0, 1], so the sign is taken off before the lookup and put back here.
  return x < 0 ? -result : result;
}

// For example, r = 1 gives 2 sin(pi/6) = 1, and r = 0 gives 0.
double NormalProductFromRank(double r) { return 2.0 * std::sin(std::numbers::pi * r / 6.0); }

double NormalRankFromProduct(double rho) { return 6.0 / std::numbers::pi * std::asin(rho / 2.0); }

double WorkingCorrelation(bool normal, double stored) {
  return normal ? NormalProductFromRank(stored) : stored;
}

double StoredCorrelation(bool normal, double working) {
  return normal ? NormalRankFromProduct(working) : working;
}

}  // namespace tesmira

double Vine_Rank2prod_corr(bool rankToProduct, double x) {
  return tesmira::Guarded<double>(
      0.0, [&]() -> double { return tesmira::RankToProduct(rankToProduct, x); });
}
