// Time per conditional draw of each copula type: two uniforms from the
// engine's generator (parent u and level t) and one conditional inverse, the
// work of one tree arc per sample. 10^6 draws take (ns per draw) milliseconds.
//
//   copulas_bench [benchmark options]
//   copulas_bench gumbel N   times N Gumbel draws at rank correlation 0.7,
//                            after a first 1000 in the same process, not
//                            timed, and prints the Gumbel theta,
//                            "TESMIRA_SECONDS s", "TESMIRA_CPU_SECONDS s" and
//                            the process's threads, "TESMIRA_THREADS n" (for
//                            bench/compare_peers.sh)
//   copulas_bench clayton N  the same for the Clayton type 5
//   copulas_bench draws [N]  CPU time per draw of every copula type at rank
//                            correlations 0.7 and -0.7 (N draws, default
//                            10^6, best of three), each beside its floor, and
//                            the load average; then Gumbel beside the
//                            chain of its calls (GumbelCallChain)
//
// The floor of a type is the loop of its draw with the inverse replaced by
// the exp/log calls its formula cannot do without, each on the draw's
// uniforms, so that they may overlap as far as the processor lets them:
// Frank one exp and one log; Clayton three of
// each (t^(-q/(1+q)), u^q and the power -1/q); Gumbel, whose inverse has no
// closed form, ten (the two logarithms of u and t, the root's exponential,
// the power of e^s - 1 and the final exponential, and the search's share);
// the elliptical copula a sine and a square root; the normal one the
// exponential of its Erfc; the band and the minimum information copula only
// their uniforms (four for the latter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "dependence/copula_tables.h"
#include "dependence/copulas.h"
#include "dependence/generator.h"

namespace {

using namespace tesmira;

void BM_ConditionalDraw(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const double r = state.range(1) / 100.0;
  CopulaGrid = 20;
  int32_t idum = -1;
  NextUniform(idum);
  const double p = CopulaParameter(type, r);
  for (auto _ : state) {
    const double u = NextUniform(idum);
    const double t = NextUniform(idum);
    benchmark::DoNotOptimize(ConditionalInverse(type, p, u, t));
  }
  state.SetLabel(type == 0   ? "Frank"
                 : type == 1 ? "band"
                 : type == 2 ? "min. information"
                 : type == 3 ? "elliptical"
                 : type == 4 ? "normal"
                 : type <= 8 ? "Clayton"
                             : "Gumbel");
}
BENCHMARK(BM_ConditionalDraw)->ArgsProduct({benchmark::CreateDenseRange(0, 12, 1), {70, -70}});

// The same with the parameter map applied on every draw.
void BM_ConditionalDrawFromRank(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  int32_t idum = -1;
  NextUniform(idum);
  for (auto _ : state) {
    const double u = NextUniform(idum);
    const double t = NextUniform(idum);
    benchmark::DoNotOptimize(ConditionalInverseFromRank(type, 0.7, u, t));
  }
}
BENCHMARK(BM_ConditionalDrawFromRank)->DenseRange(0, 12, 1);

// The Gumbel inverse by the bracketed root finder (tolerance 1e-6), for comparison.
void BM_GumbelBracketed(benchmark::State& state) {
  int32_t idum = -1;
  NextUniform(idum);
  const double q = GumbelThetaFromRank(0.7);
  for (auto _ : state) {
    const double u = NextUniform(idum);
    const double t = NextUniform(idum);
    benchmark::DoNotOptimize(GumbelHInverseBracketed(t, u, q));
  }
}
BENCHMARK(BM_GumbelBracketed);

// The two uniforms alone.
void BM_TwoUniforms(benchmark::State& state) {
  int32_t idum = -1;
  NextUniform(idum);
  for (auto _ : state) {
    benchmark::DoNotOptimize(NextUniform(idum));
    benchmark::DoNotOptimize(NextUniform(idum));
  }
}
BENCHMARK(BM_TwoUniforms);

// The conditional distribution h(v | u) of a D-vine step.
void BM_ConditionalCdf(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  int32_t idum = -1;
  NextUniform(idum);
  const double p = CopulaParameter(type, 0.7);
  for (auto _ : state) {
    const double u = NextUniform(idum);
    const double v = NextUniform(idum);
    benchmark::DoNotOptimize(ConditionalCdf(type, p, u, v));
  }
}
BENCHMARK(BM_ConditionalCdf)->Arg(0)->Arg(1)->Arg(3)->Arg(4)->Arg(5)->Arg(9);

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The threads of this process.
long ThreadCount() {
  std::error_code error;
  long count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
       it.increment(error))
    ++count;
  return count;
}

