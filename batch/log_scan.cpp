#include "batch/log_scan.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "export/output_file.h"
#include "platform/file_errors.h"
#include "platform/utf8_paths.h"

namespace tesvon::batch {
namespace {

namespace fs = std::filesystem;

// Whether the file starts like a binary one; a file that cannot be read is
// not judged here, its load says why it cannot be read.
bool StartsBinary(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string start(BinaryProbeBytes, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(file.gcount()));
  return LooksBinary(start);
}

class FolderScan {
 public:
  FolderScan(const std::string& folder, const std::optional<platform::FileIdentity>& skip)
      : folder_(folder), skip_(skip) {}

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
    LogJob job = Job(dir, prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1));
    job.error = platform::ErrnoOf(error);
    jobs_.push_back(std::move(job));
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
      if (name.empty() || name[0] == '.') continue;
      std::error_code statusError;
      const fs::file_status own = entry.symlink_status(statusError);
      if (statusError) continue;
      if (fs::is_directory(own)) {
        if (skip_ && platform::FileIdentityOf(platform::Utf8FromPath(entry.path())) == skip_)
          continue;
        pending.emplace_back(entry.path(), prefix + name + "/");
        continue;
      }
      // A link is followed to a file, never into a folder, so that no walk
      // can loop; a link that leads nowhere is no file.
      const fs::file_status target = fs::is_symlink(own) ? entry.status(statusError) : own;
      if (!statusError && fs::is_regular_file(target)) names.push_back(name);
    }
    if (error) return Fail(dir, prefix, error);

    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (IsOutputOf(name, names)) continue;
      const fs::path path = dir / platform::PathFromUtf8(name);
      if (StartsBinary(path)) continue;
      LogJob job = Job(path, prefix + name);
      std::error_code sizeError;
      const std::uintmax_t size = fs::file_size(path, sizeError);
      if (!sizeError) job.size = size;
      jobs_.push_back(std::move(job));
    }
  }

  const std::string& folder_;
  const std::optional<platform::FileIdentity>& skip_;
  std::vector<LogJob> jobs_;
};

}  // namespace

bool LooksBinary(std::string_view start) {
  return start.substr(0, BinaryProbeBytes).find('\0') != std::string_view::npos;
}

bool IsOutputOf(std::string_view name, const std::vector<std::string>& sortedNames) {
  for (const exporting::OutputKind kind :
       {exporting::OutputKind::Page, exporting::OutputKind::ReverseText}) {
    const std::string_view suffix = exporting::OutputSuffix(kind);
    if (name.size() > suffix.size() && name.ends_with(suffix) &&
        std::binary_search(sortedNames.begin(), sortedNames.end(),
                           name.substr(0, name.size() - suffix.size())))
      return true;
  }
  return false;
}

std::vector<LogJob> ScanLogs(const std::vector<std::string>& args,
                             const std::optional<platform::FileIdentity>& skipFolder) {
  std::vector<LogJob> jobs;
  for (const std::string& arg : args) {
    std::error_code error;
    const fs::path path = platform::PathFromUtf8(arg);
    if (fs::is_directory(fs::status(path, error))) {
      std::vector<LogJob> found = FolderScan(arg, skipFolder).Run();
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
