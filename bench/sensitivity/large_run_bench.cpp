// tesvane_large_bench [FOLDER] [CASE...]: Tesvane's core on large sample
// files. The cases (default all three) are "1e6x13" and "1e7x13" (13
// columns, a Run of predicted f3 on every variable as base, f3 included, as
// "Select all" checks them) and "1e6x69" (69 columns, predicted x1 on every
// variable). Each file is kept in FOLDER (default the temporary folder) and
// reused when present. Each figure is measured in a process of its own, so
// that its peak memory is its own:
//   - the load (ReadTextSamples): time and peak resident memory, and the time
//     from a cancel request made a third of the way into a load to its end;
//   - a Run of the worker (every measure), after the load: wall and CPU time,
//     the cores busy (CPU over wall), the peak over the sample store, and the
//     share of the CPU spent in the kernel and in page faults (each fault
//     costs at most what touching a fresh page costs this process's own
//     thread, measured first, and all of them at most the process's system
//     time), and a hash of every number of its results;
//   - a Run cancelled a third of the way in (3 s at most): the time from the
//     cancel request to the Run's end, and the results kept.
// Peak memory is the process's VmHWM; the Run's peak is measured from the end
// of the load (the high-water mark is reset there).
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "file_commands.h"
#include "jobs.h"
#include "quiet_hosts.h"
#include "text_samples.h"
#include "worker.h"

using namespace tesvane;
namespace fs = std::filesystem;

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// VmHWM of this process in bytes.
double PeakBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
  return 0;
}

// Resets VmHWM to the current resident size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct TUsage {
  double user = 0, system = 0, minorFaults = 0;
};
TUsage Usage() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
  return {seconds(u.ru_utime), seconds(u.ru_stime), static_cast<double>(u.ru_minflt)};
}

// This thread's own CPU time.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The CPU time of touching one fresh page (the fault and the kernel's
// zeroing), on this thread's own CPU clock around the touching alone (not
// the mapping and unmapping), the least of eight rounds of 32 MiB, so that
// other work on a busy machine does not count in it.
double FreshPageSeconds() {
  const size_t bytes = size_t{32} << 20;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  double best = 0;
  for (int round = 0; round < 8; ++round) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) break;
    const double faults0 = Usage().minorFaults;
    const double t0 = ThreadCpuSeconds();
    for (size_t i = 0; i < bytes; i += page) static_cast<volatile char*>(p)[i] = 1;
    const double seconds = ThreadCpuSeconds() - t0;
    const double faults = Usage().minorFaults - faults0;
    munmap(p, bytes);
    if (faults > 0 && (best == 0 || seconds / faults < best)) best = seconds / faults;
  }
  return best;
}

struct TCase {
  std::string name;
  int64_t samples;
  int columns;
  int32_t predicted;  // every column is a base
};

// 13 columns: inputs x1..x8 (normal, discrete, tied, offset), outputs f1..f5
// of them. 69 columns: x1 of the others, which repeat the 13 kinds.
void WriteSampleFile(const fs::path& path, int64_t n, int columns) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const char* names13[] = {"x1", "x2", "x3", "x4", "x5", "x6", "x7",
                           "x8", "f1", "f2", "f3", "f4", "f5"};
  for (int k = 0; k < columns; ++k) {
    if (k > 0) out << ", ";
    if (columns == 13)
      out << names13[k];
    else
      out << "x" << k + 1;
  }
  out << "\r\n";
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  std::string line;
  char buf[32];
  std::vector<double> v(static_cast<size_t>(columns));
  for (int64_t i = 0; i < n; ++i) {
    for (int k = 0; k < columns; ++k) {
      const int kind = columns == 13 ? k : (k == 0 ? 12 : k % 12);
      double& x = v[static_cast<size_t>(k)];
      switch (kind) {
        case 0: x = normal(rng); break;
        case 1: x = 0.6 * v[0] + 0.8 * normal(rng); break;
        case 2: x = static_cast<double>(rng() % 5); break;
        case 3: x = std::round(normal(rng) * 4) / 4; break;
        case 4: x = 1000 + std::exp(0.2 * normal(rng)); break;
        case 5: x = normal(rng); break;
        case 6: x = std::exp(0.5 * normal(rng)); break;
        case 7: x = static_cast<double>(rng() % 3); break;
        case 8: x = v[0] + v[1] * v[1]; break;
        case 9: x = v[2] * v[5] + v[3]; break;
        case 10: x = v[0] * v[6] + 0.3 * v[4] + v[7]; break;
        case 11: x = std::sin(v[5]) + v[1]; break;
        default: x = normal(rng); break;
      }
    }
    if (columns != 13) {
      double s = 0;
      for (int k = 1; k < columns; k += 7) s += v[static_cast<size_t>(k)];
      v[0] = s + 0.1 * normal(rng);
    } else {
      v[12] = v[8] + 0.1 * normal(rng);
    }
    line.clear();
    for (int k = 0; k < columns; ++k) {
      if (k > 0) line += ", ";
      auto r = std::to_chars(buf, buf + sizeof buf, v[static_cast<size_t>(k)],
                             std::chars_format::scientific, 7);
      line.append(buf, r.ptr);
    }
    line += "\r\n";
    out << line;
  }
}

