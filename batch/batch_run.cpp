#include "batch/batch_run.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/batch_texts.h"
#include "export/html_page.h"
#include "export/reverse_text.h"
#include "log/log_loader.h"
#include "log/log_store.h"
#include "platform/shown_name.h"
#include "platform/utf8_paths.h"
#include "ui/commands.h"
#include "ui/messages.h"

namespace tesvon::batch {
namespace {

namespace fs = std::filesystem;

// More threads than this gain nothing on any machine the tool runs on.
constexpr int kMaxWorkers = 64;

std::string_view Suffix(Export which) { return which == Export::ReverseText ? ".R" : ".htm"; }

// The full path the user knows a file by; links are kept as they are.
std::string Shown(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(platform::PathFromUtf8(path), error);
  return error ? path : platform::Utf8FromPath(absolute);
}

exporting::ExportOutcome RunExport(Export which, const log::LogStore& store,
                                   const std::string& widthText,
                                   const exporting::OutputFile& output, ui::Dialogs& dialogs) {
  switch (which) {
    case Export::Ascending:
      return ui::ExportHtml(store, exporting::HtmlOrder::Ascending, widthText, output, dialogs);
    case Export::Descending:
      return ui::ExportHtml(store, exporting::HtmlOrder::Descending, widthText, output, dialogs);
    case Export::ReverseText:
      return ui::ExportReverseText(store, output, dialogs);
  }
  return {};
}

// One export into its own messages; nothing escapes it, as it may run on a
// thread of its own.
void RunExportInto(Export which, const log::LogStore& store, const CommandLine& line,
                   const std::string& log, LogMessages& messages) {
  const std::string suffix(Suffix(which));
  // Beside the log: made by the path as given, named by the absolute one.
  const std::string base = OutputBase(line, log);
  const exporting::OutputFile output =
      line.outputDir.empty()
          ? exporting::OutputFile{store.ReadPath + suffix, store.SourcePath + suffix}
          : exporting::OutputFile{base + suffix, Shown(base) + suffix};
  try {
    // A failure has said why already.
    if (RunExport(which, store, line.widthText, output, messages) !=
        exporting::ExportOutcome::Written)
      messages.MarkFailed();
  } catch (const std::bad_alloc&) {
    messages.AddFailure(platform::ShownName(output.shown) + ": " + ui::DescribeError(ENOMEM));
  }
}

}  // namespace

LogMessages ConvertLog(const CommandLine& line, const std::string& log) {
  LogMessages messages;
  try {
    log::LogStore store;
    messages.SetResultPrefix(platform::ShownName(log) + ": ");
    // Opened by the name as given; the loader names it by its absolute form.
    if (!ui::LoadLogFile(store, log, messages)) return messages;
    messages.SetResultPrefix({});
    if (store.LineTotal == 0) {
      messages.AddFailure(platform::ShownName(log) + ": " + std::string(ui::NothingLoadedText));
      return messages;
    }

    // The first export runs here, the others each on a thread; their
    // messages are joined in the exports' order.
    std::vector<LogMessages> perExport(line.exports.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < line.exports.size(); ++i) {
      try {
        threads.emplace_back(
            [&, i] { RunExportInto(line.exports[i], store, line, log, perExport[i]); });
      } catch (const std::system_error&) {
        // No thread to be had: this export runs after the first one.
        break;
      }
    }
    RunExportInto(line.exports[0], store, line, log, perExport[0]);
    for (std::size_t i = threads.size() + 1; i < line.exports.size(); ++i)
      RunExportInto(line.exports[i], store, line, log, perExport[i]);
    for (std::thread& thread : threads) thread.join();
    for (LogMessages& part : perExport) messages.Append(std::move(part));
  } catch (const std::bad_alloc&) {
    messages.AddFailure(platform::ShownName(log) + ": " + ui::DescribeError(ENOMEM));
  } catch (const std::exception& e) {
    // Nothing the core throws on purpose; said rather than ending the run.
    messages.AddFailure(platform::ShownName(log) + ": " + e.what());
  }
  return messages;
}

int RunBatch(const CommandLine& line, Console& console) {
  const std::size_t total = line.logs.size();

  // What each log will hold in memory, about; a log whose size cannot be
  // told counts as nothing (it is most likely one that cannot be read).
  std::vector<std::uintmax_t> sizes(total, 0);
  std::uintmax_t largest = 0;
  for (std::size_t i = 0; i < total; ++i) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(platform::PathFromUtf8(line.logs[i]), error);
    if (!error) sizes[i] = size;
    largest = std::max(largest, sizes[i]);
  }
  const std::uintmax_t budget = std::max<std::uintmax_t>(largest, InFlightBudget);

  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;         // the next log to start
  std::uintmax_t inFlight = 0;  // bytes of the logs being converted
  std::vector<std::optional<LogMessages>> done(total);

  auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(
          lock, [&] { return next == total || inFlight == 0 || inFlight + sizes[next] <= budget; });
      if (next == total) return;
      const std::size_t i = next++;
      inFlight += sizes[i];
      changed.notify_all();
      lock.unlock();
      LogMessages messages = ConvertLog(line, line.logs[i]);
      lock.lock();
      done[i] = std::move(messages);
      inFlight -= sizes[i];
      changed.notify_all();
    }
  };

  const int wanted = static_cast<int>(
      std::min<std::size_t>(total, static_cast<std::size_t>(std::min(line.jobs, kMaxWorkers))));
  std::vector<std::thread> workers;
  for (int w = 0; w < wanted; ++w) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer workers; with none, this thread does the work below
    }
  }

  bool failed = false;
  std::size_t shownStarted = 0;
  for (std::size_t i = 0; i < total; ++i) {
    if (workers.empty()) {
      {
        std::lock_guard lock(mutex);
        next = i + 1;
      }
      console.ShowProgress(i + 1, total, line.logs[i]);
      done[i] = ConvertLog(line, line.logs[i]);
    } else {
      std::unique_lock lock(mutex);
      for (;;) {
        if (next > shownStarted) {
          shownStarted = next;
          const std::string& latest = line.logs[shownStarted - 1];
          lock.unlock();
          console.ShowProgress(shownStarted, total, latest);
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
      messages.swap(done[i]);
    }
    failed = failed || messages->HasFailure();
    console.Print(messages->lines());
  }
  for (std::thread& worker : workers) worker.join();
  console.EndProgress();
  return failed ? 1 : 0;
}

}  // namespace tesvon::batch
