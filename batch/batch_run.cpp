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

#include "batch/archive.h"
#include "batch/batch_texts.h"
#include "batch/catalogue.h"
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

// Writes the run's index, making its folder as -o makes DIR.
LogMessages WriteIndex(exporting::OutputFile output, const std::string& page,
                       platform::FileOperations& files) {
  output.files = &files;
  LogMessages messages;
  try {
    if (const int error = platform::MakeFolders(platform::ParentPath(output.path))) {
      messages.AddFailure(ui::NotWrittenText(output.shown, error));
      return messages;
    }
    ui::Tell(exporting::WriteCollectionIndex(output, page), messages);
  } catch (const std::bad_alloc&) {
    messages.AddFailure(ui::NotWrittenText(output.shown, ENOMEM));
  }
  return messages;
}

CatalogueRow RowOf(const exporting::IndexEntry& entry) {
  return {entry.documents, entry.lines,    entry.encoding,
          entry.firstDate, entry.lastDate, entry.firstTitle};
}

void PrintNotes(const std::vector<ArchiveNote>& notes, Console& console, bool dryRun) {
  LogMessages messages;
  for (const ArchiveNote& note : notes) {
    const std::string shown = text::ShownName(note.path);
    switch (note.kind) {
      case ArchiveNote::Stale:
        messages.AddResult(shown + std::string(texts::Stale));
        break;
      case ArchiveNote::Gone:
        messages.AddResult(dryRun ? std::string(texts::WouldDrop) + shown
                                  : shown + std::string(texts::Gone));
        break;
      case ArchiveNote::Pruned:
        messages.AddResult(dryRun ? std::string(texts::WouldRemove) + shown
                                  : shown + std::string(texts::Pruned));
        break;
      case ArchiveNote::PruneLeft:
        messages.AddResult(shown + std::string(texts::PruneLeft));
        break;
      case ArchiveNote::FolderKept:
        messages.AddResult(shown + std::string(texts::FolderKept));
        break;
    }
  }
  console.Print(messages.Lines());
}

// -n: what the run would convert, leave as it is, take out of the archive
// and remove; nothing is read beyond the scan, nothing written.
int DryRun(const CommandLine& line, const ArchiveRun* archive, const RunPlan& plan,
           const std::vector<LogDecision>& decisions, Console& console) {
  LogMessages messages;
  std::vector<LogResult> results;
  for (std::size_t i = 0; i < plan.logs.size(); ++i) {
    const std::string shown = text::ShownName(plan.logs[i].job.path);
    messages.AddResult(std::string(decisions[i].upToDate ? texts::WouldSkip : texts::WouldConvert) +
                       shown);
    LogResult result;
    result.key = plan.logs[i].key;
    result.end = LogEnd::UpToDate;
    results.push_back(std::move(result));
  }
  console.Print(messages.Lines());
  if (archive != nullptr) {
    std::vector<ArchiveNote> notes;
    UpdatedCatalogue(line, *archive, results, notes, true);
    PrintNotes(notes, console, true);
  }
  return 0;
}

// Whether the file `path` holds exactly `bytes`.
bool HoldsBytes(const std::string& path, const std::string& bytes) {
  const auto size = platform::RegularFileSize(path);
  return size && *size == bytes.size() && platform::ReadWholeFile(path) == bytes;
}

// Writes `bytes` to `path` as every output is written, unless the file
// holds them already and the run is no --force run, which writes all.
bool WriteIfChanged(const std::string& path, const std::string& bytes, bool force,
                    platform::FileOperations& files, LogMessages& messages) {
  if (!force && HoldsBytes(path, bytes)) return true;
  exporting::OutputFile output{path, platform::AbsolutePath(path), &files};
  const exporting::ExportOutcome outcome =
      exporting::WriteOutput(output, [&](platform::LineFileWriter& file) { file.Write(bytes); });
  if (outcome == exporting::ExportOutcome::Written) return true;
  messages.AddFailure(ui::NotWrittenText(output.shown, outcome.error));
  return false;
}

// After the logs: the catalogue brought up to date, what changed in the
// archive said, the index of the whole archive written when it changed,
// and the catalogue written last, so that it never calls up to date what
// was not written. False when the index or the catalogue failed.
bool KeepArchive(const CommandLine& line, const ArchiveRun& archive,
                 const std::vector<LogResult>& results, const RunPlan& plan, Console& console,
                 platform::FileOperations& files) {
  std::vector<ArchiveNote> notes;
  Catalogue updated = UpdatedCatalogue(line, archive, results, notes, false);
  PrintNotes(notes, console, false);
  LogMessages messages;
  // Nothing changed, the index as it was written: neither is written again,
  // nor the index's page even made.
  if (archive.trusted && !line.force && plan.index && archive.catalogue.index) {
    Catalogue same = updated;
    same.index = archive.catalogue.index;
    if (IndexRecord(line, archive) == archive.catalogue.index &&
        FormatCatalogue(CanonicalCatalogue(same)) == archive.bytesRead) {
      console.Print(messages.Lines());
      return true;
    }
  }
  bool ok = true;
  if (plan.index) {
    if (MayWriteIndex(line, archive, updated)) {
      const std::string page = exporting::CollectionIndexPage(
          ArchiveRows(line, archive, updated, plan.index->path),
          std::string(texts::ArchiveCount) +
              text::IntToText(static_cast<std::int64_t>(updated.logs.size())) +
              std::string(texts::CountEnd));
      if (line.force || !HoldsBytes(plan.index->path, page)) {
        LogMessages written = WriteIndex(*plan.index, page, files);
        ok = !written.HasFailure();
        messages.Append(std::move(written));
      }
      if (ok) updated.index = IndexRecord(line, archive);
    } else {
      messages.AddFailure(text::ShownName(plan.index->shown) + std::string(texts::IndexLeft));
      updated.index.reset();
    }
  } else {
    updated.index.reset();
  }
  // A failed index is not recorded, so the next run writes it again.
  ok = WriteIfChanged(archive.cataloguePath, FormatCatalogue(CanonicalCatalogue(updated)),
                      line.force, files, messages) &&
       ok;
  console.Print(messages.Lines());
  return ok;
}

}  // namespace

