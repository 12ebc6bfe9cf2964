/*
 * Runs the work on a new thread while the calling thread runs a QEventLoop. A 30 ms timer there
 * asks stop, shows the latest percent, and quits the loop once the worker has set done. Percent,
 * stop and done cross between threads through atomics. The result and any exception are read only
 * after join.
 */
#include "long_work.h"

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace tesmira::wb {

bool RunOffWindowThread(const TLongWork& work, const std::function<void(int percent)>& show,
                        const std::function<bool()>& stop) {
  std::atomic<int> percent{-1};
  std::atomic<bool> stopped{false}, done{false};
  bool result = false;
  std::exception_ptr failure;
  QEventLoop loop;
  QTimer timer;
  timer.setInterval(30);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    if (!stopped.load() && stop()) stopped.store(true);
    show(percent.load());
    if (done.load()) loop.quit();
  });
  std::thread worker([&] {
    try {
      result = work([&](int p) {
        percent.store(p);
        return !stopped.load();
      });
    } catch (...) {
      failure = std::current_exception();
    }
    done.store(true);
  });
  timer.start();
  loop.exec();
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace tesmira::wb
