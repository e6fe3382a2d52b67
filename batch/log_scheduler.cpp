/*
 * Converts logs on worker threads while keeping the bytes of logs being converted within a budget,
 * and reports starts and finishes on the calling thread. Workers take indices under one mutex and
 * park each result in its own slot. The caller waits for the slots in index order, so finished
 * sees logs in order even when they complete out of order.
 */
#include "batch/log_scheduler.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace tesvon::batch {
namespace {

// More threads than this gain nothing on any machine the tool runs on.
constexpr int MaxWorkers = 64;

}  // namespace

LogScheduler::LogScheduler(std::vector<std::uintmax_t> sizes, int workers, std::uintmax_t budget)
    : sizes_(std::move(sizes)), workers_(workers), budget_(budget) {
  const std::uintmax_t largest =
      sizes_.empty() ? 0 : *std::max_element(sizes_.begin(), sizes_.end());
  // Raising the budget to the largest log lets every log fit; with a 100-byte budget and a
  // 300-byte log, the budget becomes 300.
  budget_ = std::max(largest, budget_);
}

void LogScheduler::Run(const std::function<LogMessages(std::size_t)>& work,
                       const std::function<void(std::size_t)>& started,
                       const std::function<void(std::size_t, LogMessages)>& finished) {
  const std::size_t total = sizes_.size();
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;         // the next log to start
  std::uintmax_t inFlight = 0;  // bytes of the logs being converted
  std::vector<std::optional<LogMessages>> done(total);

  auto worker = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] {
        // A log starts when it fits beside those in flight, or when nothing is in flight; with
        // budget 100, logs of 60 and 50 run one after the other.
        return next == total || inFlight == 0 || inFlight + sizes_[next] <= budget_;
      });
      if (next == total) return;
      const std::size_t i = next++;
      inFlight += sizes_[i];
      // Wakes the calling thread so it can report the new start.
      changed.notify_all();
      lock.unlock();
      LogMessages messages = work(i);
      lock.lock();
      done[i] = std::move(messages);
      inFlight -= sizes_[i];
      changed.notify_all();
    }
  };

  const int wanted = static_cast<int>(
      std::min<std::size_t>(total, static_cast<std::size_t>(std::min(workers_, MaxWorkers))));
  std::vector<std::thread> threads;
  for (int w = 0; w < wanted; ++w) {
    try {
      threads.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // fewer workers; with none, this thread does the work below
    }
  }

  std::size_t shownStarted = 0;
  for (std::size_t i = 0; i < total; ++i) {
    if (threads.empty()) {
      {
        std::lock_guard lock(mutex);
        next = i + 1;
      }
      started(i + 1);
      done[i] = work(i);
    } else {
      std::unique_lock lock(mutex);
      for (;;) {
        // started gets the latest count of logs begun, called outside the lock so the callback can
        // print without holding the mutex.
        if (next > shownStarted) {
          shownStarted = next;
          lock.unlock();
          started(shownStarted);
          lock.lock();
          continue;
        }
        if (done[i]) break;
        changed.wait(lock, [&] { return done[i].has_value() || next > shownStarted; });
      }
    }
    std::optional<LogMessages> messages;
    {
      std::lock_guard lock(mutex);
      // The slot is emptied under the lock before finished runs, so the callback runs without the
      // mutex.
      messages.swap(done[i]);
    }
    finished(i, std::move(*messages));
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace tesvon::batch