// A host that asks to stop the load once `cancelAt` (a time of Now) has passed.
class TCancellingHost : public test::TQuietReaderHost<> {
 public:
  double cancelAt = 1e300;
  double requested = 0;
  bool LoadCancelled() {
    if (Now() < cancelAt) return false;
    if (requested == 0) requested = Now();
    return true;
  }
};

bool Load(TFileData& store, const fs::path& path, int columns, TCancellingHost& host) {
  store.FileName = path.string();
  TIntList all;
  for (int k = 0; k < columns; ++k) all.Add(k);
  try {
    return ReadTextSamples(store, VariableSelector(&all, {}), host);
  } catch (const std::exception&) {
    return false;
  }
}

TFileData Load(const fs::path& path, int columns) {
  TFileData store;
  TCancellingHost quiet;
  if (!Load(store, path, columns, quiet)) {
    std::fprintf(stderr, "cannot load %s\n", path.c_str());
    std::exit(2);
  }
  return store;
}

void FillRunJobs(const TFileData& store, const TCase& c, TRunData& run) {
  std::vector<int32_t> base;
  for (int k = 0; k < c.columns; ++k) base.push_back(k);
  run.Jobs = BuildJobs(store, {c.predicted}, base);
}

// FNV-1a of the bits of every number of a Run's results, so that two builds'
// numbers can be compared to the last digit.
uint64_t ResultsHash(const TRunData& run) {
  uint64_t hash = 14695981039346656037ull;
  auto add = [&](double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int k = 0; k < 8; ++k) hash = (hash ^ ((bits >> (8 * k)) & 0xFF)) * 1099511628211ull;
  };
  for (const auto& item : run.Results) {
    for (double v : item->ResultVector) add(v);
    for (double v : item->CondExpX) add(v);
    for (double v : item->CondExpY) add(v);
    for (double v : item->PolyCoefs) add(v);
    for (double v : {item->TiesPredicted, item->TiesBase, item->CorrDeterminant}) add(v);
  }
  return hash;
}

double StoreBytes(const TFileData& store) {
  return static_cast<double>(store.VarCount) * store.SampleCount * sizeof(double);
}

// Runs `body` in a child process and returns the numbers it writes.
template <class F>
std::vector<double> InChild(F body) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(3);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::vector<double> values = body();
    const ssize_t size = static_cast<ssize_t>(values.size() * sizeof(double));
    if (write(fds[1], values.data(), static_cast<size_t>(size)) != size) _exit(4);
    _exit(0);
  }
  close(fds[1]);
  std::vector<double> values;
  double v;
  while (read(fds[0], &v, sizeof v) == sizeof v) values.push_back(v);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return values;
}

