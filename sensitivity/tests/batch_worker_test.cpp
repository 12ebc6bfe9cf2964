// The worker and the batch engine: the batch results equal the item-by-item
// computation within rounding; the worker thread runs a batch, reports
// progress, cancels between jobs and ends cleanly after an error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "batch_engine.h"
#include "jobs.h"
#include "quiet_hosts.h"
#include "test_support.h"
#include "text_samples.h"
#include "worker.h"

namespace tesvane {
namespace {

TFileData RandomStore(int n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform;
  const int vars = 8;
  TFileData s;
  s.VarCount = vars;
  s.SampleCount = n;
  s.Samples.assign(vars, std::vector<double>(static_cast<size_t>(n)));
  for (int i = 0; i < n; ++i) {
    const double a = normal(rng), b = normal(rng), c = uniform(rng);
    auto& S = s.Samples;
    S[0][static_cast<size_t>(i)] = a + 0.5 * b * b + std::round(3 * c);  // predicted
    S[1][static_cast<size_t>(i)] = std::round(a * 2) / 2 + c;            // predicted
    S[2][static_cast<size_t>(i)] = a;                                    // both lists
    S[3][static_cast<size_t>(i)] = static_cast<double>(rng() % 4);       // both lists, discrete
    S[4][static_cast<size_t>(i)] = 1000 + c;                             // offset
    S[5][static_cast<size_t>(i)] = a + 1e-4 * normal(rng);               // near-collinear with 2
    S[6][static_cast<size_t>(i)] = std::round(b * 10) / 10;              // heavily tied
    S[7][static_cast<size_t>(i)] = b * c;
  }
  for (int v = 0; v < vars; ++v) {
    const auto& row = s.Samples[static_cast<size_t>(v)];
    s.Names.push_back("var" + std::to_string(v));
    s.Variables.Add(std::make_shared<TRandomVariable>(v, s.Names.back(), "", 2, 2, ""));
    s.MinValues.push_back(*std::min_element(row.begin(), row.end()));
    s.MaxValues.push_back(*std::max_element(row.begin(), row.end()));
    std::vector<double> sorted = row;
    std::sort(sorted.begin(), sorted.end());
    s.DistinctCounts.push_back(std::min<int32_t>(
        21, static_cast<int32_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin())));
  }
  return s;
}

void ExpectSameItem(const TJobResult& a, const TJobResult& b, size_t job) {
  const TSensitivityItem& x = *a.Item;
  const TSensitivityItem& y = *b.Item;
  SCOPED_TRACE("job " + std::to_string(job));
  EXPECT_EQ(x.BasePos, y.BasePos);
  EXPECT_EQ(x.Names, y.Names);
  EXPECT_EQ(x.SampleCount, y.SampleCount);
  EXPECT_EQ(x.UsableCount, y.UsableCount);
  EXPECT_EQ(x.BaseDistinct, y.BaseDistinct);
  EXPECT_EQ(x.FitStatus, y.FitStatus);
  EXPECT_EQ(x.RunsPredicted, y.RunsPredicted);
  EXPECT_EQ(x.RunsBase, y.RunsBase);
  EXPECT_EQ(x.TiesPredicted, y.TiesPredicted);
  EXPECT_EQ(x.TiesBase, y.TiesBase);
  EXPECT_EQ(x.RankCorrelation, y.RankCorrelation);  // exact integer arithmetic both ways
  const auto rx = x.ResultVector, ry = y.ResultVector;
  ASSERT_EQ(rx.size(), 12u);
  for (size_t i = 0; i < 12; ++i)
    EXPECT_NEAR(rx[i], ry[i], 2e-6 * std::max(1.0, std::fabs(rx[i]))) << "result " << i;
  EXPECT_NEAR(x.CorrDeterminant, y.CorrDeterminant, 1e-9);
  ASSERT_EQ(x.CondExpX.size(), y.CondExpX.size());
  for (size_t k = 0; k < x.CondExpX.size(); ++k) {
    EXPECT_NEAR(x.CondExpX[k], y.CondExpX[k], 1e-9 * std::max(1.0, std::fabs(x.CondExpX[k])));
    EXPECT_NEAR(x.CondExpY[k], y.CondExpY[k], 1e-9 * std::max(1.0, std::fabs(x.CondExpY[k])));
  }
  ASSERT_EQ(x.PolyCoefs.size(), y.PolyCoefs.size());
  const int32_t k = a.Correlation.Size();
  ASSERT_EQ(k, b.Correlation.Size());
  ASSERT_EQ(k, b.Cofactors.Size());
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = 0; j < k; ++j) {
      EXPECT_NEAR(a.Correlation(i, j), b.Correlation(i, j), 1e-12);
      EXPECT_NEAR(a.Cofactors(i, j), b.Cofactors(i, j), 1e-9);
    }
}

