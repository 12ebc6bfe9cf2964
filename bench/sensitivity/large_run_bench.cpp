// tesvane_large_bench [FOLDER] [SAMPLES...]: Tesvane's core on large sample
// files of 13 columns (default 10^6 and 10^7 samples). It writes each file
// (kept in FOLDER, default the temporary folder, and reused when present)
// and prints, each measured in a process of its own so that its peak memory
// is its own:
//   - the load (ReadTextSamples): time and peak resident memory;
//   - a Run of the worker (predicted f3, every other variable as base, every
//     measure), after the load: time and peak resident memory, and the peak
//     over the sample store;
//   - a Run cancelled 3 s after its start (or at a third of the full Run's
//     time when that is shorter): the time from the cancel request to the
//     Run's end, and the results kept.
// Peak memory is the process's VmHWM; the Run's peak is measured from the end
// of the load (the high-water mark is reset there).
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "jobs.h"
#include "quiet_hosts.h"
#include "text_samples.h"
#include "worker.h"

using namespace tesvane;
namespace fs = std::filesystem;

namespace {

constexpr int Columns = 13;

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

// Inputs x1..x8 (normal, discrete, tied, offset), outputs f1..f5 of them.
void WriteSampleFile(const fs::path& path, int64_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "x1, x2, x3, x4, x5, x6, x7, x8, f1, f2, f3, f4, f5\r\n";
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  std::string line;
  char buf[32];
  for (int64_t i = 0; i < n; ++i) {
    double v[Columns];
    v[0] = normal(rng);
    v[1] = 0.6 * v[0] + 0.8 * normal(rng);
    v[2] = static_cast<double>(rng() % 5);
    v[3] = std::round(normal(rng) * 4) / 4;
    v[4] = 1000 + std::exp(0.2 * normal(rng));
    v[5] = normal(rng);
    v[6] = std::exp(0.5 * normal(rng));
    v[7] = static_cast<double>(rng() % 3);
    v[8] = v[0] + v[1] * v[1];
    v[9] = v[2] * v[5] + v[3];
    v[10] = v[0] * v[6] + 0.3 * v[4] + v[7];
    v[11] = std::sin(v[5]) + v[1];
    v[12] = v[8] + 0.1 * normal(rng);
    line.clear();
    for (int k = 0; k < Columns; ++k) {
      if (k > 0) line += ", ";
      auto r = std::to_chars(buf, buf + sizeof buf, v[k], std::chars_format::scientific, 7);
      line.append(buf, r.ptr);
    }
    line += "\r\n";
    out << line;
  }
}

TFileData Load(const fs::path& path) {
  TFileData store;
  store.FileName = path.string();
  test::TQuietReaderHost<> quiet;
  TIntList all;
  for (int k = 0; k < Columns; ++k) all.Add(k);
  if (!ReadTextSamples(store, &all, quiet)) {
    std::fprintf(stderr, "cannot load %s\n", path.c_str());
    std::exit(2);
  }
  return store;
}

// Predicted f3, every other variable as base.
void FillRunJobs(const TFileData& store, TRunData& run) {
  std::vector<int32_t> base;
  for (int k = 0; k < Columns; ++k)
    if (k != 10) base.push_back(k);
  run.Jobs = BuildJobs(store, {10}, base);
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

void Measure(const fs::path& path, int64_t n) {
  const double mb = 1024.0 * 1024.0;
  const auto load = InChild([&]() {
    const double t0 = Now();
    TFileData store = Load(path);
    return std::vector<double>{Now() - t0, PeakBytes(), StoreBytes(store)};
  });
  const auto run = InChild([&]() {
    TFileData store = Load(path);
    TRunData data;
    FillRunJobs(store, data);
    test::TQuietRunListener quiet;
    ResetPeak();
    const double t0 = Now();
    TMyThread worker(store, data, quiet, TRunParameters{});
    worker.Start();
    worker.WaitFor();
    return std::vector<double>{Now() - t0, PeakBytes(), static_cast<double>(data.Results.size())};
  });
  const double cancelAfter = std::min(3.0, run[0] / 3);
  const auto cancel = InChild([&]() {
    TFileData store = Load(path);
    TRunData data;
    FillRunJobs(store, data);
    test::TQuietRunListener quiet;
    TMyThread worker(store, data, quiet, TRunParameters{});
    worker.Start();
    std::this_thread::sleep_for(std::chrono::duration<double>(cancelAfter));
    const double t0 = Now();
    worker.Terminate();
    worker.WaitFor();
    return std::vector<double>{Now() - t0, static_cast<double>(data.Results.size())};
  });
  std::printf("%lld x %d: file %.0f MB, store %.0f MB\n", static_cast<long long>(n), Columns,
              static_cast<double>(fs::file_size(path)) / mb, load[2] / mb);
  std::printf("  load:   %7.2f s  peak %6.0f MB  (%.2f x store)\n", load[0], load[1] / mb,
              load[1] / load[2]);
  std::printf("  run:    %7.2f s  peak %6.0f MB  (%.2f x store), %.0f results\n", run[0],
              run[1] / mb, run[1] / load[2], run[2]);
  std::printf("  cancel: %7.2f s from the request at %.1f s to the end, %.0f results kept\n",
              cancel[0], cancelAfter, cancel[1]);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);  // as the program does
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  std::vector<int64_t> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
  if (sizes.empty()) sizes = {1000000, 10000000};
  std::printf("%u hardware threads\n", std::thread::hardware_concurrency());
  for (int64_t n : sizes) {
    const fs::path path = folder / ("tesvane_large_" + std::to_string(n) + ".sae");
    if (!fs::exists(path)) WriteSampleFile(path, n);
    Measure(path, n);
  }
  return 0;
}
