#include "batch/log_scan.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <utility>

#include "export/output_file.h"
#include "log/document_probe.h"
#include "platform/file_errors.h"
#include "platform/utf8_paths.h"
#include "text/wide_text.h"

namespace tesvon::batch {
namespace {

namespace fs = std::filesystem;

// How much of a file with a NUL at its start is read to look for a
// document as UTF-16 or UTF-32 text: with a byte order mark, enough for any
// log's preamble; without one, where a guess would mostly read pictures and
// archives, less.
constexpr std::size_t WideProbeBytes = 1 << 20;
constexpr std::size_t UnmarkedWideProbeBytes = 64 << 10;

enum class FileStart { Text, Binary, WideLog };

// Reads up to `limit` bytes of the file; an unreadable file gives none.
std::string ReadStart(const fs::path& path, std::size_t limit) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::string start(limit, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(file.gcount()));
  return start;
}

// What the file's start says it is. A file that cannot be read is taken as
// text: its load says why it cannot be read.
FileStart JudgeStart(const fs::path& path) {
  std::string start = ReadStart(path, BinaryProbeBytes);
  if (!LooksBinary(start)) return FileStart::Text;
  // A log saved again as UTF-16 (Notepad's "Unicode") is still a log: it is
  // named with the reason it cannot be read, not passed over as a picture.
  const std::optional<text::WideForm> marked = text::WideFormOfMark(start);
  start = ReadStart(path, marked ? WideProbeBytes : UnmarkedWideProbeBytes);
  const auto holdsDocumentAs = [&](text::WideForm form) {
    return log::HoldsDocument(text::Utf8FromWide(start, form));
  };
  if (marked) return holdsDocumentAs(*marked) ? FileStart::WideLog : FileStart::Binary;
  for (const text::WideForm form : {text::WideForm::Utf16Le, text::WideForm::Utf16Be,
                                    text::WideForm::Utf32Le, text::WideForm::Utf32Be})
    if (holdsDocumentAs(form)) return FileStart::WideLog;
  return FileStart::Binary;
}

// Whether the file holds a document, read until its first one. A binary
// file holds none; a file that cannot be read is taken to hold one, so that
// what lies beside it stays passed over as its outputs, as before.
bool FileHoldsDocument(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return true;
  log::DocumentProbe probe;
  std::string chunk(1 << 16, '\0');
  bool first = true;
  while (file) {
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::string_view got(chunk.data(), static_cast<std::size_t>(file.gcount()));
    if (first && LooksBinary(got)) return false;
    first = false;
    if (probe.Feed(got)) return true;
  }
  return probe.Finish();
}

// Names passed over below a folder as no user's log: hidden files and
// folders, and the backups and autosaves editors leave beside a file
// ("name~", "#name#").
bool PassedOverName(std::string_view name) {
  return name.empty() || name.front() == '.' || name.back() == '~' ||
         (name.size() >= 2 && name.front() == '#' && name.back() == '#');
}

class FolderScan {
 public:
  FolderScan(const std::string& folder, const ScanSkips& skips) : folder_(folder), skips_(skips) {}

  // The jobs below the folder, in the byte order of their relative paths.
  std::vector<LogJob> Run() {
    std::vector<std::pair<fs::path, std::string>> pending{{platform::PathFromUtf8(folder_), ""}};
    while (!pending.empty()) {
      auto [dir, prefix] = std::move(pending.back());
      pending.pop_back();
      Visit(dir, prefix, pending);
    }
    std::sort(jobs_.begin(), jobs_.end(),
              [](const LogJob& a, const LogJob& b) { return a.relative < b.relative; });
    return std::move(jobs_);
  }

 private:
  LogJob Job(const fs::path& path, std::string relative) const {
    LogJob job;
    job.path = platform::Utf8FromPath(path);
    job.folder = folder_;
    job.relative = std::move(relative);
    return job;
  }

  void Fail(const fs::path& dir, const std::string& prefix, const std::error_code& error) {
    // The folder's own path below FOLDER, without the "/" that ends a prefix.
    FailEntry(dir, prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1),
              platform::ErrnoOf(error));
  }

  // An entry that cannot be looked at may be a log: the run names it and
  // why, rather than passing over what it cannot see.
  void FailEntry(const fs::path& path, std::string relative, int error) {
    LogJob job = Job(path, std::move(relative));
    job.error = error;
    jobs_.push_back(std::move(job));
  }

  bool IsOwnFile(const fs::path& path, const std::string& name) const {
    for (const OwnFile& own : skips_.ownFiles) {
      if (platform::NameKey(own.name) != platform::NameKey(name)) continue;
      if (platform::FileIdentityOf(platform::Utf8FromPath(path)) == own.identity) return true;
    }
    return false;
  }