TEST(Jobs, TwoPredictedAndThreeBaseGiveSixJobsInOrder) {
  TFileData store = RandomStore(30, 1);
  auto jobs = BuildJobs(store, {0, 4}, {1, 2, 4});
  ASSERT_EQ(jobs.size(), 6u);
  const std::vector<std::vector<int32_t>> vectors = {{0, 1, 2, 4}, {0, 2, 1, 4}, {0, 4, 1, 2},
                                                     {4, 1, 2, 4}, {4, 2, 1, 4}, {4, 4, 1, 2}};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(jobs[i]->Vector(), vectors[i]) << i;
  TRunParameters p;
  TJobResult self = ComputeJobItemByItem(store, *jobs[5], p);
  EXPECT_EQ(self.Item->BasePos, 0);
  EXPECT_EQ(self.Item->UsableCount, 20);  // n = 30 with 20 groups
  TJobResult twice = ComputeJobItemByItem(store, *jobs[3], p);
  EXPECT_NEAR(twice.Item->CorrDeterminant, 0.0, 1e-7);  // the predicted variable is in twice
}

TEST(BatchEngine, EqualsTheItemByItemComputation) {
  TFileData store = RandomStore(3000, 42);
  // Predicted 0..3, base 2..7: variables 2 and 3 are in both lists.
  auto jobs = BuildJobs(store, {0, 1, 2, 3}, {2, 3, 4, 5, 6, 7});
  ASSERT_EQ(jobs.size(), 24u);
  for (int degree : {1, 3, 5}) {
    TRunParameters p;
    p.Degree = degree;
    p.GroupCount = 7;
    TBatchEngine engine(store, p, 3);
    std::vector<const TCorrRatioInfo*> pointers;
    for (auto& j : jobs) pointers.push_back(j.get());
    engine.Prepare(pointers);
    for (size_t i = 0; i < jobs.size(); ++i)
      ExpectSameItem(ComputeJobItemByItem(store, *jobs[i], p), engine.Compute(*jobs[i]), i);
  }
}

// Every number of a run's results and matrices, each to its last digit.
std::string RunText(const TRunData& run, bool matrices = true) {
  std::ostringstream out;
  auto number = [&](double v) {
    char text[40];
    std::snprintf(text, sizeof text, " %.17g", v);
    out << text;
  };
  for (size_t i = 0; i < run.Results.size(); ++i) {
    const TSensitivityItem& x = *run.Results[i];
    out << "job " << i << " base " << x.BasePos << " runs " << x.RunsPredicted << ' ' << x.RunsBase
        << " fit " << x.FitStatus << "\nresults";
    for (double v : x.ResultVector) number(v);
    out << "\nties";
    for (double v : {x.TiesPredicted, x.TiesBase, x.CorrDeterminant, x.ScalingFactor}) number(v);
    out << "\ncondexp";
    for (size_t k = 0; k < x.CondExpX.size(); ++k) {
      number(x.CondExpX[k]);
      number(x.CondExpY[k]);
    }
    out << "\npoly";
    for (double v : x.PolyCoefs) number(v);
    out << "\n";
    if (!matrices) continue;
    const TJobMatrix& c = run.CorrMatrices[static_cast<size_t>(x.MatrixIndex)];
    const TJobMatrix& f = run.CofactorMatrices[static_cast<size_t>(x.MatrixIndex)];
    out << "matrices";
    for (int32_t r = 0; r < c.Size(); ++r)
      for (int32_t k = 0; k < c.Size(); ++k) {
        number(c(r, k));
        number(f(r, k));
      }
    out << "\n";
  }
  return out.str();
}

