// Conversion between rank correlations and product-moment correlations.
#pragma once

namespace tesmira {

// One pair of the conversion table: a rank value on the grid 0, 0.002, ..., 1
// and the product-moment value belonging to it.
struct TRankProductPair {
  float rank;
  float product;
};

inline constexpr int RankTablePairs = 501;
extern const TRankProductPair RankProductTable[RankTablePairs];

// Vine_Rank2prod_corr: linear interpolation in the table, sign kept; values
// outside [-1, 1] (and NaN) come back unchanged.
double RankToProduct(bool rankToProduct, double x);

// Pearson's relation for the normal copula: rho = 2 sin(pi r / 6).
double NormalProductFromRank(double r);
// Its inverse: r = (6 / pi) asin(rho / 2).
double NormalRankFromProduct(double rho);

// The conversions between vines and matrices compute with product-moment
// (partial) correlations. Under the normal copula a stored (conditional) rank
// correlation becomes one by Pearson's relation and back, so that what the
// sampler makes of a stored value is exactly the partial correlation found;
// under the other copulas the stored value is used as it is.
double WorkingCorrelation(bool normal, double stored);
double StoredCorrelation(bool normal, double working);

}  // namespace tesmira
