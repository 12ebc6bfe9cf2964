// The copula solve of a correlation matrix, in one run: for the
// equicorrelated matrix (every cell 0.3) and the strong one of mixed signs
// (cell (i, j) = +-0.7^|i - j|, the sign of (-1)^(i + j)), of 5, 10, 20 and
// 30 members, with the Clayton, Gumbel and Frank copulas: the wall and CPU
// time of the solve and its peak memory (each solve in a process of its
// own, the peak resident set of that process), the cells refused and those
// left short of the accuracy, and (up to 10 members, or all with --check)
// the worst miss of a cell's rank correlation against an independent,
// finer rule: the whole canonical vine integrated in n dimensions on
// another quasi-random set (steps the fractional parts of the cube roots
// of the primes, eight random shifts of 2^19 points each for up to 10
// members, of 2^17 above, no control variate), with its own standard error
// printed beside it. Then the Stop latency: with every core kept busy by
// as many spinning threads, a solve is asked to stop after a second and the
// time until it returns is printed, with the longest gap between two
// progress calls before it, their number per second and the last percent
// they told; and the same for a stop 0.01 and 0.2 s in, while the rank map of a
// process's first Clayton or Gumbel solve still builds its table ("table"
// says whether the map kept one).
//
//   copula_solver_bench [--check] [sizes...]    (default 5 10 20 30)
//   copula_solver_bench --stop                  (the Stop latency alone)
//   copula_solver_bench --one COPULA MATRIX N   (one solve in this process,
//                                               e.g. --one Gumbel strong 10;
//                                               MATRIX 0.3 or strong)
//   copula_solver_bench --random M N [copula]  (M random N-member matrices
//                                               for each copula solved, or
//                                               for the one numbered)
//
// A random matrix is the rank correlations of a random normal correlation
// matrix (partial correlations drawn uniformly in (-0.8, 0.8) on a canonical
// vine); the cells a copula can not reach are refused and counted, the
// others' worst miss beyond three of the oracle's standard errors printed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dependence/copula_vine_solver.h"
#include "dependence/copulas.h"
#include "model/store.h"
#include "parallel_tasks.h"
#include "tesmira/records.h"

