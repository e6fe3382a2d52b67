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
#include "export/collection_index.h"
#include "export/html_page.h"
#include "export/reverse_text.h"
#include "log/document_probe.h"
#include "log/log_loader.h"
#include "log/log_store.h"
#include "platform/file_errors.h"
#include "platform/utf8_paths.h"
#include "text/numbers.h"
#include "text/shown_name.h"
#include "ui/commands.h"
#include "ui/messages.h"

namespace tesvon::batch {
namespace {

namespace fs = std::filesystem;

// More threads than this gain nothing on any machine the tool runs on.
constexpr int MaxWorkers = 64;

// The full path the user knows a file by; links are kept as they are.
std::string Shown(const std::string& path) { return platform::AbsolutePath(path); }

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
                   const LogJob& job, LogMessages& messages) {
  const exporting::OutputKind kind = KindOf(which);
  std::optional<exporting::OutputFile> output;
  try {
    const std::string base = OutputBase(line, job);
    output = line.outputDir.empty()
                 ? exporting::BesideLog(store, kind)
                 : exporting::OutputFile{exporting::OutputName(base, kind),
                                         exporting::OutputName(Shown(base), kind)};
    // A failure has said why already.
    if (RunExport(which, store, line.widthText, *output, messages) !=
        exporting::ExportOutcome::Written)
      messages.MarkFailed();
  } catch (const std::bad_alloc&) {
    // Memory may have run out before the output had a name: the log's
    // name stands in for it then.
    messages.AddFailure(text::ShownName(output ? output->shown : job.path) + ": " +
                        ui::DescribeError(ENOMEM));
  }
}

// Whether a line of the log starts with the search key's words, in any of
// the encodings a log is read in.
bool HasSearchKeyLine(const log::LogStore& store) {
  for (std::int64_t i = 1; i <= store.LineTotal; ++i)
    if (log::HasSearchKeyLine(store.LogLines(i))) return true;
  return false;
}

// Makes the folder the outputs of `job` go to under -o, with the folders on
// the way; returns the errno value when it cannot be made.
int MakeOutputFolder(const CommandLine& line, const LogJob& job) {
  if (line.outputDir.empty()) return 0;
  const fs::path folder = platform::PathFromUtf8(OutputBase(line, job)).parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  return error ? platform::ErrnoOf(error) : 0;
}

// Where the index finds the log and its outputs.
void FillIndexPlace(const CommandLine& line, const LogJob& job, exporting::IndexEntry& entry) {
  const fs::path given = platform::PathFromUtf8(job.path);
  if (job.Found()) {
    entry.folder = text::ShownName(job.folder);
    entry.name = text::ShownName(job.relative);
  } else {
    const std::string folder = platform::Utf8FromPath(given.parent_path());
    entry.folder = text::ShownName(folder.empty() ? "." : folder);
    entry.name = text::ShownName(platform::Utf8FromPath(given.filename()));
  }
  // From where the index really is to where each output really is: a ".."
  // after a linked folder in either path is followed as the system follows
  // it when the file is written.
  const fs::path from = platform::PathFromUtf8(platform::WrittenPath(line.indexFile)).parent_path();
  const std::string base = Shown(OutputBase(line, job));
  for (const Export which : line.exports) {
    std::string& link = which == Export::ReverseText ? entry.textLink : entry.pageLink;
    link = exporting::LinkFrom(
        from,
        platform::PathFromUtf8(platform::WrittenPath(exporting::OutputName(base, KindOf(which)))));
  }
}

// Writes the run's index, making its folder as -o makes DIR.
LogMessages WriteIndex(const CommandLine& line, const std::vector<exporting::IndexEntry>& rows,
                       const std::string& countLine) {
  LogMessages messages;
  const exporting::OutputFile output{line.indexFile, Shown(line.indexFile)};
  try {
    std::error_code error;
    const fs::path folder = platform::PathFromUtf8(line.indexFile).parent_path();
    if (!folder.empty()) fs::create_directories(folder, error);
    if (error) {
      messages.AddFailure(ui::NotWrittenText(output.shown, platform::ErrnoOf(error)));
      return messages;
    }
    ui::Tell(
        exporting::WriteCollectionIndex(output, exporting::CollectionIndexPage(rows, countLine)),
        messages);
  } catch (const std::bad_alloc&) {
    messages.AddFailure(ui::NotWrittenText(output.shown, ENOMEM));
  }
  return messages;
}

}  // namespace

std::string CountText(const RunCount& count) {
  return std::string(texts::CountConverted) + text::IntToText(count.converted) +
         std::string(texts::CountSkipped) + text::IntToText(count.skipped) +
         std::string(texts::CountFailed) + text::IntToText(count.failed) +
         std::string(texts::CountEnd);
}