void Measure(const fs::path& path, const TCase& c, double pageSeconds) {
  const double mb = 1024.0 * 1024.0;
  const auto load = InChild([&]() {
    const double t0 = Now();
    TFileData store = Load(path, c.columns);
    return std::vector<double>{Now() - t0, PeakBytes(), StoreBytes(store)};
  });
  const auto cancelLoad = InChild([&]() {
    TFileData store;
    TCancellingHost host;
    host.cancelAt = Now() + load[0] / 3;
    const bool loaded = Load(store, path, c.columns, host);
    const double end = Now();
    return std::vector<double>{host.requested > 0 ? end - host.requested : end - host.cancelAt,
                               loaded ? 1.0 : 0.0, static_cast<double>(store.SampleCount)};
  });
  const auto run = InChild([&]() {
    TFileData store = Load(path, c.columns);
    TRunData data;
    FillRunJobs(store, c, data);
    test::TQuietRunListener quiet;
    ResetPeak();
    const TUsage u0 = Usage();
    const double t0 = Now();
    TMyThread worker(store, data, quiet, TRunParameters{});
    worker.Start();
    worker.WaitFor();
    const double wall = Now() - t0;
    const TUsage u1 = Usage();
    return std::vector<double>{wall,
                               u1.user - u0.user,
                               u1.system - u0.system,
                               u1.minorFaults - u0.minorFaults,
                               PeakBytes(),
                               static_cast<double>(data.Results.size()),
                               static_cast<double>(ResultsHash(data) >> 32),
                               static_cast<double>(ResultsHash(data) & 0xFFFFFFFFu)};
  });
  const double cancelAfter = std::min(3.0, run[0] / 3);
  const auto cancel = InChild([&]() {
    TFileData store = Load(path, c.columns);
    TRunData data;
    FillRunJobs(store, c, data);
    test::TQuietRunListener quiet;
    TMyThread worker(store, data, quiet, TRunParameters{});
    worker.Start();
    std::this_thread::sleep_for(std::chrono::duration<double>(cancelAfter));
    const double t0 = Now();
    worker.Terminate();
    worker.WaitFor();
    return std::vector<double>{Now() - t0, static_cast<double>(data.Results.size())};
  });
  const double storeBytes = load[2];
  const double cpu = run[1] + run[2];
  std::printf("%s: %lld x %d, file %.0f MB, store %.0f MB\n", c.name.c_str(),
              static_cast<long long>(c.samples), c.columns,
              static_cast<double>(fs::file_size(path)) / mb, storeBytes / mb);
  std::printf("  load:        %7.2f s  peak %6.0f MB (%.2f x store)\n", load[0], load[1] / mb,
              load[1] / storeBytes);
  std::printf("  load cancel: %7.2f s from the request to the end (%s, %.0f samples stored)\n",
              cancelLoad[0], cancelLoad[1] != 0 ? "loaded whole" : "stopped", cancelLoad[2]);
  std::printf("  run:         %7.2f s wall, %.2f s CPU (%.2f user, %.2f system), %.2f cores busy\n",
              run[0], cpu, run[1], run[2], cpu / run[0]);
  std::printf(
      "               peak %6.0f MB (%.2f x store, %+.0f MB over it), %.0f results (hash "
      "%08llx%08llx)\n",
      run[4] / mb, run[4] / storeBytes, (run[4] - storeBytes) / mb, run[5],
      static_cast<unsigned long long>(run[6]), static_cast<unsigned long long>(run[7]));
  // The kernel handles the faults in the process's own system time, so
  // their share is at most that; a fault that only maps the zero page or a
  // page already zeroed costs less than a fresh page.
  const double faultSeconds = std::min(run[3] * pageSeconds, run[2]);
  std::printf(
      "               %.0f page faults, at most %.1f %% of the CPU (%.2f us a fresh page, "
      "bounded by the system time); system time %.1f %% of the CPU\n",
      run[3], 100.0 * faultSeconds / cpu, pageSeconds * 1e6, 100.0 * run[2] / cpu);
  std::printf("  run cancel:  %7.2f s from the request at %.1f s to the end, %.0f results kept\n",
              cancel[0], cancelAfter, cancel[1]);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);  // as the program does
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  const std::vector<TCase> all = {
      {"1e6x13", 1000000, 13, 10}, {"1e7x13", 10000000, 13, 10}, {"1e6x69", 1000000, 69, 0}};
  std::vector<TCase> cases;
  for (int i = 2; i < argc; ++i)
    for (const TCase& c : all)
      if (c.name == argv[i]) cases.push_back(c);
  if (cases.empty()) cases = all;
  const double pageSeconds = FreshPageSeconds();
  double load[3];
  getloadavg(load, 3);
  std::printf("%u hardware threads, load average %.2f %.2f %.2f\n",
              std::thread::hardware_concurrency(), load[0], load[1], load[2]);
  for (const TCase& c : cases) {
    const fs::path path = folder / ("tesvane_large_" + c.name + ".sae");
    if (!fs::exists(path)) WriteSampleFile(path, c.samples, c.columns);
    Measure(path, c, pageSeconds);
  }
  return 0;
}
