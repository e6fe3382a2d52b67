#include "batch/log_scan.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <system_error>
#include <utility>

#include "batch/catalogue.h"
#include "export/output_file.h"
#include "log/document_probe.h"
#include "platform/file_errors.h"
#include "platform/file_stamp.h"
#include "platform/file_start.h"
#include "platform/folders.h"
#include "platform/utf8_paths.h"
#include "text/wide_text.h"

namespace tesvon::batch {
namespace {

// How much of a file with a NUL at its start is read to look for a
// document as UTF-16 or UTF-32 text: with a byte order mark, enough for any
// log's preamble; without one, where a guess would mostly read pictures and
// archives, less.
constexpr std::size_t WideProbeBytes = 1 << 20;
constexpr std::size_t UnmarkedWideProbeBytes = 64 << 10;
// How much of a file is read at a time while looking for its first
// document.
constexpr std::size_t ProbeStretch = 1 << 16;

enum class FileStart { Text, Binary, WideLog };

// The search key "検索キー：" as text of `form` holds it: a file whose bytes
// lack it holds no document in that form, which settles a picture or an
// archive without decoding it.
std::string WideSearchKey(text::WideForm form) {
  const bool bigEndian = form == text::WideForm::Utf16Be || form == text::WideForm::Utf32Be;
  const std::size_t size =
      form == text::WideForm::Utf16Le || form == text::WideForm::Utf16Be ? 2 : 4;
  std::string key;
  for (const char32_t c : {U'\u691C', U'\u7D22', U'\u30AD', U'\u30FC', U'\uFF1A'}) {
    for (std::size_t i = 0; i < size; ++i) {
      const std::size_t shift = 8 * (bigEndian ? size - 1 - i : i);
      key += static_cast<char>((c >> shift) & 0xFF);
    }
  }
  return key;
}

// Names passed over below a folder as no user's log: hidden files and
// folders, and the backups and autosaves editors leave beside a file
// ("name~", "#name#").
bool PassedOverName(std::string_view name) {
  return name.empty() || name.front() == '.' || name.back() == '~' ||
         (name.size() >= 2 && name.front() == '#' && name.back() == '#');
}

std::string Join(const std::string& folder, const std::string& name) {
  return platform::JoinedPath(folder, name);
}

class FolderScan {
 public:
  FolderScan(const std::string& folder, const ScanSkips& skips, ScanFiles& files)
      : folder_(folder), skips_(skips), files_(files) {}