LogMessages ConvertLog(const CommandLine& line, const LogJob& job, exporting::IndexEntry* entry) {
  LogMessages messages;
  const std::string shown = text::ShownName(job.path);
  if (job.error != 0) {
    messages.AddFailure(ui::UnreadableText(Shown(job.path), job.error));
    return messages;
  }
  try {
    log::LogStore store;
    // Opened by the name as given; the loader names it by its absolute form.
    const log::LoadOutcome loaded = log::LoadLogFile(store, job.path);
    if (loaded && loaded.documents == 0 && (job.Found() || store.LineTotal > 0)) {
      // Text that holds no document: a memo beside the logs is passed over,
      // while a LOG named on its own was meant to be one, and its good page
      // of an earlier run must not give way to an empty one.
      if (job.Found() && HasSearchKeyLine(store)) {
        // A log whose header lines an editor broke is no memo: passing it
        // over would lose it without a word.
        messages.AddFailure(shown + std::string(texts::NoHeaderMatched));
      } else if (job.Found()) {
        messages.MarkSkipped();
        messages.AddResult(shown + std::string(texts::SkippedNoDocument));
      } else {
        messages.AddFailure(shown + std::string(texts::NoDocument));
      }
      return messages;
    }
    messages.SetResultPrefix(shown + ": ");
    ui::Tell(loaded, messages);
    messages.SetResultPrefix({});
    if (!loaded) return messages;
    if (store.LineTotal == 0) {
      messages.AddFailure(shown + ": " + std::string(ui::NothingLoadedText));
      return messages;
    }
    if (const int error = MakeOutputFolder(line, job); error != 0) {
      for (const Export which : line.exports)
        messages.AddFailure(ui::NotWrittenText(
            exporting::OutputName(Shown(OutputBase(line, job)), KindOf(which)), error));
      return messages;
    }

    // The first export runs here, the others each on a thread; their
    // messages are joined in the exports' order.
    std::vector<LogMessages> perExport(line.exports.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < line.exports.size(); ++i) {
      try {
        threads.emplace_back(
            [&, i] { RunExportInto(line.exports[i], store, line, job, perExport[i]); });
      } catch (const std::system_error&) {
        // No thread to be had: this export runs after the first one.
        break;
      }
    }
    RunExportInto(line.exports[0], store, line, job, perExport[0]);
    for (std::size_t i = threads.size() + 1; i < line.exports.size(); ++i)
      RunExportInto(line.exports[i], store, line, job, perExport[i]);
    for (std::thread& thread : threads) thread.join();
    for (LogMessages& part : perExport) messages.Append(std::move(part));
    if (entry != nullptr) exporting::DescribeLog(store, *entry);
  } catch (const std::bad_alloc&) {
    messages.AddFailure(shown + ": " + ui::DescribeError(ENOMEM));
  } catch (const std::exception& e) {
    // Nothing the core throws on purpose; said rather than ending the run.
    messages.AddFailure(shown + ": " + e.what());
  }
  return messages;
}

int RunBatch(const CommandLine& line, const std::vector<LogJob>& jobs, Console& console) {
  const std::size_t total = jobs.size();

  // What each log will hold in memory, about, as the scan found it; a log
  // whose size could not be told counts as nothing (it is most likely one
  // that cannot be read).
  std::vector<std::uintmax_t> sizes(total, 0);
  std::uintmax_t largest = 0;
  for (std::size_t i = 0; i < total; ++i) {
    sizes[i] = jobs[i].size;
    largest = std::max(largest, sizes[i]);
  }
  const std::uintmax_t budget = std::max<std::uintmax_t>(largest, InFlightBudget);

  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;         // the next log to start
  std::uintmax_t inFlight = 0;  // bytes of the logs being converted
  std::vector<std::optional<LogMessages>> done(total);
  // What the index says of each log, filled by the thread that converts it.
  const bool index = !line.indexFile.empty();
  std::vector<exporting::IndexEntry> entries(index ? total : 0);
  std::vector<bool> converted(total, false);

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
      LogMessages messages = ConvertLog(line, jobs[i], index ? &entries[i] : nullptr);
      lock.lock();
      done[i] = std::move(messages);
      inFlight -= sizes[i];
      changed.notify_all();
    }
  };

  const int wanted = static_cast<int>(
      std::min<std::size_t>(total, static_cast<std::size_t>(std::min(line.jobs, MaxWorkers))));
  std::vector<std::thread> workers;
  for (int w = 0; w < wanted; ++w) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer workers; with none, this thread does the work below
    }
  }

  RunCount count;
  std::size_t shownStarted = 0;
  for (std::size_t i = 0; i < total; ++i) {
    if (workers.empty()) {
      {
        std::lock_guard lock(mutex);
        next = i + 1;
      }
      console.ShowProgress(i + 1, total, jobs[i].path);
      done[i] = ConvertLog(line, jobs[i], index ? &entries[i] : nullptr);
    } else {
      std::unique_lock lock(mutex);
      for (;;) {
        if (next > shownStarted) {
          shownStarted = next;
          const std::string& latest = jobs[shownStarted - 1].path;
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
    if (messages->HasFailure())
      ++count.failed;
    else if (messages->Skipped())
      ++count.skipped;
    else
      ++count.converted;
    converted[i] = !messages->HasFailure() && !messages->Skipped();
    console.Print(messages->Lines());
  }
  for (std::thread& worker : workers) worker.join();
  console.EndProgress();
  bool indexFailed = false;
  if (index) {
    std::vector<exporting::IndexEntry> rows;
    for (std::size_t i = 0; i < total; ++i) {
      if (!converted[i]) continue;
      rows.push_back(std::move(entries[i]));
      FillIndexPlace(line, jobs[i], rows.back());
    }
    LogMessages messages = WriteIndex(line, rows, CountText(count));
    indexFailed = messages.HasFailure();
    console.Print(messages.Lines());
  }
  if (total > 1) console.Print({{Stream::Out, CountText(count)}});
  return count.failed != 0 || indexFailed ? 1 : 0;
}

}  // namespace tesvon::batch