  // Whether the file `base` of this folder holds a document, asked once
  // for its ".htm" and its ".R".
  bool BaseHoldsDocument(const fs::path& dir, const std::string& base) {
    auto [at, added] = baseHoldsDocument_.try_emplace(base, false);
    if (added) at->second = FileHoldsDocument(dir / platform::PathFromUtf8(base));
    return at->second;
  }

  void Visit(const fs::path& dir, const std::string& prefix,
             std::vector<std::pair<fs::path, std::string>>& pending) {
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error) return Fail(dir, prefix, error);

    std::vector<std::string> names;  // the regular files, by name
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) break;
      const fs::directory_entry& entry = *it;
      const std::string name = platform::Utf8FromPath(entry.path().filename());
      if (PassedOverName(name)) continue;
      std::error_code statusError;
      const fs::file_status own = entry.symlink_status(statusError);
      if (statusError) {
        FailEntry(entry.path(), prefix + name, platform::ErrnoOf(statusError));
        continue;
      }
      if (fs::is_directory(own)) {
        if (skips_.outputFolder &&
            platform::FileIdentityOf(platform::Utf8FromPath(entry.path())) == skips_.outputFolder)
          continue;
        pending.emplace_back(entry.path(), prefix + name + "/");
        continue;
      }
      // A link is followed to a file, never into a folder, so that no walk
      // can loop; a link that leads nowhere is no file, while one whose
      // target cannot be looked at may lead to a log.
      const fs::file_status target = fs::is_symlink(own) ? entry.status(statusError) : own;
      if (statusError) {
        const int reason = platform::ErrnoOf(statusError);
        if (reason != ENOENT && reason != ENOTDIR) FailEntry(entry.path(), prefix + name, reason);
        continue;
      }
      if (fs::is_regular_file(target)) names.push_back(name);
    }
    if (error) return Fail(dir, prefix, error);

    std::sort(names.begin(), names.end());
    const NamesByKey keyed = KeyedNames(names);
    for (const std::string& name : names) {
      const fs::path path = dir / platform::PathFromUtf8(name);
      // The index of an earlier run is passed over; a log the index would
      // replace is not, so that the run refuses to replace it.
      if (IsOwnFile(path, name) && !FileHoldsDocument(path)) continue;
      // NAME.htm and NAME.R beside a log NAME are its outputs; beside a
      // picture or a memo they may well be logs of their own.
      if (const auto base = OutputBaseOf(name, keyed); base && BaseHoldsDocument(dir, *base))
        continue;
      const FileStart start = JudgeStart(path);
      if (start == FileStart::Binary) continue;
      LogJob job = Job(path, prefix + name);
      if (start == FileStart::WideLog) job.error = platform::Utf16File;
      std::error_code sizeError;
      const std::uintmax_t size = fs::file_size(path, sizeError);
      if (!sizeError) job.size = size;
      jobs_.push_back(std::move(job));
    }
  }

  const std::string& folder_;
  const ScanSkips& skips_;
  std::vector<LogJob> jobs_;
  std::map<std::string, bool> baseHoldsDocument_;
};

}  // namespace

bool LooksBinary(std::string_view start) {
  return start.substr(0, BinaryProbeBytes).find('\0') != std::string_view::npos;
}

NamesByKey KeyedNames(const std::vector<std::string>& names) {
  NamesByKey keyed;
  for (const std::string& name : names) keyed.emplace(platform::NameKey(name), name);
  return keyed;
}

std::optional<std::string> OutputBaseOf(std::string_view name, const NamesByKey& names) {
  const std::string key = platform::NameKey(name);
  for (const exporting::OutputKind kind : exporting::OutputKinds) {
    const std::string suffix = platform::NameKey(exporting::OutputSuffix(kind));
    if (key.size() <= suffix.size() || !key.ends_with(suffix)) continue;
    if (const auto base = names.find(key.substr(0, key.size() - suffix.size()));
        base != names.end())
      return base->second;
  }
  return std::nullopt;
}

bool IsOutputOf(std::string_view name, const NamesByKey& names) {
  return OutputBaseOf(name, names).has_value();
}

std::vector<LogJob> ScanLogs(const std::vector<std::string>& args, const ScanSkips& skips) {
  std::vector<LogJob> jobs;
  for (const std::string& arg : args) {
    std::error_code error;
    const fs::path path = platform::PathFromUtf8(arg);
    if (fs::is_directory(fs::status(path, error))) {
      std::vector<LogJob> found = FolderScan(arg, skips).Run();
      jobs.insert(jobs.end(), std::make_move_iterator(found.begin()),
                  std::make_move_iterator(found.end()));
      continue;
    }
    LogJob job;
    job.path = arg;
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error) job.size = size;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace tesvon::batch
