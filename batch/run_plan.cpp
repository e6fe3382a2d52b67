#include "batch/run_plan.h"

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <utility>

#include "batch/batch_texts.h"
#include "batch/translations.h"
#include "platform/file_errors.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"
#include "platform/file_start.h"
#include "platform/folders.h"
#include "platform/utf8_paths.h"
#include "text/shown_name.h"
#include "ui/messages.h"

namespace tesvon::batch {
namespace {

namespace fs = std::filesystem;

// Where the outputs of `job` go, without their suffix: the log's path as
// tried, or under -o DIR the log's path below its FOLDER (its file name for
// a LOG named on its own) below DIR.
std::string OutputBase(const CommandLine& line, const LogJob& job) {
  if (line.outputDir.empty()) return job.path;
  std::string base = line.outputDir;
  if (!job.Found()) return platform::JoinedPath(base, platform::LastName(job.path));
  // Part by part, so that the system's own separator joins them.
  std::string_view rest = job.relative;
  for (;;) {
    const std::size_t slash = rest.find('/');
    base = platform::JoinedPath(base, rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return base;
}

// What -o makes of a job's path: the path below its FOLDER, or the name of
// a LOG named on its own.
std::string NameBelowDir(const LogJob& job) {
  return job.Found() ? job.relative : platform::LastName(job.path);
}

// The absolute form of `path` (relative ones below `current`, the current
// folder asked once) with "." and ".." worked out by name, its letters as
// the system compares them.
std::string Lexical(const std::string& path, const fs::path& current) {
  const fs::path given = platform::PathFromUtf8(path);
  return platform::NameKey(
      platform::Utf8FromPath((given.is_absolute() ? given : current / given).lexically_normal()));
}

std::string CheckOutputs(const CommandLine& line, const std::vector<PlannedLog>& logs) {
  if (!line.outputDir.empty()) {
    // One name below DIR, one pair of outputs: the second log would
    // overwrite the first one's files.
    std::map<std::string, const std::string*> byName;
    for (const PlannedLog& log : logs) {
      const LogJob& job = log.job;
      if (job.error != 0) continue;
      const std::string name = NameBelowDir(job);
      if (name.empty()) continue;  // a folder's path; its load fails on its own
      // Compared as the system compares names: on Windows "A.LOG" and
      // "a.log" are one file, whether DIR is there yet or not.
      const auto [at, added] = byName.emplace(platform::NameKey(name), &job.path);
      if (!added)
        return std::string(Tr(texts::SameName)) + text::ShownName(*at->second) +
               std::string(Tr(texts::And)) + text::ShownName(job.path);
    }
  }

  // Files are told apart by what they are, not by how they are spelled:
  // "a.log", "./a.log", a link and a hard link to it are one file. A name
  // that does not exist yet is told by its folder, however that is reached.
  std::map<platform::FileIdentity, const std::string*> logFiles;
  for (const PlannedLog& log : logs) {
    const LogJob& job = log.job;
    if (job.error != 0) continue;
    const auto identity = platform::FileIdentityOf(job.path);
    if (!identity) continue;  // cannot be looked at; its load fails on its own
    const auto [at, added] = logFiles.emplace(*identity, &job.path);
    if (!added)
      return std::string(Tr(texts::SameLog)) + text::ShownName(*at->second) +
             std::string(Tr(texts::And)) + text::ShownName(job.path);
  }
  // An output replaces the file its name holds, even a link: that file must
  // be no log, and no other output. An output in a folder still to be made
  // replaces nothing yet, and the names below DIR are told apart above.
  std::map<platform::FileIdentity, std::string> outputs;
  for (const PlannedLog& log : logs) {
    if (log.job.error != 0) continue;
    for (const PlannedOutput& planned : log.outputs) {
      const std::string& output = planned.file.path;
      const auto identity = platform::ReplacedFileIdentityOf(output);
      if (!identity) continue;  // its folder cannot be looked at; writing it fails on its own
      if (const auto hit = logFiles.find(*identity); hit != logFiles.end())
        return std::string(Tr(texts::OutputIsLog)) + text::ShownName(*hit->second);
      const auto [at, added] = outputs.emplace(*identity, output);
      if (!added)
        return std::string(Tr(texts::SameOutput)) + text::ShownName(at->second) +
               std::string(Tr(texts::And)) + text::ShownName(output);
    }
  }
  if (!line.indexFile.empty()) {
    // The index is one more output: by what it replaces, and by its name
    // for outputs in folders still to be made.
    std::error_code error;
    const fs::path current = fs::current_path(error);
    const std::string index = Lexical(line.indexFile, current);
    const auto identity = platform::ReplacedFileIdentityOf(line.indexFile);
    if (identity) {
      if (const auto hit = logFiles.find(*identity); hit != logFiles.end())
        return std::string(Tr(texts::IndexIsLog)) + text::ShownName(*hit->second);
      if (const auto hit = outputs.find(*identity); hit != outputs.end())
        return std::string(Tr(texts::IndexIsOutput)) + text::ShownName(hit->second);
    }
    for (const PlannedLog& log : logs) {
      if (log.job.error != 0) continue;
      if (Lexical(log.job.path, current) == index)
        return std::string(Tr(texts::IndexIsLog)) + text::ShownName(log.job.path);
      for (const PlannedOutput& planned : log.outputs) {
        const std::string& output = planned.file.path;
        if (Lexical(output, current) == index)
          return std::string(Tr(texts::IndexIsOutput)) + text::ShownName(output);
      }
    }
  }
  return {};
}

// Whether `path` is a folder or can be made one: no file stands in its way,
// neither the path itself, nor a link to nowhere there (which making it
// would fail on), nor the nearest part of it that is there. A part that
// cannot be looked at is left to making the folder, which says why.
bool CanBeFolder(fs::path path) {
  const auto absent = [](const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
  };
  while (!path.empty()) {
    std::error_code error;
    const fs::file_status entry = fs::symlink_status(path, error);
    if (fs::exists(entry)) {
      // A link is judged by where it leads.
      std::error_code targetError;
      const fs::file_status target = fs::status(path, targetError);
      if (fs::exists(target)) return fs::is_directory(target);
      return !absent(targetError);
    }
    if (error && !absent(error)) return true;
    const fs::path parent = path.parent_path();
    if (parent == path) return true;
    path = parent;
  }
  return true;
}

std::string ArchiveLockText(const std::string& folder, int error) {
  const std::string shown = text::ShownName(platform::AbsolutePath(folder.empty() ? "." : folder));
  if (error == platform::LockBusy) return std::string(texts::ArchiveBusy) + shown;
  return std::string(texts::ArchiveNotLocked) + shown + ": " + ui::DescribeError(error);
}

PlannedLog PlanLog(const CommandLine& line, LogJob job, const ArchiveRun* archive, ArchiveKey key) {
  PlannedLog log;
  // Under -o a log goes where the whole tree's run puts it, whichever part
  // of the tree this run was given.
  log.base = archive != nullptr && !line.outputDir.empty() ? ArchiveBase(line, *archive, key)
                                                           : OutputBase(line, job);
  log.key = std::move(key);
  // The name the user knows each output by: the absolute form of the base,
  // with the suffix after it.
  const std::string absoluteBase = platform::AbsolutePath(log.base);
  for (const Export which : line.exports) {
    const exporting::OutputKind kind = KindOf(which);
    log.outputs.push_back(
        {which, exporting::OutputFile{exporting::OutputName(log.base, kind),
                                      exporting::OutputName(absoluteBase, kind)}});
  }
  log.job = std::move(job);
  return log;
}

}  // namespace

namespace {

// Under -o, a log of the run must not take the outputs another log of the
// archive owns: two archives' FOLDERs with the same paths below them, or
// two discs named alike, would overwrite each other's pages.
std::string CheckArchiveOutputs(const CommandLine& line, const RunPlan& plan) {
  if (line.outputDir.empty()) return {};
  const ArchiveRun& archive = *plan.archive;
  std::map<std::string, const CatalogueLog*> owners;
  for (const CatalogueLog& log : archive.catalogue.logs)
    owners.emplace(platform::NameKey(ArchiveBase(line, archive, {log.folder, log.path})), &log);
  for (const PlannedLog& log : plan.logs) {
    const auto owner = owners.find(platform::NameKey(log.base));
    if (owner == owners.end()) continue;
    const CatalogueLog& other = *owner->second;
    if (ArchiveKey{other.folder, other.path} == log.key) continue;
    const std::string otherPath =
        other.folder == 0 ? other.path
                          : platform::JoinedPath(archive.folderPaths[other.folder - 1], other.path);
    return std::string(Tr(texts::SameOutput)) + text::ShownName(otherPath) +
           std::string(Tr(texts::And)) + text::ShownName(log.job.path);
  }
  return {};
}

// The plan from the catalogue as it is read now; `lock`, when given, is
// the archive's lock the plan holds.
RunPlan PlanOnce(const CommandLine& line, std::shared_ptr<platform::FileLock> lock) {
  RunPlan plan;
  ScanSkips skips;
  if (!line.outputDir.empty()) {
    // A folder that is not there yet is made when the first output needs it.
    const fs::path outputDir = platform::PathFromUtf8(line.outputDir);
    std::error_code error;
    const fs::file_status status = fs::status(outputDir, error);
    if (!CanBeFolder(outputDir)) {
      plan.error = std::string(Tr(texts::NotFolder)) + text::ShownName(line.outputDir);
      return plan;
    }
    if (fs::exists(status)) skips.outputFolder = platform::FileIdentityOf(line.outputDir);
  }
  if (const std::optional<std::string> archiveFolder = ArchiveFolderOf(line)) {
    plan.archive.emplace();
    plan.archive->lock = std::move(lock);
    ReadArchive(line, *archiveFolder, *plan.archive);
    skips.archiveFolder = platform::FileIdentityOf(archiveFolder->empty() ? "." : *archiveFolder);
    skips.recordedOutputs = RecordedOutputs(line, *plan.archive);
    skips.knownLogs = RecordedLogs(*plan.archive);
  }
  // The index of an earlier run inside a scanned folder is the tool's own,
  // not a log of the next run.
  if (!line.indexFile.empty()) {
    if (const auto identity = platform::FileIdentityOf(line.indexFile))
      skips.ownFiles.push_back({platform::LastName(line.indexFile), *identity});
  }
  std::vector<LogJob> jobs = ScanLogs(line.logs, skips);
  std::vector<ArchiveKey> keys;
  if (plan.archive) keys = PlaceInArchive(line, jobs, *plan.archive);
  for (std::size_t i = 0; i < jobs.size(); ++i)
    plan.logs.push_back(PlanLog(line, std::move(jobs[i]), plan.archive ? &*plan.archive : nullptr,
                                plan.archive ? std::move(keys[i]) : ArchiveKey{}));
  if (!line.indexFile.empty())
    plan.index = exporting::OutputFile{line.indexFile, platform::AbsolutePath(line.indexFile)};
  plan.error = CheckOutputs(line, plan.logs);
  if (plan.error.empty() && plan.archive) plan.error = CheckArchiveOutputs(line, plan);
  if (!plan.error.empty()) plan.logs.clear();
  return plan;
}

}  // namespace

RunPlan MakePlan(const CommandLine& line) {
  // Planned before the lock is taken, so that a usage error leaves no lock
  // file behind; a catalogue that another run changed meanwhile is planned
  // from again, under the lock.
  RunPlan plan = PlanOnce(line, nullptr);
  if (!plan.error.empty() || !plan.archive || line.dryRun) return plan;
  const std::string folder = plan.archive->folder;
  auto lock = std::make_shared<platform::FileLock>();
  const int error = platform::MakeFolders(folder);
  const int locked = error != 0 ? error : lock->TryLock(ArchiveLockPath(folder));
  if (locked == platform::LockBusy) {
    plan.stop = ArchiveLockText(folder, locked);
    plan.logs.clear();
    return plan;
  }
  // A folder where no lock file can be made takes no catalogue or index
  // either: the logs are converted all the same, and writing those two
  // fails with the reason.
  if (locked != 0) return plan;
  const std::string now = platform::ReadWholeFile(plan.archive->cataloguePath).value_or("");
  if (now == plan.archive->bytesRead) {
    plan.archive->lock = std::move(lock);
    return plan;
  }
  return PlanOnce(line, std::move(lock));
}

}  // namespace tesvon::batch
