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
#include "batch/log_scheduler.h"
#include "export/collection_index.h"
#include "export/html_page.h"
#include "export/reverse_text.h"
#include "log/document_probe.h"
#include "log/log_loader.h"
#include "log/log_store.h"
#include "platform/file_errors.h"
#include "platform/file_start.h"
#include "platform/utf8_paths.h"
#include "text/numbers.h"
#include "text/shown_name.h"
#include "ui/commands.h"
#include "ui/messages.h"

namespace tesvon::batch {
namespace {

namespace fs = std::filesystem;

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
void RunExportInto(const PlannedOutput& output, const log::LogStore& store, const CommandLine& line,
                   platform::FileOperations& files, LogMessages& messages) {
  try {
    exporting::OutputFile file = output.file;
    file.files = &files;
    // A failure has said why already.
    if (RunExport(output.which, store, line.widthText, file, messages) !=
        exporting::ExportOutcome::Written)
      messages.MarkFailed();
  } catch (const std::bad_alloc&) {
    messages.AddFailure(text::ShownName(output.file.shown) + ": " + ui::DescribeError(ENOMEM));
  }
}

// Whether a line of the log starts with the search key's words, in any of
// the encodings a log is read in.
bool HasSearchKeyLine(const log::LogStore& store) {
  for (std::int64_t i = 1; i <= store.LineTotal; ++i)
    if (log::HasSearchKeyLine(store.LogLines(i))) return true;
  return false;
}

// Makes the folder the outputs of `log` go to under -o, with the folders on
// the way; returns the errno value when it cannot be made.
int MakeOutputFolder(const CommandLine& line, const PlannedLog& log) {
  if (line.outputDir.empty()) return 0;
  return platform::MakeFolders(platform::ParentPath(log.base));
}

// Where the index finds the log and its outputs.
void FillIndexPlace(const exporting::OutputFile& index, const PlannedLog& log,
                    exporting::IndexEntry& entry) {
  const LogJob& job = log.job;
  if (job.Found()) {
    entry.folder = text::ShownName(job.folder);
    entry.name = text::ShownName(job.relative);
  } else {
    const std::string folder = platform::ParentPath(job.path);
    entry.folder = text::ShownName(folder.empty() ? "." : folder);
    entry.name = text::ShownName(platform::LastName(job.path));
  }
  // From where the index really is to where each output really is: a ".."
  // after a linked folder in either path is followed as the system follows
  // it when the file is written.
  const fs::path from = platform::PathFromUtf8(platform::WrittenPath(index.path)).parent_path();
  for (const PlannedOutput& output : log.outputs) {
    std::string& link = output.which == Export::ReverseText ? entry.textLink : entry.pageLink;
    link =
        exporting::LinkFrom(from, platform::PathFromUtf8(platform::WrittenPath(output.file.shown)));
  }
}

// Writes the run's index, making its folder as -o makes DIR.
LogMessages WriteIndex(exporting::OutputFile output, const std::vector<exporting::IndexEntry>& rows,
                       const std::string& countLine, platform::FileOperations& files) {
  output.files = &files;
  LogMessages messages;
  try {
    if (const int error = platform::MakeFolders(platform::ParentPath(output.path))) {
      messages.AddFailure(ui::NotWrittenText(output.shown, error));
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

LogMessages ConvertLog(const CommandLine& line, const PlannedLog& log, exporting::IndexEntry* entry,
                       platform::FileOperations& files) {
  const LogJob& job = log.job;
  LogMessages messages;
  const std::string shown = text::ShownName(job.path);
  if (job.error != 0) {
    messages.AddFailure(ui::UnreadableText(platform::AbsolutePath(job.path), job.error));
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
    if (const int error = MakeOutputFolder(line, log); error != 0) {
      for (const PlannedOutput& output : log.outputs)
        messages.AddFailure(ui::NotWrittenText(output.file.shown, error));
      return messages;
    }

    // The first export runs here, the others each on a thread; their
    // messages are joined in the exports' order.
    const std::vector<PlannedOutput>& outputs = log.outputs;
    std::vector<LogMessages> perExport(outputs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < outputs.size(); ++i) {
      try {
        threads.emplace_back(
            [&, i] { RunExportInto(outputs[i], store, line, files, perExport[i]); });
      } catch (const std::system_error&) {
        // No thread to be had: this export runs after the first one.
        break;
      }
    }
    RunExportInto(outputs[0], store, line, files, perExport[0]);
    for (std::size_t i = threads.size() + 1; i < outputs.size(); ++i)
      RunExportInto(outputs[i], store, line, files, perExport[i]);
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

RunReport::RunReport(Console& console) : console_(console) {}

bool RunReport::Add(const LogMessages& messages) {
  if (messages.HasFailure())
    ++count_.failed;
  else if (messages.Skipped())
    ++count_.skipped;
  else
    ++count_.converted;
  console_.Print(messages.Lines());
  return !messages.HasFailure() && !messages.Skipped();
}

int RunBatch(const CommandLine& line, const RunPlan& plan, Console& console,
             platform::FileOperations& files) {
  const std::size_t total = plan.logs.size();
  // What each log will hold in memory, about, as the scan found it.
  std::vector<std::uintmax_t> sizes;
  for (const PlannedLog& log : plan.logs) sizes.push_back(log.job.size);
  // What the index says of each log, filled by the thread that converts it.
  std::vector<exporting::IndexEntry> entries(plan.index ? total : 0);
  std::vector<bool> converted(total, false);
  RunReport report(console);

  LogScheduler(std::move(sizes), line.jobs, InFlightBudget)
      .Run(
          [&](std::size_t i) {
            return ConvertLog(line, plan.logs[i], plan.index ? &entries[i] : nullptr, files);
          },
          [&](std::size_t started) {
            console.ShowProgress(started, total, plan.logs[started - 1].job.path);
          },
          [&](std::size_t i, LogMessages messages) { converted[i] = report.Add(messages); });
  console.EndProgress();

  bool indexFailed = false;
  if (plan.index) {
    std::vector<exporting::IndexEntry> rows;
    for (std::size_t i = 0; i < total; ++i) {
      if (!converted[i]) continue;
      rows.push_back(std::move(entries[i]));
      FillIndexPlace(*plan.index, plan.logs[i], rows.back());
    }
    LogMessages messages = WriteIndex(*plan.index, rows, CountText(report.Count()), files);
    indexFailed = messages.HasFailure();
    console.Print(messages.Lines());
  }
  if (total > 1) console.Print({{Stream::Out, CountText(report.Count())}});
  return report.Count().failed != 0 || indexFailed ? 1 : 0;
}

}  // namespace tesvon::batch
