// The type codes' table of copula families: each code finds its family, its
// turns and its mirror; each type's functions, as a sampler calls them, are
// the base copula's turned as copulas.h describes, guards included, to the
// bit; the families' parameter bounds hold their rank maps; and a mirror's
// h is the other argument's conditional distribution of the same copula.
#include "dependence/copula_family.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dependence/copulas.h"

namespace tesmira {
namespace {

using Turn = TCopulaTurn;
using TBase = double (*)(double x, double u, double p);

enum class TGuards { None, Clayton, Gumbel };

struct TTypeRow {
  int code;
  const TCopulaFamily* family;
  TCopulaTurns turns;
  int mirror;
  TBase inverse, h;  // the base copula's (for Clayton and Gumbel before turning)
  TGuards guards;
};

// The table of copulas.h.
const TTypeRow kRows[] = {
    {0, &kFrankFamily, {Turn::None, Turn::None}, 0, FrankHInverse, FrankH, TGuards::None},
    {1, &kBandFamily, {Turn::None, Turn::None}, 1, BandHInverse, BandH, TGuards::None},
    {3,
     &kEllipticalFamily,
     {Turn::None, Turn::None},
     3,
     EllipticalHInverse,
     EllipticalH,
     TGuards::None},
    {4, &kNormalFamily, {Turn::None, Turn::None}, 4, NormalHInverse, NormalH, TGuards::None},
    {5,
     &kClaytonFamily,
     {Turn::None, Turn::Deg270},
     7,
     ClaytonHInverse,
     ClaytonH,
     TGuards::Clayton},
    {6,
     &kClaytonFamily,
     {Turn::Survival, Turn::Deg90},
     8,
     ClaytonHInverse,
     ClaytonH,
     TGuards::Clayton},
    {7, &kClaytonFamily, {Turn::None, Turn::Deg90}, 5, ClaytonHInverse, ClaytonH, TGuards::Clayton},
    {8,
     &kClaytonFamily,
     {Turn::Survival, Turn::Deg270},
     6,
     ClaytonHInverse,
     ClaytonH,
     TGuards::Clayton},
    {9, &kGumbelFamily, {Turn::None, Turn::Deg270}, 11, GumbelHInverse, GumbelH, TGuards::Gumbel},
    {10,
     &kGumbelFamily,
     {Turn::Survival, Turn::Deg90},
     12,
     GumbelHInverse,
     GumbelH,
     TGuards::Gumbel},
    {11, &kGumbelFamily, {Turn::None, Turn::Deg90}, 9, GumbelHInverse, GumbelH, TGuards::Gumbel},
    {12,
     &kGumbelFamily,
     {Turn::Survival, Turn::Deg270},
     10,
     GumbelHInverse,
     GumbelH,
     TGuards::Gumbel},
};

TEST(CopulaFamilies, EveryCodeFindsItsFamilyTurnsAndMirror) {
  for (const TTypeRow& row : kRows) {
    const TCopulaType* type = CopulaTypeOf(row.code);
    ASSERT_NE(type, nullptr) << row.code;
    EXPECT_EQ(type->code, row.code);
    EXPECT_EQ(type->family, row.family) << row.code;
    EXPECT_EQ(type->turns.positive, row.turns.positive) << row.code;
    EXPECT_EQ(type->turns.negative, row.turns.negative) << row.code;
    EXPECT_EQ(type->mirror, row.mirror) << row.code;
    EXPECT_NE(type->h, nullptr) << row.code;
  }
  const TCopulaType* minInfo = CopulaTypeOf(CopulaMinimumInformation);
  ASSERT_NE(minInfo, nullptr);
  EXPECT_EQ(minInfo->family, &kMinInfoFamily);
  EXPECT_EQ(minInfo->h, nullptr);
  EXPECT_EQ(minInfo->mirror, CopulaMinimumInformation);
  for (int code : {-1, 13, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    EXPECT_EQ(CopulaTypeOf(code), nullptr) << code;
}

double Clamp(double x) { return x > 1.0 ? 1.0 : x >= 0.0 ? x : 0.0; }

// x (v for h, t for the inverse) through the guards and the turn of
// copulas.h: survival 1 - base(1 - x | 1 - u), 90 degrees base(x | 1 - u),
// 270 degrees 1 - base(1 - x | u).
double Reference(const TTypeRow& row, TBase base, double x, double u, double p) {
  if (row.guards == TGuards::None) return base(x, u, p);
  if (x == 0.0 || x == 1.0) return x;
  if (row.guards == TGuards::Clayton && p == 0.0) return x;
  if (row.guards == TGuards::Gumbel) {
    if (p == 1.0 || p == -1.0) return x;
    if (p > -1.0 && p < 1.0) return 0.0;
  }
  const double q = std::fabs(p);
  switch (p > 0.0 ? row.turns.positive : row.turns.negative) {
    case Turn::Survival: return 1.0 - base(1.0 - x, 1.0 - u, q);
    case Turn::Deg90: return base(x, 1.0 - u, q);
    case Turn::Deg270: return 1.0 - base(1.0 - x, u, q);
    default: return base(x, u, q);
  }
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The parameters worth trying for a family: independence, the bounds, the
// edges 0 and +-1, values between.
std::vector<double> ParametersOf(const TCopulaFamily& family) {
  return {family.independence,
          family.lowest,
          family.highest,
          0.0,
          1.0,
          -1.0,
          0.5,
          -0.5,
          family.parameter(0.4),
          family.parameter(-0.4),
          family.parameter(0.97),
          family.parameter(-0.97),
          family.parameter(1e-6)};
}

// The values of u, t and v: the ends, values within a unit of the last
// place of them, values between, and (u and t only) values beyond the ends.
const double kInside[] = {0.0, 0x1p-1074, 1e-300, 1e-9, 0.2, 0.5, 0.93, 1.0 - 0x1p-53, 1.0};
const double kOutside[] = {-0.5, 1.5, std::numeric_limits<double>::quiet_NaN()};

TEST(CopulaFamilies, TypesAreTheirBaseCopulasTurnedToTheBit) {
  std::vector<double> uts(std::begin(kInside), std::end(kInside));
  uts.insert(uts.end(), std::begin(kOutside), std::end(kOutside));
  for (const TTypeRow& row : kRows) {
    const TCopulaType& type = *CopulaTypeOf(row.code);
    int differ = 0;
    for (double p : ParametersOf(*row.family)) {
      for (double u : uts) {
        for (double t : uts) {
          // ConditionalInverse clamps u and t first.
          const double expected = Reference(row, row.inverse, Clamp(t), Clamp(u), p);
          const double got = type.Inverse(p, u, t);
          if (!SameBits(got, expected) && ++differ < 5)
            ADD_FAILURE() << "inverse of type " << row.code << " p " << p << " u " << u << " t "
                          << t << ": " << got << " not " << expected;
        }
      }
      // h takes its arguments as they come; only NaN is a fault of its own.
      for (double u : kInside) {
        for (double v : kInside) {
          ClearCopulaFault();
          const double expected = Reference(row, row.h, v, u, p);
          const double got = type.Cdf(p, u, v);
          if (!SameBits(got, expected) && ++differ < 5)
            ADD_FAILURE() << "h of type " << row.code << " p " << p << " u " << u << " v " << v
                          << ": " << got << " not " << expected;
        }
      }
    }
    EXPECT_EQ(differ, 0) << row.code;
  }
  ClearCopulaFault();
}

TEST(CopulaFamilies, BoundsAndIndependenceHoldTheRankMaps) {
  for (const TCopulaFamily* family :
       {&kFrankFamily, &kBandFamily, &kMinInfoFamily, &kEllipticalFamily, &kNormalFamily,
        &kClaytonFamily, &kGumbelFamily}) {
    SCOPED_TRACE(family->name);
    EXPECT_EQ(family->parameter(0.0), family->independence);
    double least = family->independence, greatest = family->independence;
    for (int k = -1000; k <= 1000; ++k) {
      const double p = family->parameter(k / 1000.0);
      EXPECT_TRUE(p >= family->lowest && p <= family->highest) << k << " " << p;
      least = std::fmin(least, p);
      greatest = std::fmax(greatest, p);
      // Gumbel: below 1 in size only the neutral value.
      if (family == &kGumbelFamily && k != 0) {
        EXPECT_GE(std::fabs(p), 1.0) << k;
      }
    }
    // The bounds are reached (the normal one's to rounding: 2 sin(pi / 6)).
    EXPECT_DOUBLE_EQ(least, family->lowest);
    EXPECT_DOUBLE_EQ(greatest, family->highest);
  }
  // Where the parameter of independence leaves t as it is.
  for (int code : {0, 1, 5, 6, 7, 8, 9, 10, 11, 12}) {
    const TCopulaType& type = *CopulaTypeOf(code);
    for (double u : kInside)
      for (double t : kInside) EXPECT_EQ(type.Inverse(type.family->independence, u, t), t) << code;
  }
}

// C(u, v) = P(U <= u, V <= v) both as the integral over s of h(v | s) from 0
// to u and as that of the mirror's h(u | s) from 0 to v (by the midpoint
// rule on 4000 cells, whose error here is below 1e-5); a mirror of the wrong
// turn misses by 0.02 or more at these points.
double IntegralOfH(const TCopulaType& type, double p, double x, double upTo) {
  constexpr int n = 4000;
  double sum = 0.0;
  for (int k = 0; k < n; ++k) sum += type.Cdf(p, (k + 0.5) * upTo / n, x);
  return sum * upTo / n;
}

TEST(CopulaFamilies, MirrorConditionsOnTheOtherArgument) {
  for (const TTypeRow& row : kRows) {
    const TCopulaType& type = *CopulaTypeOf(row.code);
    for (double r : {0.6, -0.6}) {
      const double p = row.family->parameter(r);
      for (const auto& [u, v] : {std::pair{0.3, 0.6}, std::pair{0.8, 0.25}, std::pair{0.15, 0.1}}) {
        EXPECT_NEAR(IntegralOfH(type, p, v, u), IntegralOfH(*CopulaTypeOf(type.mirror), p, u, v),
                    1e-4)
            << "type " << row.code << " r " << r << " u " << u << " v " << v;
      }
    }
  }
  EXPECT_FALSE(CopulaFaultPending());
}

}  // namespace
}  // namespace tesmira