namespace {

using namespace tesmira;

constexpr int kOracleReplicates = 8;
constexpr int kOracleChunks = 8;

std::vector<double> PrimeCubeRootSteps(int d) {
  std::vector<double> steps;
  for (int p = 2; static_cast<int>(steps.size()) < d; ++p) {
    bool prime = true;
    for (int q = 2; q * q <= p; ++q) prime = prime && p % q != 0;
    if (prime) steps.push_back(std::fmod(std::cbrt(static_cast<double>(p)), 1.0));
  }
  return steps;
}

// Rank correlations of every pair of the canonical vine `values` (as the
// solver returns them): the mean over the replicates and its standard error.
void OracleRanks(int copula, const TCorrRows& values, TCorrRows& mean, TCorrRows& error) {
  const int n = static_cast<int>(values.size());
  const int kOraclePoints = n <= 10 ? 1 << 19 : 1 << 17;
  TCorrRows param(n, std::vector<double>(n, 0.0));
  for (int p = 1; p < n; ++p)
    for (int l = 1; l <= p; ++l) param[p][l] = CopulaParameter(copula, values[p][l]);
  const std::vector<double> steps = PrimeCubeRootSteps(n);
  std::mt19937_64 gen(20261213);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  std::vector<double> shift(static_cast<std::size_t>(kOracleReplicates) * n);
  for (double& s : shift) s = uni(gen);
  const int tasks = kOracleReplicates * kOracleChunks;
  std::vector<std::vector<double>> sums(tasks, std::vector<double>(n * n, 0.0));
  common::RunTasks(tasks, common::WorkerCount(64), [&](int task, int) {
    const int r = task / kOracleChunks, c = task % kOracleChunks;
    const int per = kOraclePoints / kOracleChunks;
    std::vector<double> w(n), u(n);
    std::vector<double>& s = sums[task];
    for (int i = c * per; i < (c + 1) * per; ++i) {
      for (int j = 0; j < n; ++j) {
        double x = shift[r * n + j] + i * steps[j];
        x -= std::floor(x);
        x = 1.0 - std::fabs(2.0 * x - 1.0);
        w[j] = std::clamp(x, 1e-12, 1.0 - 1e-12);
      }
      u[0] = w[0];
      for (int p = 1; p < n; ++p) {
        double t = w[p];
        for (int l = p; l >= 1; --l) t = ConditionalInverse(copula, param[p][l], w[l - 1], t);
        u[p] = t;
      }
      for (int a = 0; a < n; ++a)
        for (int k = a + 1; k < n; ++k) s[a * n + k] += u[a] * u[k];
    }
  });
  mean.assign(n, std::vector<double>(n, 0.0));
  error = mean;
  for (int a = 0; a < n; ++a)
    for (int k = a + 1; k < n; ++k) {
      std::vector<double> y(kOracleReplicates, 0.0);
      for (int t = 0; t < tasks; ++t) y[t / kOracleChunks] += sums[t][a * n + k];
      double m = 0.0, ss = 0.0;
      for (double& v : y) m += (v = 12.0 * v / kOraclePoints - 3.0);
      m /= kOracleReplicates;
      for (double v : y) ss += (v - m) * (v - m);
      mean[a][k] = m;
      error[a][k] = std::sqrt(ss / (kOracleReplicates - 1) / kOracleReplicates);
    }
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

// Rank correlations of a random normal correlation matrix of n members.
TCorrRows RandomRankMatrix(int n, std::mt19937_64& gen) {
  std::uniform_real_distribution<double> partial(-0.8, 0.8);
  // Row p of the Cholesky factor from the partial correlations of (l, p)
  // given 0..l-1, as a canonical vine holds them.
  std::vector<std::vector<double>> chol(n, std::vector<double>(n, 0.0));
  chol[0][0] = 1.0;
  for (int p = 1; p < n; ++p) {
    double rest = 1.0;
    for (int l = 0; l < p; ++l) {
      const double q = partial(gen);
      chol[p][l] = q * std::sqrt(rest);
      rest -= chol[p][l] * chol[p][l];
    }
    chol[p][p] = std::sqrt(rest);
  }
  TCorrRows rank(n, std::vector<double>(n, 1.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (i == j) continue;
      double rho = 0.0;
      for (int l = 0; l < n; ++l) rho += chol[i][l] * chol[j][l];
      rank[i][j] = 6.0 / std::numbers::pi * std::asin(rho / 2.0);
    }
  return rank;
}

int RandomMatrices(int count, int n, int only) {
  std::printf("%d random %d-member matrices per copula\n", count, n);
  std::printf("%-10s %8s %8s %11s %11s %9s\n", "copula", "solved", "refused", "worst miss",
              "beyond 3se", "cpu s");
  for (int copula = 0; copula <= CopulaGumbel + 3; ++copula) {
    if (!SolvableCopula(copula) || (only >= 0 && copula != only)) continue;
    std::mt19937_64 gen(7001 + static_cast<uint64_t>(n));
    int solved = 0, refused = 0;
    double worst = 0.0, beyond = 0.0, cpu = 0.0;
    for (int m = 0; m < count; ++m) {
      const TCorrRows rank = RandomRankMatrix(n, gen);
      ClearCopulaVineCache();
      const double c0 = CpuSeconds();
      const TCopulaVineSolution sol = SolveCopulaCanonicalVine(copula, rank);
      cpu += CpuSeconds() - c0;
      if (!sol.unreachable.empty()) {
        ++refused;
        continue;
      }
      ++solved;
      TCorrRows mean, error;
      OracleRanks(copula, sol.values, mean, error);
      for (int a = 0; a < n; ++a)
        for (int k = a + 1; k < n; ++k) {
          const double miss = std::fabs(mean[a][k] - rank[a][k]);
          worst = std::max(worst, miss);
          beyond = std::max(beyond, miss - 3.0 * error[a][k]);
        }
    }
    std::printf("%-10s %8d %8d %11.5f %11.5f %9.2f\n", std::string(CopulaTitle(copula)).c_str(),
                solved, refused, worst, beyond, cpu);
    std::fflush(stdout);
  }
  return 0;
}

// The matrix of a case: all cells 0.3, or +-0.7^|i - j|.
TCorrRows CaseMatrix(int n, bool strong) {
  TCorrRows rank(n, std::vector<double>(n, 1.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j)
        rank[i][j] = strong ? ((i + j) % 2 ? -1.0 : 1.0) * std::pow(0.7, std::abs(i - j)) : 0.3;
  return rank;
}

struct TCase {
  const char* name;
  int code;
};
constexpr TCase kCopulas[] = {
    {"Clayton", CopulaClayton}, {"Gumbel", CopulaGumbel}, {"Frank", CopulaFrank}};

// One solve in this process; its line of the table, less the memory.
std::string SolveCase(const TCase& c, int n, bool strong, bool check) {
  const TCorrRows rank = CaseMatrix(n, strong);
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds();
  const TCopulaVineSolution sol = SolveCopulaCanonicalVine(c.code, rank);
  const double cpu = CpuSeconds() - c0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  char line[256];
  std::snprintf(line, sizeof line, "%-8s %-7s %7d %8.3f %8.3f %8zu %8zu", c.name,
                strong ? "strong" : "0.3", n, wall, cpu, sol.unreachable.size(),
                sol.inaccurate.size());
  // The parent puts the memory after this bar.
  std::string text = std::string(line) + "|";
  if (check || n <= 10) {
    TCorrRows mean, error;
    OracleRanks(c.code, sol.values, mean, error);
    // The worst miss, its oracle's standard error, and the worst miss beyond
    // three of the oracle's standard errors (what the oracle's own error can
    // not explain), over the cells not refused.
    double worst = 0.0, worstError = 0.0, beyond = 0.0;
    for (int a = 0; a < n; ++a)
      for (int k = a + 1; k < n; ++k) {
        if (std::find(sol.unreachable.begin(), sol.unreachable.end(), std::make_pair(a, k)) !=
            sol.unreachable.end())
          continue;
        const double miss = std::fabs(mean[a][k] - rank[a][k]);
        if (miss > worst) {
          worst = miss;
          worstError = error[a][k];
        }
        beyond = std::max(beyond, miss - 3.0 * error[a][k]);
      }
    std::snprintf(line, sizeof line, " %10.5f %9.5f %10.5f", worst, worstError, beyond);
    text += line;
  }
  return text;
}

// Runs work in a child process: its text, and the child's peak resident
// set in MiB.
std::string InChild(const std::function<std::string()>& work, double& peakMiB) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string text = work();
    const ssize_t written = write(fds[1], text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return text;
}

// The Stop latency of a solve with every core busy: stopped `after` seconds
// in, the seconds until it returns; and the progress calls meanwhile: the
// longest gap between two (the first counted from the solve's start), their
// number per second and the last percent told.
std::string StopLatency(const TCase& c, int n, bool strong, double after) {
  std::atomic<bool> end{false}, stop{false};
  std::vector<std::thread> spinners;
  for (int k = 0; k < common::WorkerCount(1024); ++k)
    spinners.emplace_back([&end] {
      volatile double x = 1.0;
      while (!end.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
    });
  std::chrono::steady_clock::time_point asked{};
  std::thread timer([&] {
    std::this_thread::sleep_for(std::chrono::duration<double>(after));
    asked = std::chrono::steady_clock::now();
    stop.store(true);
  });
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  double gap = 0.0;
  long calls = 0;
  int told = 0;
  const TCopulaVineSolution sol =
      SolveCopulaCanonicalVine(c.code, CaseMatrix(n, strong), [&](int percent) {
        const auto now = std::chrono::steady_clock::now();
        if (!stop.load()) {
          gap = std::max(gap, std::chrono::duration<double>(now - last).count());
          ++calls;
          told = percent;
        }
        last = now;
        return !stop.load();
      });
  const auto returned = std::chrono::steady_clock::now();
  timer.join();
  end.store(true);
  for (std::thread& t : spinners) t.join();
  const double ran =
      std::chrono::duration<double>((sol.stopped ? asked : returned) - start).count();
  char line[200];
  std::snprintf(line, sizeof line, "%-8s %-7s %7d %10s %9.3f %12.3f %10.1f %7d %6s", c.name,
                strong ? "strong" : "0.3", n, sol.stopped ? "stopped" : "finished",
                sol.stopped ? std::chrono::duration<double>(returned - asked).count() : 0.0, gap,
                ran > 0.0 ? calls / ran : 0.0, told,
                !CopulaTypeOf(c.code)->family->tableBuild ? "-"
                : RankMapBuild(c.code).rows > 0           ? "none"
                                                          : "kept");
  return line;
}

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--one") {
    for (const TCase& c : kCopulas)
      if (std::string(argv[2]) == c.name) {
        const bool strong = std::string(argv[3]) == "strong";
        std::printf("%s\n", SolveCase(c, std::atoi(argv[4]), strong, false).c_str());
      }
    return 0;
  }
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--random")
    return RandomMatrices(std::atoi(argv[2]), std::atoi(argv[3]),
                          argc == 5 ? std::atoi(argv[4]) : -1);
  bool check = false, stopOnly = false;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--check")
      check = true;
    else if (std::string(argv[i]) == "--stop")
      stopOnly = true;
    else
      sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty() && !stopOnly) sizes = {5, 10, 20, 30};
  double load[3] = {0, 0, 0};
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
    std::fclose(f);
  }
  std::printf("load average %.2f %.2f %.2f, %d threads\n", load[0], load[1], load[2],
              common::WorkerCount(64));
  std::printf("%-8s %-7s %7s %8s %8s %8s %8s %8s %10s %9s %10s\n", "copula", "matrix", "members",
              "wall s", "cpu s", "refused", "short", "peak MiB", "worst miss", "oracle se",
              "beyond 3se");
  for (int n : sizes)
    for (bool strong : {false, true})
      for (const TCase& c : kCopulas) {
        double peak = 0.0;
        std::string line = InChild([&] { return SolveCase(c, n, strong, check); }, peak);
        // The memory goes before the oracle's columns.
        char mem[16];
        std::snprintf(mem, sizeof mem, " %8.1f", peak);
        if (const std::size_t bar = line.find('|'); bar != std::string::npos)
          line.replace(bar, 1, mem);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
      }
  const struct {
    TCase c;
    int n;
    bool strong;
    double after;
  } stops[] = {{kCopulas[1], 10, true, 1.0},  {kCopulas[0], 20, false, 1.0},
               {kCopulas[1], 30, true, 1.0},  {kCopulas[2], 30, false, 1.0},
               {kCopulas[1], 10, true, 0.01}, {kCopulas[0], 10, true, 0.01},
               {kCopulas[1], 10, true, 0.2}};
  double after = 0.0;
  for (const auto& s : stops) {
    if (s.after != after) {
      after = s.after;
      std::printf(
          "\nStop asked %.2f s into the solve, %d spinning threads keeping every core busy\n",
          after, common::WorkerCount(1024));
      std::printf("%-8s %-7s %7s %10s %9s %12s %10s %7s %6s\n", "copula", "matrix", "members",
                  "solve", "stop s", "progress gap", "calls / s", "last %", "table");
    }
    double peak = 0.0;
    std::printf("%s\n",
                InChild([&] { return StopLatency(s.c, s.n, s.strong, s.after); }, peak).c_str());
    std::fflush(stdout);
  }
  return 0;
}
