// The four-lane exponential and logarithm against long double values (an
// oracle about 2^11 times finer): within 1.1 ulp over the kernels' domains,
// and the library's own answers for every value outside them, whichever
// lane it is in.
#include "dependence/lane_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tesmira {
namespace {

// The kernels over count values, four lanes at a time (the last lanes
// padded).
template <void (*Lanes)(const double*, double*)>
void Each(const double* in, double* out, int count, double pad) {
  // Steps through the input in blocks of four. With count 7 the blocks start at 0 and 4, and the
  // second block takes three inputs and leaves its fourth lane at the pad value.
  for (int i = 0; i < count; i += 4) {
    // The pad gives the kernel four defined inputs even past count. ExpEach pads with 0.0 and
    // LogEach with 1.0, which are ordinary values for each function.
    double a[4] = {pad, pad, pad, pad}, b[4];
    for (int n = 0; n < 4 && i + n < count; ++n) a[n] = in[i + n];
    Lanes(a, b);
    // Only lanes that hold real inputs are copied back, so out needs no room past count and the
    // results of padded lanes are dropped.
    for (int n = 0; n < 4 && i + n < count; ++n) out[i + n] = b[n];
  }
}
void ExpEach(const double* in, double* out, int count) {
  Each<lane_math::ExpLanes>(in, out, count, 0.0);
}
void LogEach(const double* in, double* out, int count) {
  Each<lane_math::LogLanes>(in, out, count, 1.0);
}

// |got - exact| in units of the last place of the exact value as a double.
double UlpError(double got, long double exact) {
  const double d = static_cast<double>(exact);
  // The ulp is the gap from |d| to the next larger double. For d = 1.0 it is 2^-52, so a result
  // one double away from an exact value of 1 scores 1.
  const double ulp = std::nextafter(std::fabs(d), DBL_MAX) - std::fabs(d);
  // The difference is taken in long double, so a small error is not rounded away before it is
  // divided.
  return static_cast<double>(std::fabs(static_cast<long double>(got) - exact)) / ulp;
}

struct TRange {
  bool exp;  // e^x, else ln x
  const char* what;
  double lo, hi;
  bool logScale;  // drawn uniformly in the exponent
};

TEST(LaneMath, ExpAndLogWithinAnUlpAndATenth) {
  // A fixed seed draws the same inputs on every run, so a failing range fails again the same way.
  std::mt19937_64 rng(20261214);
  const TRange ranges[] = {{true, "small", -1e-3, 1e-3, false},
                           {true, "unit", -1.0, 1.0, false},
                           {true, "solver", -60.0, 60.0, false},
                           {true, "domain", -708.0, 708.0, false},
                           {false, "near one", 0.99, 1.01, false},
                           {false, "unit", 1e-6, 1.0, false},
                           {false, "tiny to huge", 0x1p-1022, 0x1p1023, true},
                           {false, "around sqrt 2", 1.41, 1.42, false}};
  constexpr int kCount = 200000;
  std::vector<double> in(kCount), out(kCount);
  for (const TRange& r : ranges) {
    // For log-scale ranges the draw is over the exponents log2(lo)..log2(hi), that is -1022..1023,
    // and exp2 maps it back. Each binade then gets about an equal share instead of nearly all
    // draws landing near hi.
    std::uniform_real_distribution<double> u(r.logScale ? std::log2(r.lo) : r.lo,
                                             r.logScale ? std::log2(r.hi) : r.hi);
    for (double& x : in) x = r.logScale ? std::exp2(u(rng)) : u(rng);
    (r.exp ? ExpEach : LogEach)(in.data(), out.data(), kCount);
    double worst = 0.0;
    for (int i = 0; i < kCount; ++i) {
      const long double x = in[static_cast<std::size_t>(i)];
      // The oracle is the long double function of the same input, and worst keeps the largest
      // error over all kCount values of the range.
      worst = std::max(
          worst, UlpError(out[static_cast<std::size_t>(i)], r.exp ? std::exp(x) : std::log(x)));
    }
    EXPECT_LE(worst, 1.1) << (r.exp ? "e^x, " : "ln x, ") << r.what;
  }
}

TEST(LaneMath, ValuesOutsideTheKernelsTakeTheLibrarysAnswerInAnyLane) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> expEdges = {0.0,    -0.0,   708.0, -708.0, 709.7, -709.0,
                                        -745.2, -800.0, 710.0, inf,    -inf,  nan};
  const std::vector<double> logEdges = {1.0,  0x1p-1022, 0x1p-1074, 0x1.8p-1060, 0.0, -0.0,
                                        -1.0, DBL_MAX,   inf,       -inf,        nan, 2.0};
  // Each edge in every lane, beside ordinary values, and counts that are
  // no multiple of four.
  for (int lane = 0; lane < 4; ++lane)
    for (int count : {1, 3, 4, 7}) {
      // The edge goes only into lanes that exist. With count 1 only lane 0 is tried, and with
      // count 3 lanes 0 to 2.
      if (lane >= count) continue;
      for (double edge : expEdges) {
        // The other lanes hold 0.5, so the test also checks that an edge in one lane leaves its
        // neighbours' results within the bound.
        std::vector<double> in(static_cast<std::size_t>(count), 0.5), out(in.size());
        in[static_cast<std::size_t>(lane)] = edge;
        ExpEach(in.data(), out.data(), count);
        for (int i = 0; i < count; ++i) {
          const double want = std::exp(in[static_cast<std::size_t>(i)]);
          const double got = out[static_cast<std::size_t>(i)];
          // Infinite or NaN library answers must match exactly, with NaN compared by isnan because
          // NaN never equals itself. Finite answers face the 1.1 ulp bound instead.
          if (std::isnan(want) || std::isinf(want))
            EXPECT_TRUE(std::isnan(want) ? std::isnan(got) : got == want)
                << "e^" << in[static_cast<std::size_t>(i)] << ", lane " << lane;
          else
            EXPECT_LE(UlpError(got, std::exp(static_cast<long double>(in[i]))), 1.1)
                << "e^" << in[static_cast<std::size_t>(i)] << ", lane " << lane;
        }
      }
      for (double edge : logEdges) {
        std::vector<double> in(static_cast<std::size_t>(count), 0.5), out(in.size());
        in[static_cast<std::size_t>(lane)] = edge;
        LogEach(in.data(), out.data(), count);
        for (int i = 0; i < count; ++i) {
          const double x = in[static_cast<std::size_t>(i)];
          // ln of ±0 is -inf and ln of a negative or of -inf is NaN, so these inputs take the
          // exact-match branch.
          const double want = std::log(x), got = out[static_cast<std::size_t>(i)];
          if (std::isnan(want) || std::isinf(want))
            EXPECT_TRUE(std::isnan(want) ? std::isnan(got) : got == want)
                << "ln " << x << ", lane " << lane;
          else
            EXPECT_LE(UlpError(got, std::log(static_cast<long double>(x))), 1.1)
                << "ln " << x << ", lane " << lane;
        }
      }
    }
}

}  // namespace
}  // namespace tesmira