  // The jobs below the folder, in the byte order of their relative paths.
  std::vector<LogJob> Run() {
    std::vector<std::pair<std::string, std::string>> pending{{folder_, ""}};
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
  LogJob Job(const std::string& path, std::string relative) const {
    LogJob job;
    job.path = path;
    job.folder = folder_;
    job.relative = std::move(relative);
    return job;
  }

  // An entry that cannot be looked at may be a log: the run names it and
  // why, rather than passing over what it cannot see.
  void Fail(const std::string& path, std::string relative, int error) {
    LogJob job = Job(path, std::move(relative));
    job.error = error;
    jobs_.push_back(std::move(job));
  }

  bool IsOwnFile(const std::string& path, const std::string& name) {
    for (const OwnFile& own : skips_.ownFiles) {
      if (platform::NameKey(own.name) != platform::NameKey(name)) continue;
      // A log there stays a log, which the run's checks refuse to replace.
      if (files_.Identity(path) == own.identity && !FileHoldsDocument(path)) return true;
    }
    return false;
  }

  bool IsKnownLog(const std::string& path, const std::optional<platform::FileStamp>& stamp) const {
    if (skips_.knownLogs.empty() || !stamp) return false;
    const auto known = skips_.knownLogs.find(platform::NameKey(platform::AbsolutePath(path)));
    return known != skips_.knownLogs.end() && known->second == *stamp;
  }

  // Whether the catalogue records the file as an output: only names an
  // output can have are looked up.
  bool IsRecordedOutput(const std::string& path, std::string_view name) const {
    if (skips_.recordedOutputs.empty()) return false;
    const bool outputName = std::any_of(
        std::begin(exporting::OutputKinds), std::end(exporting::OutputKinds),
        [&](exporting::OutputKind kind) { return name.ends_with(exporting::OutputSuffix(kind)); });
    return outputName &&
           skips_.recordedOutputs.count(platform::NameKey(platform::AbsolutePath(path))) != 0;
  }

  // What the file's start says it is. A file that cannot be read is taken
  // as text: its load says why it cannot be read.
  FileStart JudgeStart(const std::string& path) {
    std::string start = files_.Read(path, 0, BinaryProbeBytes).value_or("");
    if (!LooksBinary(start)) return FileStart::Text;
    // A log saved again as UTF-16 (Notepad's "Unicode") is still a log: it
    // is named with the reason it cannot be read, not passed over as a
    // picture.
    const std::optional<text::WideForm> marked = text::WideFormOfMark(start);
    start = files_.Read(path, 0, marked ? WideProbeBytes : UnmarkedWideProbeBytes).value_or("");
    const auto holdsDocumentAs = [&](text::WideForm form) {
      return start.find(WideSearchKey(form)) != std::string::npos &&
             log::HoldsDocument(text::Utf8FromWide(start, form));
    };
    if (marked) return holdsDocumentAs(*marked) ? FileStart::WideLog : FileStart::Binary;
    for (const text::WideForm form : {text::WideForm::Utf16Le, text::WideForm::Utf16Be,
                                      text::WideForm::Utf32Le, text::WideForm::Utf32Be})
      if (holdsDocumentAs(form)) return FileStart::WideLog;
    return FileStart::Binary;
  }

  // Whether the file holds a document, read until its first one. A binary
  // file holds none; a file that cannot be read is taken to hold one, so
  // that what lies beside it stays passed over as its outputs, as before.
  bool FileHoldsDocument(const std::string& path) {
    log::DocumentProbe probe;
    for (std::uint64_t at = 0;; at += ProbeStretch) {
      const std::optional<std::string> stretch = files_.Read(path, at, ProbeStretch);
      if (!stretch) return at == 0 || probe.Finish();
      if (at == 0 && LooksBinary(*stretch)) return false;
      if (probe.Feed(*stretch)) return true;
      if (stretch->size() < ProbeStretch) return probe.Finish();
    }
  }

  // Whether the file `base` of this folder holds a document, asked once
  // for its ".htm" and its ".R".
  bool BaseHoldsDocument(const std::string& dir, const std::string& base) {
    auto [at, added] = baseHoldsDocument_.try_emplace(Join(dir, base), false);
    if (added) at->second = FileHoldsDocument(at->first);
    return at->second;
  }

  void Visit(const std::string& dir, const std::string& prefix,
             std::vector<std::pair<std::string, std::string>>& pending) {
    const platform::FolderListing listing = files_.List(dir);
    // A folder that cannot be read to its end is a failure of its own; what
    // was listed before it failed is tried all the same.
    if (listing.error != 0)
      Fail(dir, prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1), listing.error);

    // Another archive's pages and records are no logs of this one.
    for (const platform::FolderEntry& entry : listing.entries) {
      if (entry.name == CatalogueName && entry.error == 0 &&
          entry.kind == platform::EntryKind::File && files_.Identity(dir) != skips_.archiveFolder)
        return;
    }

    std::vector<std::string> names;  // the files, by name
    for (const platform::FolderEntry& entry : listing.entries) {
      if (PassedOverName(entry.name)) continue;
      const std::string path = Join(dir, entry.name);
      if (entry.error != 0) {
        Fail(path, prefix + entry.name, entry.error);
        continue;
      }
      switch (entry.kind) {
        case platform::EntryKind::Folder:
          if (skips_.outputFolder && files_.Identity(path) == skips_.outputFolder) break;
          pending.emplace_back(path, prefix + entry.name + "/");
          break;
        // A link is followed to a file, never into a folder, so that no
        // walk can loop.
        case platform::EntryKind::File:
        case platform::EntryKind::LinkToFile:
          names.push_back(entry.name);
          break;
        case platform::EntryKind::LinkToFolder:
        case platform::EntryKind::Other:
          break;
      }
    }

    std::sort(names.begin(), names.end());
    const NamesByKey keyed = KeyedNames(names);
    for (const std::string& name : names) {
      const std::string path = Join(dir, name);
      if (IsOwnFile(path, name) || IsRecordedOutput(path, name)) continue;
      // NAME.htm and NAME.R beside a log NAME are its outputs; beside a
      // picture or a memo they may well be logs of their own.
      if (const auto base = OutputBaseOf(name, keyed); base && BaseHoldsDocument(dir, *base))
        continue;
      std::optional<platform::FileStamp> stamp = files_.Stamp(path);
      // A log the archive recorded as it still is was judged by its start
      // then: it is not read again.
      const FileStart start = IsKnownLog(path, stamp) ? FileStart::Text : JudgeStart(path);
      if (start == FileStart::Binary) continue;
      LogJob job = Job(path, prefix + name);
      if (start == FileStart::WideLog) job.error = platform::Utf16File;
      job.stamp = std::move(stamp);
      job.size = job.stamp ? job.stamp->size : 0;
      jobs_.push_back(std::move(job));
    }
  }

  const std::string& folder_;
  const ScanSkips& skips_;
  ScanFiles& files_;
  std::vector<LogJob> jobs_;
  std::map<std::string, bool> baseHoldsDocument_;
};

// The file system itself.
class SystemScanFiles : public ScanFiles {
 public:
  platform::FolderListing List(const std::string& folder) override {
    return platform::ListFolder(folder);
  }
  std::optional<std::string> Read(const std::string& path, std::uint64_t offset,
                                  std::size_t size) override {
    return platform::ReadFileBytes(path, offset, size);
  }
  std::optional<platform::FileIdentity> Identity(const std::string& path) override {
    return platform::FileIdentityOf(path);
  }
  std::optional<platform::FileStamp> Stamp(const std::string& path) override {
    return platform::StampOf(path);
  }
  bool IsFolder(const std::string& path) override { return platform::IsFolder(path); }
};

}  // namespace

ScanFiles& SystemFiles() {
  static SystemScanFiles files;
  return files;
}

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

std::vector<LogJob> ScanLogs(const std::vector<std::string>& args, const ScanSkips& skips,
                             ScanFiles& files) {
  std::vector<LogJob> jobs;
  for (const std::string& arg : args) {
    if (files.IsFolder(arg)) {
      std::vector<LogJob> found = FolderScan(arg, skips, files).Run();
      jobs.insert(jobs.end(), std::make_move_iterator(found.begin()),
                  std::make_move_iterator(found.end()));
      continue;
    }
    LogJob job;
    job.path = arg;
    job.stamp = files.Stamp(arg);
    job.size = job.stamp ? job.stamp->size : 0;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace tesvon::batch