// The loop of BM_ConditionalDraw for one type at 0.7, timed as a whole (wall
// and CPU time) after a first small run of it that is not timed, as the
// peer's draws are.
int TimeDraws(int type, long draws) {
  const double p = CopulaParameter(type, 0.7);
  const auto run = [&](int32_t seed, long count) {
    int32_t idum = seed;
    NextUniform(idum);
    double sum = 0;
    for (long k = 0; k < count; ++k) {
      const double u = NextUniform(idum);
      const double t = NextUniform(idum);
      sum += ConditionalInverse(type, p, u, t);
    }
    return sum;
  };
  benchmark::DoNotOptimize(run(-2, 1000));
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const double sum = run(-1, draws);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = CpuSeconds() - cpu0;
  std::printf(
      "theta %.17g\nmean draw %.4f\nTESMIRA_SECONDS %.3f\nTESMIRA_CPU_SECONDS %.3f\n"
      "TESMIRA_THREADS %ld\n",
      p, sum / double(draws), seconds, cpu, ThreadCount());
  return 0;
}

// CPU nanoseconds per draw of `draws` conditional draws.
double DrawNanoseconds(int type, double r, long draws) {
  CopulaGrid = 20;
  int32_t idum = -1;
  NextUniform(idum);
  const double p = CopulaParameter(type, r);
  double sum = 0;
  const double t0 = CpuSeconds();
  for (long k = 0; k < draws; ++k) {
    const double u = NextUniform(idum);
    const double t = NextUniform(idum);
    sum += ConditionalInverse(type, p, u, t);
  }
  const double ns = (CpuSeconds() - t0) / double(draws) * 1e9;
  benchmark::DoNotOptimize(sum);
  return ns;
}

// The floor of a type (see the head of this file): `uniforms` uniforms and
// `calls` exp/log calls a draw, alternating, each on the uniforms; or a sine
// and a square root.
struct TFloor {
  int uniforms, calls;
  bool sine;
  const char* what;
};

TFloor FloorOf(int type) {
  switch (type) {
    case 0: return {2, 2, false, "2 uniforms, 2 exp/log"};
    case 1: return {2, 0, false, "2 uniforms"};
    case 2: return {4, 0, false, "4 uniforms"};
    case 3: return {2, 0, true, "2 uniforms, sin, sqrt"};
    case 4: return {2, 1, false, "2 uniforms, 1 exp"};
    default:
      return type <= 8 ? TFloor{2, 6, false, "2 uniforms, 6 exp/log"}
                       : TFloor{2, 10, false, "2 uniforms, 10 exp/log"};
  }
}

double FloorNanoseconds(const TFloor& f, long draws) {
  int32_t idum = -1;
  NextUniform(idum);
  double sum = 0;
  const double t0 = CpuSeconds();
  for (long k = 0; k < draws; ++k) {
    double a = NextUniform(idum);
    const double b = NextUniform(idum);
    for (int i = 2; i < f.uniforms; ++i) a += NextUniform(idum);
    double calls = 0;
    for (int i = 0; i < f.calls; ++i)
      calls += i % 2 == 0 ? std::log(a + (0.25 + 0.1 * i) * b) : std::exp(-(0.5 + 0.1 * i) * a * b);
    a += calls;
    if (f.sine) a = std::sqrt(a * (1.0 - b)) * std::sin(3.14159 * (b - 0.5));
    sum += a;
  }
  const double ns = (CpuSeconds() - t0) / double(draws) * 1e9;
  benchmark::DoNotOptimize(sum);
  return ns;
}

// The calls Gumbel's inverse cannot do without, in the order in which they
// depend on each other, with no search: the logarithms of u and t, a
// division for the root's start, its exponential beside the logarithm of
// q mu, then the exponentials of ln y and of -y. The inverse less this is
// what its search costs.
double GumbelCallChain(double t, double u, double q) {
  const double x = -std::log(u), T = -std::log(t), a = q - 1.0;
  const double mu0 = T / (x + a);
  const double e = std::exp(mu0);
  const double logS = std::log(q * mu0);
  const double mu = mu0 + 0.01 * (T - x * (e - 1.0) - a * mu0);
  return std::exp(-x * std::exp((logS + 0.5 * q * mu) / q));
}

