// The engine's stop and its sample files, through libtesmira.so, on a model
// of 13 columns (a tree of 8 normal variables and 5 formulas over them):
//   - stop: a progress callback that asks to stop on its third call; the time
//     from that call to the end of Run_simul at 10^7, 10^8 and 2 147 483 600
//     samples requested, with the result code and the samples accepted;
//   - sample files: a run of 10^7 samples writing ".sam" and ".sae", its
//     bytes over its wall time, against `dd ... conv=fdatasync` of as many
//     bytes into the same folder in the same run.
//
//   bench_stop_files [folder] [samples]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_model.h"
#include "model_builder.h"
#include "tesmira/files.h"
#include "tesmira/model.h"
#include "tesmira/simulation.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void BuildModel() {
  for (int k = 1; k <= 8; ++k)
    example::AddVariable("x" + std::to_string(k), DistNormal, k, 1 + 0.1 * k);
  for (int k = 2; k <= 8; ++k)
    example::Link("x" + std::to_string(k / 2), "x" + std::to_string(k), 0.3 + 0.05 * k,
                  CopulaNormal);
  example::AddFormula("f1", "x1+x2+x3");
  example::AddFormula("f2", "x4*x5-x6");
  example::AddFormula("f3", "(x7+x8)/2");
  example::AddFormula("f4", "x1*x1+x8");
  example::AddFormula("f5", "f1-f3");
}

int g_calls = 0;
Clock::time_point g_stopAsked;
bool StopAtThird(int32_t, int32_t) {
  if (++g_calls == 3) {
    g_stopAsked = Clock::now();
    return false;
  }
  return true;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The last progress report of a run: its loop's end, after which the run
// builds its results (and waits for its sample files).
Clock::time_point g_lastProgress;
bool NoteProgress(int32_t, int32_t) {
  g_lastProgress = Clock::now();
  return true;
}

// A whole run, timed to its loop's end and to its return.
struct Timing {
  int code = 0;
  double loop = 0, total = 0;
};

Timing TimedRun(TRunRequest& r) {
  r.progress = NoteProgress;
  const auto t0 = Clock::now();
  g_lastProgress = t0;
  Timing t;
  t.code = Run_simul(&r);
  t.total = Seconds(Clock::now() - t0);
  t.loop = Seconds(g_lastProgress - t0);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "tesmira_stop";
  const int64_t samples = argc > 2 ? std::atoll(argv[2]) : 10000000;
  double load[3];
  getloadavg(load, 3);
  std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  Init_Model_data();
  BuildModel();

  for (int64_t requested : {int64_t{10000000}, int64_t{100000000}, int64_t{2147483600}}) {
    TRunRequest r = bench::FreshRequest(dir / "stop", static_cast<int32_t>(requested / 100),
                                        RunWriteInputs | RunWriteOutputs);
    r.progress = StopAtThird;
    g_calls = 0;
    const int code = Run_simul(&r);
    const double after = Seconds(Clock::now() - g_stopAsked);
    std::printf(
        "stop at %11lld requested: %8.3f s from the request to the end, code %d, "
        "%d progress calls\n",
        static_cast<long long>(requested), after, code, g_calls);
    std::fflush(stdout);
  }

  const fs::path files = dir / "files";
  TRunRequest r = bench::FreshRequest(files, static_cast<int32_t>(samples / 100),
                                      RunWriteInputs | RunWriteOutputs);
  const Timing withFiles = TimedRun(r);
  const double run = withFiles.total;
  uintmax_t bytes = 0;
  for (const char* name : {"bench.SAM", "bench.sae"}) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(files / name, ec);
    if (!ec) bytes += size;
  }
  TRunRequest none = bench::FreshRequest(dir / "sampling", static_cast<int32_t>(samples / 100), 0);
  const Timing alone = TimedRun(none);
  const double sampling = alone.total;
  End_model_data();

  const fs::path ddFile = dir / "dd.bin";
  const uintmax_t mib = bytes / (1 << 20) + 1;
  const std::string dd = "dd if=/dev/zero of='" + ddFile.string() +
                         "' bs=1M count=" + std::to_string(mib) + " conv=fdatasync status=none";
  const auto d0 = Clock::now();
  const int ddStatus = std::system(dd.c_str());
  const double ddSeconds = Seconds(Clock::now() - d0);
  fs::remove(ddFile);
  const double rate = static_cast<double>(bytes) / run / 1e6;
  const double ddRate = static_cast<double>(mib) * 1048576.0 / ddSeconds / 1e6;
  std::printf(
      "sample files: %lld samples x 13, code %d, %.0f MB in %.2f s (sampling alone "
      "%.2f s): %.0f MB/s\n",
      static_cast<long long>(samples), withFiles.code, static_cast<double>(bytes) / 1e6, run,
      sampling, rate);
  std::printf(
      "  loop to its last progress report %.2f s, results after it %.2f s (sampling alone: "
      "%.2f s + %.2f s)\n",
      withFiles.loop, withFiles.total - withFiles.loop, alone.loop, alone.total - alone.loop);
  std::printf("dd conv=fdatasync of %ju MiB: %.2f s, %.0f MB/s%s; files over dd: %.2f\n", mib,
              ddSeconds, ddRate, ddStatus == 0 ? "" : " (dd failed)", rate / ddRate);
  fs::remove_all(dir);
  return 0;
}
