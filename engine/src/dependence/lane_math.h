// e^x and ln x of four values at once, for the copula solve's chains: its
// points' chains run side by side (four lanes), and the library's scalar
// calls, each waiting on the one before in its chain, took over two fifths
// of a Gumbel solve. The kernels work on a vector of the four lanes and are
// inlined into their callers; those that LANE_MATH_CLONES marks are compiled
// twice (for processors with AVX2 and FMA, and for any x86-64), the one for
// the processor chosen when the program starts. A unit with such clones is
// compiled without contraction (-ffp-contract=off): the AVX2 build would
// otherwise fuse a multiplication and an addition where the plain one rounds
// twice, and a run would not repeat from its seed on another processor.
// Both builds then give the same bits (the library's std::exp and std::log,
// which the kernels call outside their domains, are the same call in both).
//
// Accuracy: within 1.1 ulp of the exact value over the kernels' domains
// (|x| <= 708 for e^x, positive normal numbers for ln x), with or without
// FMA; ExpLanes and LogLanes take every other value (0, subnormals,
// infinities, NaN, large |x|) to the library's scalar call, so every value
// is handled.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace tesmira {

// Not under ThreadSanitizer: the loader picks a clone before its runtime is
// up, and the program ends there (a segmentation fault at start).
#if defined(__SANITIZE_THREAD__)
#define LANE_MATH_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LANE_MATH_THREAD_SANITIZER 1
#endif
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(LANE_MATH_THREAD_SANITIZER)
#define LANE_MATH_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
// The first of the clones alone, for code that names that build.
#define LANE_MATH_AVX2_FMA __attribute__((target("arch=x86-64-v3")))
#else
#define LANE_MATH_CLONES
#endif

namespace lane_math {

using V4 = double __attribute__((vector_size(32)));
using I4 = std::int64_t __attribute__((vector_size(32)));

// e^r for |r| <= ln 2 / 2 by its Taylor series to r^13 (error below 5e-18
// relative): 1 + (r + r^2 P(r)), the powers grouped so that the lanes' work
// is only a few multiplications deep, and the leading terms added last.
inline void ExpReduced(V4& r) {
  const V4 r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  const V4 p23 = 1.0 / 2 + r * (1.0 / 6), p45 = 1.0 / 24 + r * (1.0 / 120);
  const V4 p67 = 1.0 / 720 + r * (1.0 / 5040), p89 = 1.0 / 40320 + r * (1.0 / 362880);
  const V4 pab = 1.0 / 3628800 + r * (1.0 / 39916800);
  const V4 pcd = 1.0 / 479001600 + r * (1.0 / 6227020800);
  const V4 tail = (p23 + r2 * p45) + r4 * (p67 + r2 * p89) + r8 * (pab + r2 * pcd);
  r = 1.0 + (r + r2 * tail);
}

// e^x for |x| <= 708 in every lane: x = k ln 2 + r with ln 2 in two parts
// (the first with trailing zeros, so that k times it is exact), then
// e^r 2^k with 2^k made from its bits.
inline void ExpKernel(V4& x) {
  constexpr double kLog2e = 1.4426950408889634;
  constexpr double kLn2Hi = 6.93147180369123816490e-01;  // 32 significant bits
  constexpr double kLn2Lo = 1.90821492927058770002e-10;  // ln 2 - kLn2Hi
  constexpr double kShifter = 0x1.8p52;                  // rounds to a whole number
  const V4 t = x * kLog2e + kShifter;
  const V4 k = t - kShifter;
  V4 r = (x - k * kLn2Hi) - k * kLn2Lo;
  ExpReduced(r);
  // t's low bits hold k; its exponent field is k + 1023.
  const I4 bits = ((I4)t - std::bit_cast<std::int64_t>(kShifter) + 1023) << 52;
  x = r * (V4)bits;
}

// ln x for positive normal x in every lane: x = 2^e m with m in
// [sqrt(1/2), sqrt(2)), f = m - 1, s = f / (2 + f), and
// ln(1 + f) = f - s (f - R) with R = 2 (s^2/3 + s^4/5 + ...) to s^22
// (s^2 <= 0.0295: error below 3e-18 relative), written so that f and
// f^2 / 2 carry the digits (f - (h - s (h + R)) with h = f^2 / 2).
inline void LogKernel(V4& x) {
  constexpr double kLn2Hi = 6.93147180369123816490e-01;
  constexpr double kLn2Lo = 1.90821492927058770002e-10;
  constexpr std::int64_t kMantissa = (std::int64_t{1} << 52) - 1;
  constexpr std::int64_t kOne = 0x3FF0000000000000;
  constexpr double kShifter = 0x1.8p52;
  const I4 bits = (I4)x;
  I4 e = (bits >> 52) - 1023;
  I4 mBits = (bits & kMantissa) | kOne;  // m in [1, 2)
  // Above sqrt(2): halve m (one off its exponent) and add one to e.
  const I4 above = (V4)mBits > 1.4142135623730951;
  mBits -= above & (std::int64_t{1} << 52);
  e -= above;
  const V4 f = (V4)mBits - 1.0;
  // e as a double from its bits (|e| < 2^51).
  const V4 k = (V4)(e + std::bit_cast<std::int64_t>(kShifter)) - kShifter;
  const V4 s = f / (2.0 + f);
  const V4 z = s * s, z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  const V4 q01 = 2.0 / 3 + z * (2.0 / 5), q23 = 2.0 / 7 + z * (2.0 / 9);
  const V4 q45 = 2.0 / 11 + z * (2.0 / 13), q67 = 2.0 / 15 + z * (2.0 / 17);
  const V4 q89 = 2.0 / 19 + z * (2.0 / 21);
  const V4 R = z * (((q01 + z2 * q23) + z4 * (q45 + z2 * q67)) + z8 * (q89 + z2 * (2.0 / 23)));
  const V4 h = 0.5 * f * f;
  x = k * kLn2Hi - ((h - (s * (h + R) + k * kLn2Lo)) - f);
}

// The kernels over four lanes, the lanes outside their domains from the
// library's calls.
inline void ExpLanes(const double* in, double* out) {
  V4 x{in[0], in[1], in[2], in[3]};
  bool inside = true;
  for (int n = 0; n < 4; ++n) inside = inside && std::fabs(in[n]) <= 708.0;
  if (!inside)
    for (int n = 0; n < 4; ++n) x[n] = std::fabs(in[n]) <= 708.0 ? in[n] : 0.0;
  ExpKernel(x);
  for (int n = 0; n < 4; ++n) out[n] = inside || std::fabs(in[n]) <= 708.0 ? x[n] : std::exp(in[n]);
}

inline bool LogInside(double x) {
  return x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023;  // false for NaN
}

inline void LogLanes(const double* in, double* out) {
  V4 x{in[0], in[1], in[2], in[3]};
  bool inside = true;
  for (int n = 0; n < 4; ++n) inside = inside && LogInside(in[n]);
  if (!inside)
    for (int n = 0; n < 4; ++n) x[n] = LogInside(in[n]) ? in[n] : 1.0;
  LogKernel(x);
  for (int n = 0; n < 4; ++n) out[n] = inside || LogInside(in[n]) ? x[n] : std::log(in[n]);
}

}  // namespace lane_math

}  // namespace tesmira