std::string CountText(const RunCount& count) {
  return std::string(texts::CountConverted) + text::IntToText(count.converted) +
         (count.upToDate == 0
              ? std::string()
              : std::string(texts::CountUpToDate) + text::IntToText(count.upToDate)) +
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
  else if (messages.UpToDate())
    ++count_.upToDate;
  else if (messages.Skipped())
    ++count_.skipped;
  else
    ++count_.converted;
  console_.Print(messages.Lines());
  return !messages.HasFailure() && !messages.Skipped() && !messages.UpToDate();
}

int RunBatch(const CommandLine& line, const RunPlan& plan, Console& console,
             platform::FileOperations& files) {
  const std::size_t total = plan.logs.size();
  const ArchiveRun* archive = plan.archive ? &*plan.archive : nullptr;
  // What the archive asks of each log: all of it, when there is none.
  std::vector<LogDecision> decisions(total);
  std::vector<PlannedLog> logs = plan.logs;
  if (archive != nullptr) {
    std::vector<ArchiveKey> keys;
    std::vector<std::vector<std::string>> outputs;
    std::vector<std::optional<platform::FileStamp>> stamps;
    for (const PlannedLog& log : plan.logs) {
      keys.push_back(log.key);
      stamps.push_back(log.job.stamp);
      outputs.emplace_back();
      for (const PlannedOutput& output : log.outputs) outputs.back().push_back(output.file.path);
    }
    decisions = DecideLogs(line, *archive, keys, outputs, stamps);
    // Only the outputs that are not as recorded are written again.
    for (std::size_t i = 0; i < total; ++i) {
      std::vector<PlannedOutput> chosen;
      for (const std::size_t j : decisions[i].write) chosen.push_back(plan.logs[i].outputs[j]);
      logs[i].outputs = std::move(chosen);
    }
    if (line.dryRun) return DryRun(line, archive, plan, decisions, console);
    if (!archive->distrust.empty()) {
      LogMessages distrust;
      distrust.AddFailure(archive->distrust);
      console.Print(distrust.Lines());
    }
  } else {
    for (std::size_t i = 0; i < total; ++i)
      for (std::size_t j = 0; j < plan.logs[i].outputs.size(); ++j) decisions[i].write.push_back(j);
    if (line.dryRun) return DryRun(line, nullptr, plan, decisions, console);
  }

  // What each log will hold in memory, about, as the scan found it.
  std::vector<std::uintmax_t> sizes;
  for (std::size_t i = 0; i < total; ++i)
    sizes.push_back(decisions[i].upToDate ? 0 : plan.logs[i].job.size);
  // What the index says of each log, filled by the thread that converts it.
  std::vector<exporting::IndexEntry> entries(archive != nullptr ? total : 0);
  std::vector<LogEnd> ends(total, LogEnd::Failed);
  RunReport report(console);

  LogScheduler(std::move(sizes), line.jobs, InFlightBudget)
      .Run(
          [&](std::size_t i) {
            if (decisions[i].upToDate) {
              LogMessages messages;
              messages.MarkUpToDate();
              messages.AddResult(text::ShownName(logs[i].job.path) + std::string(texts::UpToDate));
              return messages;
            }
            return ConvertLog(line, logs[i], archive != nullptr ? &entries[i] : nullptr, files);
          },
          [&](std::size_t started) {
            console.ShowProgress(started, total, plan.logs[started - 1].job.path);
          },
          [&](std::size_t i, LogMessages messages) {
            report.Add(messages);
            ends[i] = messages.UpToDate()     ? LogEnd::UpToDate
                      : messages.HasFailure() ? LogEnd::Failed
                      : messages.Skipped()    ? LogEnd::NoLog
                                              : LogEnd::Converted;
          });
  console.EndProgress();

  bool archiveFailed = false;
  if (archive != nullptr) {
    std::vector<LogResult> results(total);
    for (std::size_t i = 0; i < total; ++i) {
      LogResult& result = results[i];
      result.key = plan.logs[i].key;
      result.end = ends[i];
      result.stamp = decisions[i].stamp;
      for (const std::size_t j : decisions[i].write) {
        const Export which = line.exports[j];
        result.written.push_back(
            {KindOf(which), ShapeOf(line, which), plan.logs[i].outputs[j].file.path});
      }
      if (ends[i] == LogEnd::Converted) result.row = RowOf(entries[i]);
    }
    archiveFailed = !KeepArchive(line, *archive, results, plan, console, files);
  }
  if (total > 1) console.Print({{Stream::Out, CountText(report.Count())}});
  return report.Count().failed != 0 || archiveFailed ? 1 : 0;
}

}  // namespace tesvon::batch
