// Long work run off the calling thread while its event loop goes on: the
// work's result and exception come back, the progress it reports is shown,
// and a stop asked on the calling thread reaches the work. Built by the
// ThreadSanitizer configuration too, which watches the two threads meet.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "long_work.h"

namespace tesmira::wb {
namespace {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "workbench_thread_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

class LongWork : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
};

TEST_F(LongWork, ReturnsTheWorksResultAndShowsItsProgressInOrder) {
  for (bool result : {true, false}) {
    std::vector<int> shown;
    std::atomic<bool> seen{false};
    const bool returned = RunOffWindowThread(
        [&](const TProgressReport& report) {
          report(10);
          // Waits until the calling thread has shown the 10, so that the
          // showing is seen whatever the threads' pace.
          while (!seen.load()) std::this_thread::yield();
          report(90);
          return result;
        },
        [&](int percent) {
          if (shown.empty() || shown.back() != percent) shown.push_back(percent);
          if (percent == 10) seen.store(true);
        },
        [] { return false; });
    EXPECT_EQ(returned, result);
    ASSERT_FALSE(shown.empty());
    // Before the first report -1 may show; then the reports, never backwards.
    if (shown.front() == -1) shown.erase(shown.begin());
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown.front(), 10);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
  }
}

TEST_F(LongWork, AStopAskedOnTheCallingThreadReachesTheWork) {
  std::atomic<int> reports{0};
  int asked = 0;
  const bool returned = RunOffWindowThread(
      [&](const TProgressReport& report) {
        // Goes on until a report answers that it was stopped.
        for (int p = 0;; p = (p + 1) % 100) {
          ++reports;
          if (!report(p)) return false;
          std::this_thread::yield();
        }
      },
      [](int) {}, [&] { return reports.load() > 0 && ++asked > 0; });
  EXPECT_FALSE(returned);
  EXPECT_GE(asked, 1);
  EXPECT_GE(reports.load(), 1);
}

TEST_F(LongWork, TheCallingThreadsEventsRunMeanwhile) {
  bool fired = false;
  std::atomic<bool> firedSeen{false};
  QTimer::singleShot(0, [&] {
    fired = true;
    firedSeen.store(true);
  });
  const bool returned = RunOffWindowThread(
      [&](const TProgressReport&) {
        // Ends only once the calling thread has run the timer's event.
        while (!firedSeen.load()) std::this_thread::yield();
        return true;
      },
      [](int) {}, [] { return false; });
  EXPECT_TRUE(returned);
  EXPECT_TRUE(fired);
}

TEST_F(LongWork, AnExceptionOfTheWorkIsThrownAgainOnTheCallingThread) {
  EXPECT_THROW(
      RunOffWindowThread(
          [](const TProgressReport&) -> bool { throw std::runtime_error("the store failed"); },
          [](int) {}, [] { return false; }),
      std::runtime_error);
}

}  // namespace
}  // namespace tesmira::wb