// CPU nanoseconds per Gumbel draw at rank correlation 0.7, by the inverse or
// by its call chain alone; `fed`: each draw's u is the last draw's value, as
// a tree or vine sampler hands a value on to the next arc, so that the draws
// cannot overlap.
double GumbelNanoseconds(bool chainOnly, bool fed, long draws) {
  int32_t idum = -1;
  NextUniform(idum);
  const double q = CopulaParameter(CopulaGumbel, 0.7);
  double sum = 0, last = 0.5;
  const double t0 = CpuSeconds();
  for (long k = 0; k < draws; ++k) {
    const double fresh = NextUniform(idum);
    const double u = fed ? std::clamp(last, 0x1p-32, 1.0 - 0x1p-32) : fresh;
    const double t = NextUniform(idum);
    last = chainOnly ? GumbelCallChain(t, u, q) : ConditionalInverse(CopulaGumbel, q, u, t);
    sum += last;
  }
  const double ns = (CpuSeconds() - t0) / double(draws) * 1e9;
  benchmark::DoNotOptimize(sum);
  return ns;
}

// Gumbel beside its call chain, independent draws and draws fed by the last,
// best of three.
void PrintGumbelChain(long draws) {
  double best[2][2] = {{1e300, 1e300}, {1e300, 1e300}};
  for (int round = 0; round < 3; ++round)
    for (int fed = 0; fed < 2; ++fed)
      for (int chainOnly = 0; chainOnly < 2; ++chainOnly)
        best[fed][chainOnly] =
            std::min(best[fed][chainOnly], GumbelNanoseconds(chainOnly != 0, fed != 0, draws));
  std::printf(
      "Gumbel 0.70 beside its 6 calls in their order of dependence (no search), "
      "CPU ns per draw:\n  independent draws %.1f (calls alone %.1f); each draw fed "
      "by the last %.1f (calls alone %.1f)\n",
      best[0][0], best[0][1], best[1][0], best[1][1]);
}

const char* TypeName(int type) {
  static const char* const names[] = {"Frank",         "band",    "min. information", "elliptical",
                                      "normal",        "Clayton", "AntiClayton",      "Clayton U",
                                      "AntiClayton L", "Gumbel",  "AntiGumbel",       "Gumbel U",
                                      "AntiGumbel L"};
  return names[type];
}

// Every type at 0.7 and -0.7 beside its floor, the two alternating, best of three.
int PrintDraws(long draws) {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("copula draws: %ld draws, CPU ns per draw (best of 3), load average %.2f %.2f %.2f\n",
              draws, load[0], load[1], load[2]);
  std::printf("%-4s %-16s %6s %9s %9s %7s  %s\n", "type", "copula", "r", "ns/draw", "floor ns",
              "ratio", "floor");
  for (int type = 0; type < kCopulaTypeCount; ++type) {
    const TFloor floor = FloorOf(type);
    for (double r : {0.7, -0.7}) {
      double best = 1e300, bestFloor = 1e300;
      for (int round = 0; round < 3; ++round) {
        best = std::min(best, DrawNanoseconds(type, r, draws));
        bestFloor = std::min(bestFloor, FloorNanoseconds(floor, draws));
      }
      std::printf("%-4d %-16s %6.2f %9.1f %9.1f %7.2f  %s\n", type, TypeName(type), r, best,
                  bestFloor, best / bestFloor, floor.what);
      std::fflush(stdout);
    }
  }
  PrintGumbelChain(draws);
  getloadavg(load, 3);
  std::printf("load average after %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "gumbel") == 0)
    return TimeDraws(CopulaGumbel, std::atol(argv[2]));
  if (argc > 2 && std::strcmp(argv[1], "clayton") == 0)
    return TimeDraws(CopulaClayton, std::atol(argv[2]));
  if (argc > 1 && std::strcmp(argv[1], "draws") == 0)
    return PrintDraws(argc > 2 ? std::atol(argv[2]) : 1000000);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
