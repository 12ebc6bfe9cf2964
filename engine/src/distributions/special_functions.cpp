/*
 * Implements extended-precision special functions: powers, the inverse normal, Gamma and
 * log-Gamma, the incomplete gamma and beta functions, chi-square and beta quantiles, and a
 * root-finder adapter. LogGamma feeds IncompleteGamma, ChiSquareQuantile, IncompleteBeta and
 * BetaDensity. The chi-square quantile refines a starting guess with IncompleteGamma, and the beta
 * quantile runs Newton steps on IncompleteBeta and BetaDensity, seeded by BetaQuantileStart, which
 * uses InverseNormal. No function keeps mutable state, and kSeriesCap, kChiSquareCap or a fixed
 * 100 bounds every loop.
 */
#include "distributions/special_functions.h"

#include <cmath>

namespace tesmira {

namespace {

// The double machine epsilon. LogGamma uses it as its tiny-argument threshold, and BetaQuantile
// takes its square root as a tolerance.
constexpr long double kEpsilon = 2.2204e-16L;
// Iteration caps: far above what any converging argument needs, so that they
// only end loops on NaN or otherwise hopeless arguments.
constexpr int kSeriesCap = 100000;
constexpr int kChiSquareCap = 1000;

}  // namespace

// Positive x goes through exp(p ln x), so x = 2, p = 3 gives 8. Negative x uses |x| and then fixes
// the sign from the parity of p.
long double Power(long double x, long double p) {
  if (x > 0) return std::exp(p * std::log(x));
  if (x == 0) return 0;
  if (x < 0) {
    long double frac = p - std::trunc(p);
    // p counts as integral when within 1e-9 of an integer, so p = 2.5 gives 0. The magnitude still
    // uses p itself, not the rounded n.
    if (std::fabs(frac) >= 1e-9L) return 0;
    long double r = std::exp(p * std::log(-x));
    long double n = std::nearbyint(p);
    // x = -2, p = 3: r = 8, n = 3 is odd, so the result is -8.
    return (std::fmod(n, 2.0L) != 0) ? -r : r;
  }
  // Only NaN fails all three comparisons, and it is returned unchanged.
  return x;  // NaN
}

long double InverseNormal(long double u) {
  static const long double p0 = -0.322232431088L, p1 = -1.0L, p2 = -0.342242088547L,
                           p3 = -0.0204231210245L, p4 = -0.453642210148e-4L;
  static const long double q0 = 0.0993484626060L, q1 = 0.588581570495L, q2 = 0.531103462366L,
                           q3 = 0.103537752850L, q4 = 0.38560700634e-2L;
  // The exact midpoint returns exactly 0. The rational form at v = 0.5 would only come close to 0.
  if (u == 0.5L) return 0;
  // Folds u into the lower tail so v <= 0.5, making y = sqrt(-2 ln v) at least about 1.18. For
  // example, u = 0.975 gives v = 0.025 and y ≈ 2.72, and the result comes out near 1.96.
  long double v = (u < 1 - u) ? u : 1 - u;
  long double y = std::sqrt(-std::log(v * v));
  long double z = y + ((((y * p4 + p3) * y + p2) * y + p1) * y + p0) /
                          ((((y * q4 + q3) * y + q2) * y + q1) * y + q0);
  return u >= 0.5L ? z : -z;
}

namespace {

// Coefficients of Cody's approximation of Gamma on [1, 2] and of the Stirling
// series shared with LogGamma.
const long double kGammaP[8] = {-1.71618513886549492533811E+0L, 2.47656508055759199108314E+1L,
                                -3.79804256470945635097577E+2L, 6.29331155312818442661052E+2L,
                                8.66966202790413211295064E+2L,  -3.14512729688483675254357E+4L,
                                -3.61444134186911729807069E+4L, 6.64561438202405440627855E+4L};
const long double kGammaQ[8] = {-3.08402300119738975254353E+1L, 3.15350626979604161529144E+2L,
                                -1.01515636749021914166146E+3L, -3.10777167157231109440444E+3L,
                                2.25381184209801510330112E+4L,  4.75584627752788110767815E+3L,
                                -1.34659959864969306392456E+5L, -1.15132259675553483497211E+5L};
// Used in Horner order: kStirling[6] seeds the sum, and entries 0 to 5 are added after each
// division by x^2, with entry 5 (1/12) last. The caller then divides once more by x.
const long double kStirling[7] = {
    -1.910444077728E-03L,     8.4171387781295E-04L,          -5.952379913043012E-04L,
    7.93650793500350248E-04L, -2.777777777777681622553E-03L, 8.333333333333333331554247E-02L,
    5.7083835261E-03L};
// ln sqrt(2 pi).
const long double kLnSqrt2Pi = 0.9189385332046727417L;

// Gamma(1 + z) for 0 <= z < 1.
long double GammaOnOneTwo(long double z) {
  // num has no constant term, so z = 0 gives exactly 1 = Gamma(1).
  long double num = 0, den = 1;
  for (int i = 0; i < 8; ++i) {
    num = (num + kGammaP[i]) * z;
    den = den * z + kGammaQ[i];
  }
  return num / den + 1;
}

}  // namespace

long double GammaFunction(long double x) {
  // The negated test also catches NaN, which is passed through. Other non-positive x gets the -777
  // marker.
  if (!(x > 0)) return std::isnan(x) ? x : -777.0L;
  // Uses Gamma(x) = Gamma(1 + x) / x.
  if (x < 1) return GammaOnOneTwo(x) / x;
  if (x < 12) {
    // n is the number of upward shifts. For x = 4.5: n = 3, y = 1.5, and Gamma(1.5) is multiplied
    // by 1.5, 2.5 and 3.5 to give Gamma(4.5). For 1 <= x < 2, n = 0 and the loop does nothing.
    int n = static_cast<int>(std::trunc(x)) - 1;
    long double y = x - n;
    long double res = GammaOnOneTwo(y - 1);
    for (int i = 0; i < n; ++i) {
      res *= y;
      y += 1;
    }
    return res;
  }
  // From 12 up, the Stirling series for ln Gamma is exponentiated. std::exp yields infinity once
  // the result exceeds the long double range.
  long double ysq = x * x;
  long double sum = kStirling[6];
  for (int i = 0; i < 6; ++i) sum = sum / ysq + kStirling[i];
  sum = sum / x - x + kLnSqrt2Pi + (x - 0.5L) * std::log(x);
  return std::exp(sum);
}

namespace {

// Minus Euler's constant, the slope of ln Gamma at 1.
const long double kD1 = -0.57721566490153286045L;
// 1 minus Euler's constant, the slope of ln Gamma at 2.
const long double kD2 = 0.42278433509846713936L;
// ln 6 = ln Gamma(4), the value at the centre of the expansion used on (4, 12].
const long double kD4 = 1.791759469228055L;
const long double kP1[8] = {4.945235359296727046734888E0L, 2.018112620856775083915565E2L,
                            2.290838373831346393026739E3L, 1.131967205903380828685045E4L,
                            2.855724635671635335736389E4L, 3.848496228443793359990269E4L,
                            2.637748787624195437963534E4L, 7.225813979700288197698961E3L};
const long double kQ1[8] = {6.748212550303777196073036E1L, 1.113332393857199323513008E3L,
                            7.738757056935398733233834E3L, 2.763987074403340708898585E4L,
                            5.499310206226157329794414E4L, 6.161122180066002127833352E4L,
                            3.635127591501940507276287E4L, 8.785536302431013170870835E3L};
const long double kP2[8] = {4.974607845568932035012064E0L, 5.424138599891070494101986E2L,
                            1.550693864978364947665077E4L, 1.847932904445632425417223E5L,
                            1.088204769468828767498470E6L, 3.338152967987029735917223E6L,
                            5.106661678927352456275255E6L, 3.074109054850539556250927E6L};
const long double kQ2[8] = {1.830328399370592604055942E2L, 7.765049321445005871323047E3L,
                            1.331903827966074194402448E5L, 1.136705821321969608938755E6L,
                            5.267964117437946917577538E6L, 1.346701454311101692290052E7L,
                            1.782736530353274213975932E7L, 9.533095591844353613395747E6L};
const long double kP4[8] = {1.474502166059939948905062E4L,  2.426813369486704502836312E6L,
                            1.214755574045093227939592E8L,  2.663432449630976949898078E9L,
                            2.940378956634553899906876E10L, 1.702665737765398868392998E11L,
                            4.926125793377430887588120E11L, 5.606251856223951465078242E11L};
const long double kQ4[8] = {2.690530175870899333379843E3L,  6.393885654300092398984238E5L,
                            4.135599930241388052042842E7L,  1.120872109616147941376570E9L,
                            1.488613728678813811542398E10L, 1.016803586272438228077304E11L,
                            3.417476345507377132798597E11L, 4.463158187419713286462081E11L};
// The switch point between the two treatments of arguments below 1.5.
const long double kPnt68 = 0.6796875L;

}  // namespace

long double LogGamma(long double x) {
  if (std::isnan(x)) return x;
  if (x <= 0) return 0;
  long double y = x;
  // Gamma(y) is about 1/y for tiny y.
  if (y <= kEpsilon) return -std::log(y);
  if (y <= 1.5L) {
    long double corr, xm1;
    // Below kPnt68, ln Gamma(y) = ln Gamma(1 + y) - ln y, so the expansion runs in y itself with
    // corr = -ln y.
    if (y < kPnt68) {
      corr = -std::log(y);
      xm1 = y;
    } else {
      corr = 0;
      xm1 = (y - 0.5L) - 0.5L;
    }
    // The expansion about 1 serves y <= 0.5 and y >= kPnt68. Between them, the expansion about 2
    // is evaluated at 1 + y. For example, y = 0.6 uses xm2 = -0.4 plus corr = -ln 0.6.
    if (y <= 0.5L || y >= kPnt68) {
      long double den = 1, num = 0;
      for (int i = 0; i < 8; ++i) {
        num = num * xm1 + kP1[i];
        den = den * xm1 + kQ1[i];
      }
      return corr + xm1 * (kD1 + xm1 * (num / den));
    }
    long double xm2 = (y - 0.5L) - 0.5L;
    long double den = 1, num = 0;
    for (int i = 0; i < 8; ++i) {
      num = num * xm2 + kP2[i];
      den = den * xm2 + kQ2[i];
    }
    return corr + xm2 * (kD2 + xm2 * (num / den));
  }
  // Expansion about 2: y = 2 gives exactly 0 = ln Gamma(2).
  if (y <= 4) {
    long double xm2 = y - 2;
    long double den = 1, num = 0;
    for (int i = 0; i < 8; ++i) {
      num = num * xm2 + kP2[i];
      den = den * xm2 + kQ2[i];
    }
    return xm2 * (kD2 + xm2 * (num / den));
  }
  // Expansion about 4: y = 4 gives kD4.
  if (y <= 12) {
    long double xm4 = y - 4;
    long double den = -1, num = 0;
    for (int i = 0; i < 8; ++i) {
      num = num * xm4 + kP4[i];
      den = den * xm4 + kQ4[i];
    }
    return kD4 + xm4 * (num / den);
  }
  // Evaluates (y - 0.5) ln y - y + ln sqrt(2 pi) + series / y, the same Stirling form as
  // GammaFunction.
  long double res = kStirling[6];
  long double ysq = y * y;
  for (int i = 0; i < 6; ++i) res = res / ysq + kStirling[i];
  res /= y;
  long double corr = std::log(y);
  res = res + kLnSqrt2Pi - 0.5L * corr;
  res = res + y * (corr - 1);
  return res;
}

long double IncompleteGamma(long double a, long double x) {
  if (x == 0) return 0;
  // Uses the series below a + 1 and the continued fraction for 1 - P above it, where each
  // converges fast.
  if (x < a + 1) {
    long double ap = a;
    // Sums x^n / (a (a+1) ... (a+n)). For a = 1, x = 0.5, the sum is about 1.2974 and the
    // prefactor exp(ln 0.5 - 0.5) is about 0.3033, giving 0.3935 = 1 - e^-0.5.
    long double term = 1 / a;
    long double sum = term;
    for (int n = 0; n < kSeriesCap; ++n) {
      ap += 1;
      term = term * x / ap;
      sum += term;
      if (std::fabs(term) < std::fabs(sum) * 2.2204e-15L) break;
    }
    return sum * std::exp(a * std::log(x) - x - LogGamma(a));
  }
  // Continued fraction for Q(a, x), numerators and denominators renormalised.
  long double gold = 0, g = 0;
  // fac = 1/a1 rescales both recurrences each pass, so the terms cannot overflow. g = b1/a1 is the
  // current value of the fraction.
  long double a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1;
  for (int n = 1; n <= kSeriesCap; ++n) {
    long double an = n;
    long double ana = an - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    long double anf = an * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    // When a1 is 0, that pass skips renormalisation and the convergence test.
    if (a1 != 0) {
      fac = 1 / a1;
      g = b1 * fac;
      if (std::fabs(g - gold) < std::fabs(g) * 2.2204e-15L) break;
      gold = g;
    }
  }
  return 1 - std::exp(a * std::log(x) - x - LogGamma(a)) * g;
}

long double ChiSquareQuantile(long double nu, long double p) {
  // aa is ln 2. e is the relative tolerance of both loops and the cut-off for returning a tiny
  // start unrefined.
  const long double aa = 0.6931471805L, e = 5e-6L;
  const long double c1 = 0.01L, c2 = 0.222222L, c3 = 0.32L, c4 = 0.4L, c5 = 1.24L, c6 = 2.2L,
                    c7 = 4.67L, c8 = 6.66L, c9 = 6.73L, c10 = 13.32L, c11 = 60, c12 = 70, c13 = 84,
                    c14 = 105, c15 = 120, c16 = 127, c17 = 140, c18 = 175, c19 = 210, c20 = 252,
                    c21 = 264, c22 = 294, c23 = 346, c24 = 420, c25 = 462, c26 = 606, c27 = 672,
                    c28 = 707, c29 = 735, c30 = 889, c31 = 932, c32 = 966, c33 = 1141, c34 = 1182,
                    c35 = 1278, c36 = 1740, c37 = 2520, c38 = 5040;
  // The negated comparisons also send NaN arguments to 0.
  if (!(nu > 0) || !(p > 2e-6L) || !(p < 0.999998L)) return 0;
  long double xx = 0.5L * nu;
  long double c = xx - 1;
  long double g = LogGamma(xx);
  long double ch;
  // Where p is small relative to nu, it inverts P ≈ (ch/2)^xx / Gamma(xx + 1). For example, nu =
  // 2, p = 0.01 gives ch = 0.02, against the exact value of about 0.0201.
  if (nu < -c5 * std::log(p)) {
    // Start for small chi-square values.
    ch = std::pow(p * xx * std::exp(g + xx * aa), 1 / xx);
    if (ch < e) return ch;
  } else if (nu <= c3) {
    // Start for nu <= 0.32.
    ch = c4;
    // Iterates on an approximation for very small nu until ch changes by at most 1 percent. The
    // Taylor loop below then refines it.
    long double a = std::log(1 - p);
    for (int it = 0; it < kChiSquareCap; ++it) {
      long double q = ch;
      long double p1 = 1 + ch * (c7 + ch);
      long double p2 = ch * (c9 + ch * (c8 + ch));
      long double t = -0.5L + (c7 + 2 * ch) / p1 - (c9 + ch * (c10 + 3 * ch)) / p2;
      ch = ch - (1 - std::exp(a + g + 0.5L * ch + c * aa) * p2 / p1) / t;
      if (!(std::fabs(q / ch - 1) > c1)) break;
    }
  } else {
    // Wilson and Hilferty start, and its correction for p near 1.
    long double x = InverseNormal(p);
    long double p1 = c2 / nu;
    // nu = 10, p = 0.5: x = 0, p1 ≈ 0.0222, so ch = 10 * 0.9778^3 ≈ 9.35, against the exact 9.34.
    ch = nu * std::pow(x * std::sqrt(p1) + 1 - p1, 3);
    // If the start lands beyond 2.2 nu + 6, it is replaced by a start built from ln(1 - p).
    if (ch > c6 * nu + 6) ch = -2 * (std::log(1 - p) - c * std::log(0.5L * ch) + g);
  }
  // Seven-term Taylor series steps.
  for (int it = 0; it < kChiSquareCap; ++it) {
    long double q = ch;
    long double p1 = 0.5L * ch;
    // p2 is the residual in probability. Multiplying it by exp(...) divides it by the chi-square
    // density at ch, giving the first-order step t.
    long double p2 = p - IncompleteGamma(xx, p1);
    long double t = p2 * std::exp(xx * aa + g + p1 - c * std::log(ch));
    long double b = t / ch;
    long double a = 0.5L * t - b * c;
    long double s1 = (c19 + a * (c17 + a * (c14 + a * (c13 + a * (c12 + c11 * a))))) / c24;
    long double s2 = (c24 + a * (c29 + a * (c32 + a * (c33 + c35 * a)))) / c37;
    long double s3 = (c19 + a * (c25 + a * (c28 + c31 * a))) / c37;
    long double s4 = (c20 + a * (c27 + c34 * a) + c * (c22 + a * (c30 + c36 * a))) / c38;
    long double s5 = (c13 + c21 * a + c * (c18 + c26 * a)) / c37;
    long double s6 = (c15 + c * (c23 + c16 * c)) / c38;
    ch = ch + t * (1 + 0.5L * t * s1 -
                   b * c * (s1 - b * (s2 - b * (s3 - b * (s4 - b * (s5 - b * s6))))));
    // Stops once the relative change is at most e. A NaN also stops the loop.
    if (!(std::fabs(q / ch - 1) > e)) break;
  }
  return ch;
}

long double BetaContinuedFraction(long double alpha, long double beta, long double x) {
  long double am = 1, bm = 1, az = 1;
  long double qab = alpha + beta, qap = alpha + 1, qam = alpha - 1;
  // Each pass applies one even and one odd coefficient of the fraction, then divides by bpp so the
  // denominator stays 1.
  long double bz = 1 - qab * x / qap;
  for (int m = 1; m <= kSeriesCap; ++m) {
    long double em = m, tem = em + em;
    long double d = em * (beta - em) * x / ((qam + tem) * (alpha + tem));
    long double ap = az + d * am;
    long double bp = bz + d * bm;
    d = -(alpha + em) * (qab + em) * x / ((alpha + tem) * (qap + tem));
    long double app = ap + d * az;
    long double bpp = bp + d * bz;
    long double aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    // Stops at a relative change of 4 epsilon, and also on NaN.
    if (!(std::fabs(az - aold) > 8.8816e-16L * std::fabs(az))) break;
  }
  return az;
}

long double IncompleteBeta(long double alpha, long double beta, long double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // bt = x^alpha (1-x)^beta / B(alpha, beta), computed in logs.
  long double bt = std::exp(alpha * std::log(x) + beta * std::log(1 - x) + LogGamma(alpha + beta) -
                            LogGamma(alpha) - LogGamma(beta));
  // The fraction converges quickly below (alpha+1)/(alpha+beta+2). Above it, I_x(a,b) = 1 -
  // I_{1-x}(b,a) is used. For example, alpha = beta = 2, x = 0.3 is below 0.5 and so uses the
  // direct branch.
  if (x < (alpha + 1) / (alpha + beta + 2))
    return bt * BetaContinuedFraction(alpha, beta, x) / alpha;
  return 1 - bt * BetaContinuedFraction(beta, alpha, 1 - x) / beta;
}

long double BetaDensity(long double alpha, long double beta, long double x) {
  return std::exp((alpha - 1) * std::log(x) + (beta - 1) * std::log(1 - x) +
                  LogGamma(alpha + beta) - LogGamma(alpha) - LogGamma(beta));
}

long double BetaQuantileStart(long double alpha, long double beta, long double u) {
  // Extreme u is clipped to the ends. BetaQuantile then moves those ends inward by root_eps.
  if (u <= 1e-10L) return 0;
  if (u >= 0.9999999999L) return 1;
  long double y = -InverseNormal(u);
  long double lambda = (y * y - 3) / 6;
  // Requires alpha and beta above 1 so that r1, r2 and h are positive. For alpha = beta = 2 and u
  // = 0.5: y = 0, w = 0, and the result is 0.5, the exact median.
  long double r1 = 1 / (2 * alpha - 1), r2 = 1 / (2 * beta - 1);
  long double h = 2 / (r1 + r2);
  long double w =
      y * std::sqrt(h + lambda) / h - (r2 - r1) * (lambda + 0.83333333L - 0.66666666L / h);
  return alpha / (alpha + beta * std::exp(2 * w));
}

long double BetaQuantile(long double alpha, long double beta, long double u) {
  if (u == 0) return 0;
  if (u == 1) return 1;
  const long double root_eps = std::sqrt(kEpsilon);
  long double x =
      (alpha > 1 && beta > 1) ? BetaQuantileStart(alpha, beta, u) : alpha / (alpha + beta);
  // Moves off the ends, where the logarithms in the density break down.
  if (x == 0) x = root_eps;
  if (x == 1) x = 1 - root_eps;
  for (int it = 0; it < 100; ++it) {
    // Newton step on I_x - u, with the density as the derivative.
    long double step = (IncompleteBeta(alpha, beta, x) - u) / BetaDensity(alpha, beta, x);
    long double xn = x - step;
    // Overshoots move a tenth of the way toward the violated end instead of leaving [0, 1].
    if (xn < 0) xn = x / 10;
    if (xn > 1) xn = 1 - (1 - x) / 10;
    x = xn;
    // Stops when the step is within root_eps either relatively or absolutely, also on NaN, and
    // after at most 100 steps.
    if (!(std::fabs(step) > root_eps * std::fabs(x)) || !(std::fabs(step) > root_eps)) break;
  }
  return x;
}

RootResult RTSAFE(long double accuracy, long double x1, long double x2, const RootFunction& f) {
  // Shared by both lambdas: each value call stores f'(x) here, and the slope lambda returns it.
  // This relies on SafeguardedNewton asking for the slope right after value at the same x.
  long double slope = 0;  // of the last point valued
  const auto value = [&](long double x) {
    long double v = 0;
    f(x, v, slope);
    return v;
  };
  RootResult result;
  result.status = SafeguardedNewton(
      accuracy, x1, x2, value, [&](long double) { return slope; }, false, result.root);
  return result;
}

}  // namespace tesmira