class TRecordingListener : public TRunListener {
 public:
  std::mutex Lock;
  std::vector<std::string> Calls;
  std::vector<int32_t> Progress, Rows;
  std::vector<std::string> Messages;
  TMyThread* Thread = nullptr;
  int32_t CancelAfterRow = -1;

  void Record(const std::string& c) {
    std::lock_guard<std::mutex> g(Lock);
    Calls.push_back(c);
  }
  void ToggleProgressBar() override { Record("toggle"); }
  void EnableCancel(bool e) override { Record(e ? "cancel on" : "cancel off"); }
  void SetStatus(const std::string& t) override { Record("status " + t); }
  void SetProgress(int32_t p) override { Progress.push_back(p); }
  void RepaintStatusBar() override {}
  void AddResultRow(int32_t i) override {
    Rows.push_back(i);
    if (i == CancelAfterRow && Thread != nullptr) Thread->Terminate();
  }
  void ShowMessage(const std::string& m) override { Messages.push_back(m); }
  void FinishRun() override { Record("finish"); }
};

void FillJobs(TRunData& run, const TFileData& store, const std::vector<int32_t>& p,
              const std::vector<int32_t>& b) {
  run.Jobs = BuildJobs(store, p, b);
}

TEST(Worker, RunsABatchOnItsThreadAndEqualsTheSingleThreadedRun) {
  TFileData store = RandomStore(2000, 7);
  TRunData threaded, single;
  FillJobs(threaded, store, {0, 1}, {2, 3, 4, 5, 6, 7});
  FillJobs(single, store, {0, 1}, {2, 3, 4, 5, 6, 7});
  TRunParameters p;
  TRecordingListener listener;
  {
    TMyThread worker(store, threaded, listener, p, TComputeMode::Batch, 4);
    worker.Start();
    worker.WaitFor();
    EXPECT_FALSE(worker.Running());
  }
  TRecordingListener quiet;
  TMyThread reference(store, single, quiet, p, TComputeMode::ItemByItem, 1);
  reference.Execute();
  ASSERT_EQ(threaded.Results.size(), 12u);
  ASSERT_EQ(single.Results.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(threaded.Results[i]->MatrixIndex, static_cast<int32_t>(i));
    TJobResult a{std::make_unique<TSensitivityItem>(*single.Results[i]), single.CorrMatrices[i],
                 single.CofactorMatrices[i]};
    TJobResult b{std::make_unique<TSensitivityItem>(*threaded.Results[i]), threaded.CorrMatrices[i],
                 threaded.CofactorMatrices[i]};
    ExpectSameItem(a, b, i);
  }
  EXPECT_EQ(listener.Rows, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(listener.Progress.front(), 0);
  EXPECT_EQ(listener.Progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(listener.Progress.begin(), listener.Progress.end()));
  EXPECT_EQ(listener.Calls,
            (std::vector<std::string>{"toggle", "cancel on", "status Calculating correlation ratio",
                                      "toggle", "cancel off", "finish"}));
  // A second run appends, numbering the matrices on.
  TMyThread again(store, threaded, listener, p, TComputeMode::Batch, 2);
  again.Execute();
  ASSERT_EQ(threaded.Results.size(), 24u);
  EXPECT_EQ(threaded.Results[23]->MatrixIndex, 23);
}

TEST(Worker, CancelDuringTheThirdOfTenJobsKeepsThree) {
  TFileData store = RandomStore(500, 9);
  for (TComputeMode mode : {TComputeMode::Batch, TComputeMode::ItemByItem}) {
    TRunData run;
    FillJobs(run, store, {0, 1}, {2, 3, 4, 5, 6});
    ASSERT_EQ(run.Jobs.size(), 10u);
    TRecordingListener listener;
    listener.CancelAfterRow = 2;
    TMyThread worker(store, run, listener, {}, mode, 4);
    listener.Thread = &worker;
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(run.Results.size(), 3u);
    EXPECT_EQ(listener.Calls.back(), "finish");
    EXPECT_LT(listener.Progress.back(), 100);
    worker.Terminate();  // harmless after the end
  }
}

TEST(Worker, ACancelWhileCachesAreBuiltKeepsTheFinishedJobs) {
  // Each job is a block of its own: its caches are built after the results
  // before it are appended.
  TFileData store = RandomStore(3000, 4);
  class TCancelInBuild : public TRecordingListener {
   public:
    void SetProgress(int32_t p) override {
      TRecordingListener::SetProgress(p);
      if (Rows.size() == 2 && Thread != nullptr) Thread->Terminate();
    }
  };
  for (size_t budget : {size_t{1}, size_t{0}}) {
    TRunData run;
    FillJobs(run, store, {0, 1}, {2, 3, 4, 5, 6});
    TCancelInBuild listener;
    TMyThread worker(store, run, listener, {}, TComputeMode::Batch, 2, budget);
    listener.Thread = &worker;
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(run.Results.size(), 2u) << budget;
    EXPECT_EQ(listener.Rows, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(listener.Calls.back(), "finish");
    EXPECT_LT(listener.Progress.back(), 100);
  }
  // A cancel during the moments: no result, and the run ends as usual.
  TRunData run;
  FillJobs(run, store, {0, 1}, {2, 3, 4, 5, 6});
  class TCancelAtOnce : public TRecordingListener {
   public:
    void SetProgress(int32_t p) override {
      TRecordingListener::SetProgress(p);
      if (p > 0 && Thread != nullptr) Thread->Terminate();
    }
  } listener;
  TMyThread worker(store, run, listener, {}, TComputeMode::Batch, 2);
  listener.Thread = &worker;
  worker.Execute();
  EXPECT_TRUE(run.Results.empty());
  EXPECT_EQ(listener.Calls,
            (std::vector<std::string>{"toggle", "cancel on", "status Calculating correlation ratio",
                                      "toggle", "cancel off", "finish"}));
}

TEST(Worker, TheNumbersDoNotDependOnTheBudgetOrTheThreads) {
  TFileData store = RandomStore(2000, 11);
  std::string reference;
  for (auto [threads, budget] : {std::pair<unsigned, size_t>{4, 0}, {1, 1}, {3, 150 * 1024}}) {
    TRunData run;
    FillJobs(run, store, {0, 1, 2}, {1, 2, 3, 5, 6, 7});
    test::TQuietRunListener quiet;
    TMyThread worker(store, run, quiet, {}, TComputeMode::Batch, threads, budget);
    worker.Execute();
    ASSERT_EQ(run.Results.size(), 18u);
    const std::string text = RunText(run);
    if (reference.empty()) reference = text;
    EXPECT_EQ(text, reference) << threads << " threads, budget " << budget;
  }
}

TEST(Worker, ErrorEndsTheRunWithAMessageAndNoJobsEndAtOnce) {
  TFileData one = RandomStore(1, 3);
  TRunData run;
  FillJobs(run, one, {0}, {1, 2});
  TRecordingListener listener;
  TMyThread worker(one, run, listener, {}, TComputeMode::Batch, 2);
  worker.Execute();
  EXPECT_TRUE(run.Results.empty());
  ASSERT_EQ(listener.Messages.size(), 1u);
  EXPECT_EQ(listener.Calls.back(), "finish");

  TFileData store = RandomStore(100, 3);
  TRunData empty;
  TRecordingListener quiet;
  TMyThread none(store, empty, quiet, {}, TComputeMode::Batch, 2);
  none.Execute();
  EXPECT_TRUE(empty.Results.empty());
  EXPECT_EQ(quiet.Calls,
            (std::vector<std::string>{"toggle", "cancel on", "toggle", "cancel off", "finish"}));
}

TEST(Worker, RunCommandNeedsSamplesAndBuildsOneJobPerPair) {
  TRecordingListener listener;
  TRunData run;
  TFileData empty;
  EXPECT_FALSE(BuildRunJobs(empty, run, {0}, {1}, listener));
  EXPECT_EQ(listener.Messages, (std::vector<std::string>{"There is no samples loaded."}));
  EXPECT_TRUE(run.Jobs.empty());
  // One predicted and three base variables: three jobs, each with the two
  // other base variables as explanatory ones.
  TFileData store = RandomStore(30, 2);
  ASSERT_TRUE(BuildRunJobs(store, run, {0}, {1, 2, 3}, listener));
  ASSERT_EQ(run.Jobs.size(), 3u);
  EXPECT_EQ(run.Jobs[0]->Vector(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(run.Jobs[1]->Vector(), (std::vector<int32_t>{0, 2, 1, 3}));
  EXPECT_EQ(run.Jobs[2]->Vector(), (std::vector<int32_t>{0, 3, 1, 2}));
  EXPECT_EQ(listener.Messages.size(), 1u);
}

TEST(Worker, AWindowErrorDuringTheRunEndsItCleanly) {
  // The window fails to append the second row: the run ends with the error's
  // message, the helper threads are stopped, and the window leaves the
  // running state.
  class TFailingListener : public TRecordingListener {
   public:
    void AddResultRow(int32_t i) override {
      TRecordingListener::AddResultRow(i);
      if (i == 1) throw std::runtime_error("row failed");
    }
  };
  TFileData store = RandomStore(300, 5);
  for (TComputeMode mode : {TComputeMode::Batch, TComputeMode::ItemByItem}) {
    TRunData run;
    FillJobs(run, store, {0, 1}, {2, 3, 4, 5, 6});
    TFailingListener listener;
    TMyThread worker(store, run, listener, {}, mode, 4);
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(run.Results.size(), 2u);
    EXPECT_EQ(listener.Messages, (std::vector<std::string>{"row failed"}));
    EXPECT_EQ(listener.Calls.back(), "finish");
    EXPECT_FALSE(worker.Running());
  }
}

TEST(Worker, RunParametersComeFromTheSettingsAndAreClamped) {
  test::TTempDir dir;
  const std::string ini = dir.File("Tesvane.ini");
  test::WriteText(ini, "[Parameters]\r\nNo of groups=7\r\n");
  TRunParameters p = ReadRunParameters(TIniFile(ini), 4);
  EXPECT_EQ(p.Degree, 4);
  EXPECT_EQ(p.GroupCount, 7);
  TFileData store = RandomStore(100, 1);
  TRunData run;
  TRecordingListener l;
  TRunParameters bad;
  bad.GroupCount = 0;
  bad.Degree = 99;
  FillJobs(run, store, {0}, {1});
  TMyThread w(store, run, l, bad, TComputeMode::ItemByItem, 1);
  w.Execute();
  ASSERT_EQ(run.Results.size(), 1u);
  EXPECT_EQ(run.Results[0]->GroupCount, 20);
  EXPECT_EQ(run.Results[0]->PolyCoefs.size(), 4u);
}

std::vector<const TCorrRatioInfo*> Pointers(
    const std::vector<std::unique_ptr<TCorrRatioInfo>>& jobs) {
  std::vector<const TCorrRatioInfo*> pointers;
  for (const auto& j : jobs) pointers.push_back(j.get());
  return pointers;
}

TEST(BatchEngine, CachesComeInBlocksThatFitTheBudget) {
  TFileData store = RandomStore(3000, 42);
  auto jobs = BuildJobs(store, {0, 1, 2, 3}, {2, 3, 4, 5, 6, 7});
  const auto pointers = Pointers(jobs);
  TRunParameters p;
  // Everything fits the default budget: one block, each variable built once.
  TBatchEngine all(store, p, 3);
  ASSERT_TRUE(all.Prepare(pointers));
  EXPECT_EQ(all.BlockCount(), 1);
  EXPECT_EQ(all.CachesBuilt(), 8);
  // A base variable's cache takes 8 bytes a sample, a predicted one's 4,
  // and each variable built at once an arena of 16: 150 KB holds two arenas
  // and the caches of a job.
  const size_t budget = 150 * 1024;
  TBatchEngine some(store, p, 3, budget);
  ASSERT_TRUE(some.Prepare(pointers));
  EXPECT_GT(some.BlockCount(), 3);
  EXPECT_LE(some.PlannedPeakBytes(), budget);
  size_t next = 0;
  for (int32_t b = 0; b < some.BlockCount(); ++b) {
    ASSERT_TRUE(some.BuildBlock(b));
    for (size_t j : some.BlockJobs(b)) {
      ASSERT_EQ(j, next++);  // the blocks keep the jobs' order
      const TJobResult a = all.Compute(*jobs[j]);
      const TJobResult c = some.Compute(*jobs[j]);
      EXPECT_EQ(a.Item->ResultVector, c.Item->ResultVector);
      EXPECT_EQ(a.Item->CondExpY, c.Item->CondExpY);
      EXPECT_EQ(a.Item->PolyCoefs, c.Item->PolyCoefs);
    }
  }
  EXPECT_EQ(next, jobs.size());
  EXPECT_GT(some.CachesBuilt(), 8);  // the bases come back for each predicted variable
}

// The whole program stays within 1.5 times the store plus 128 MiB: the
// caches get what is left of that beside what the program holds at the start
// (16 MiB kept for the rest of the Run), never less than the minimum.
TEST(BatchEngine, TheDefaultBudgetCountsWhatTheProgramHolds) {
  constexpr size_t MiB = size_t{1} << 20;
  TFileData store;
  store.VarCount = 69;
  store.SampleCount = 1000000;
  const size_t storeBytes = size_t{69} * 1000000 * 8;
  const struct {
    size_t resident, budget;
  } cases[] = {
      {storeBytes, storeBytes / 2 + 112 * MiB},             // the store alone
      {0, storeBytes / 2 + 112 * MiB},                      // unknown: the store
      {storeBytes + 41 * MiB, storeBytes / 2 + 71 * MiB},   // and a window
      {2 * storeBytes, MinimumCacheBudget},                 // more than allowed
      {storeBytes * 3 / 2 + 100 * MiB, MinimumCacheBudget}  // 12 MiB left
  };
  for (const auto& c : cases)
    EXPECT_EQ(DefaultCacheBudget(store, c.resident), c.budget) << c.resident;

  // The resident memory grows by what the program touches.
  const size_t before = ResidentBytes();
  ASSERT_GT(before, 0u);
  std::vector<char> block(64 * MiB, 1);
  EXPECT_GE(ResidentBytes(), before + 48 * MiB);
  EXPECT_EQ(block[block.size() - 1], 1);
}

// Runs of equal values that cross group boundaries (one run over several)
// take the documented sort's order whether it was found before the caches
// (default budget), only for the variables whose runs fit (a small budget),
// or while each cache is built (budget 1).
TEST(BatchEngine, TiedRunsAcrossGroupsGroupAsTheItemByItemComputation) {
  TFileData store = RandomStore(4000, 5);
  std::mt19937_64 rng(9);
  std::normal_distribution<double> normal;
  std::vector<double>& tied = store.Samples[7];
  for (double& v : tied) {
    const double u = normal(rng);
    v = u > 0.3 ? (rng() % 2 == 0 ? 0.0 : -0.0) : std::round(u * 8) / 8;
  }
  store.MinValues[7] = *std::min_element(tied.begin(), tied.end());
  store.MaxValues[7] = *std::max_element(tied.begin(), tied.end());
  auto jobs = BuildJobs(store, {0, 1}, {2, 6, 7});
  const auto pointers = Pointers(jobs);
  for (int32_t groups : {7, 20, 333})
    for (size_t budget : {size_t{0}, size_t{100} << 10, size_t{1}}) {
      SCOPED_TRACE(std::to_string(groups) + " groups, budget " + std::to_string(budget));
      TRunParameters p;
      p.GroupCount = groups;
      TBatchEngine engine(store, p, 3, budget);
      ASSERT_TRUE(engine.Prepare(pointers));
      size_t done = 0;
      for (int32_t b = 0; b < engine.BlockCount(); ++b) {
        ASSERT_TRUE(engine.BuildBlock(b));
        for (size_t j : engine.BlockJobs(b)) {
          ExpectSameItem(ComputeJobItemByItem(store, *jobs[j], p), engine.Compute(*jobs[j]), j);
          ++done;
        }
      }
      EXPECT_EQ(done, jobs.size());
    }
}

TEST(BatchEngine, ACancelDuringTheBuildingStopsBeforeTheNextVariable) {
  TFileData store = RandomStore(3000, 42);
  auto jobs = BuildJobs(store, {0, 1}, {2, 3, 4, 5, 6, 7});
  const auto pointers = Pointers(jobs);
  for (unsigned threads : {1u, 4u}) {
    // With one thread the variables are built one at a time; with more, those
    // under way when the cancel comes are finished or dropped.
    TBatchEngine engine(store, {}, threads, 120 * 1024);
    std::atomic<bool> cancel{false};
    std::vector<int64_t> built;  // caches built at each report
    engine.SetCancelFlag(&cancel);
    engine.SetProgress([&](int64_t done, int64_t total) {
      EXPECT_LE(done, total);
      built.push_back(engine.CachesBuilt());
      if (engine.CachesBuilt() >= 3) cancel = true;
    });
    ASSERT_TRUE(engine.Prepare(pointers));
    ASSERT_GT(engine.BlockCount(), 2);
    bool ended = false;
    for (int32_t b = 0; b < engine.BlockCount() && !ended; ++b) ended = !engine.BuildBlock(b);
    EXPECT_TRUE(ended);
    if (threads == 1) {
      EXPECT_EQ(engine.CachesBuilt(), 3);
    }
    EXPECT_LE(engine.CachesBuilt(), 4) << threads;
    EXPECT_TRUE(std::is_sorted(built.begin(), built.end()));
    // A cancel during the moments ends the preparation before any cache.
    TBatchEngine early(store, {}, threads);
    std::atomic<bool> stop{false};
    early.SetCancelFlag(&stop);
    early.SetProgress([&](int64_t, int64_t) { stop = true; });
    EXPECT_FALSE(early.Prepare(pointers));
    EXPECT_EQ(early.CachesBuilt(), 0);
  }
}

// The numbers of a run of the fixture (every variable predicted and base, at
// two degrees) are pinned to the digit: the way the batch is scheduled may
// change, its numbers may not.
TEST(Worker, AFixtureRunGivesThePinnedNumbers) {
  const TFileData store = test::LoadFixture();
  ASSERT_EQ(store.SampleCount, 200);
  std::string text;
  for (int32_t degree : {3, 5}) {
    TRunData run;
    FillJobs(run, store, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5});
    test::TQuietRunListener quiet;
    TRunParameters p;
    p.Degree = degree;
    TMyThread worker(store, run, quiet, p, TComputeMode::Batch, 3);
    worker.Execute();
    ASSERT_EQ(run.Results.size(), 36u);
    // The matrices do not depend on the degree.
    text += "degree " + std::to_string(degree) + "\n" + RunText(run, degree == 3);
  }
  const std::string pinned = test::ReadText(std::string(TESVANE_TEST_DATA) + "/fixture_run.txt");
  if (text != pinned) {
    std::ofstream("fixture_run.actual.txt", std::ios::binary) << text;
    FAIL() << "the run's numbers differ from data/fixture_run.txt (see fixture_run.actual.txt)";
  }
}

// A larger store, where the building of one variable's cache is shared by
// several threads and the correlations are taken in blocks of samples: every
// variable predicted and base ("Select all" in both lists), at several thread
// counts and budgets, gives the numbers the one-variable-at-a-time engine gave
// (pinned by their FNV-1a hash).
TEST(Worker, ALargeSelectAllRunGivesThePinnedNumbers) {
  const TFileData store = RandomStore(60000, 23);
  const std::vector<int32_t> all = {0, 1, 2, 3, 4, 5, 6, 7};
  for (auto [threads, budget] : {std::pair<unsigned, size_t>{1, 1}, {8, 0}, {5, 3 << 20}, {8, 1}}) {
    TRunData run;
    FillJobs(run, store, all, all);
    test::TQuietRunListener quiet;
    TMyThread worker(store, run, quiet, {}, TComputeMode::Batch, threads, budget);
    worker.Execute();
    ASSERT_EQ(run.Results.size(), 64u);
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : RunText(run)) hash = (hash ^ c) * 1099511628211ull;
    EXPECT_EQ(hash, 5173308563125317377ull) << threads << " threads, budget " << budget;
  }
}

}  // namespace
}  // namespace tesvane
