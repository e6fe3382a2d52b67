#pragma once
// The run's logs converted side by side within a memory budget, their
// results taken in the order of the logs whatever order they finish in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "batch/log_messages.h"

namespace tesvon::batch {

class LogScheduler {
 public:
  // `sizes`: what each log will hold in memory, about (0 when it could not
  // be told: most likely a log that cannot be read). Logs in flight
  // together hold at most the largest size or `budget` bytes, whichever is
  // more, so that more workers never multiply the memory a large log needs.
  // `workers`: how many logs at once, at most.
  LogScheduler(std::vector<std::uintmax_t> sizes, int workers, std::uintmax_t budget);

  // Runs work(i) for every log i, on threads of their own. On the calling
  // thread: started(n) when the n-th log has started (the latest of those
  // started since the last call), and finished(i, result) for each log in
  // the logs' order. When no thread can be had, the calling thread does
  // the work itself, one log after another.
  void Run(const std::function<LogMessages(std::size_t)>& work,
           const std::function<void(std::size_t)>& started,
           const std::function<void(std::size_t, LogMessages)>& finished);

 private:
  std::vector<std::uintmax_t> sizes_;
  int workers_;
  std::uintmax_t budget_;
};

}  // namespace tesvon::batch
