#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/file_errors.h"
#include "platform/system_files.h"
#include "platform/utf8_paths.h"

namespace tesvon::platform::os {
namespace {

// write() moves at most about 2 GiB per call on Linux.
constexpr std::size_t MaxWriteChunk = std::size_t{1} << 30;
// The most stretches one pwritev() is given: the smallest IOV_MAX POSIX
// allows is 16; Linux and the BSDs allow 1024.
constexpr std::size_t MaxVectors = 1024;
static_assert(MaxVectors <= IOV_MAX);

// SIGPIPE (a reader that went away, `| head`) and SIGXFSZ (a file size limit
// reached) end a process as the others do, so they leave no file behind
// either.
constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

sigset_t EndSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : EndSignals) sigaddset(&set, s);
  return set;
}

void (*gSweep)() = nullptr;

extern "C" void SweepAndEnd(int signal) {
  gSweep();
  // End as the signal would have ended the process: the default action,
  // delivered as soon as this handler returns and unblocks it.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
}

// The rights r, w and x of an ACL entry, as 4, 2 and 1.
unsigned EntryRights(acl_entry_t entry) {
  acl_permset_t set = nullptr;
  if (::acl_get_permset(entry, &set) != 0) return 0;
  return (::acl_get_perm(set, ACL_READ) == 1 ? 4u : 0u) |
         (::acl_get_perm(set, ACL_WRITE) == 1 ? 2u : 0u) |
         (::acl_get_perm(set, ACL_EXECUTE) == 1 ? 1u : 0u);
}

void SetEntryRights(acl_entry_t entry, unsigned rights) {
  acl_permset_t set = nullptr;
  if (::acl_get_permset(entry, &set) != 0) return;
  ::acl_clear_perms(set);
  if (rights & 4) ::acl_add_perm(set, ACL_READ);
  if (rights & 2) ::acl_add_perm(set, ACL_WRITE);
  if (rights & 1) ::acl_add_perm(set, ACL_EXECUTE);
  ::acl_set_permset(entry, set);
}

constexpr struct {
  acl_tag_t system;
  AclEntry::Tag tag;
} AclTags[] = {
    {ACL_USER_OBJ, AclEntry::Tag::Owner},
    {ACL_USER, AclEntry::Tag::User},
    {ACL_GROUP_OBJ, AclEntry::Tag::OwningGroup},
    {ACL_GROUP, AclEntry::Tag::Group},
    {ACL_MASK, AclEntry::Tag::Mask},
    {ACL_OTHER, AclEntry::Tag::Others},
};

// The entries of `acl`, which is freed.
Acl Described(acl_t acl) {
  Acl entries;
  acl_entry_t entry = nullptr;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t system = ACL_UNDEFINED_TAG;
    ::acl_get_tag_type(entry, &system);
    for (const auto& t : AclTags) {
      if (t.system != system) continue;
      AclEntry e{t.tag, 0, EntryRights(entry)};
      if (system == ACL_USER || system == ACL_GROUP) {
        // uid_t and gid_t alike.
        if (void* id = ::acl_get_qualifier(entry)) {
          e.id = *static_cast<const id_t*>(id);
          ::acl_free(id);
        }
      }
      entries.push_back(e);
    }
  }
  ::acl_free(acl);
  return entries;
}

// The ACL of `entries`, for acl_set_fd(); null, with errno set, when it
// cannot be made.
acl_t Built(const Acl& entries) {
  acl_t acl = ::acl_init(static_cast<int>(entries.size()));
  if (acl == nullptr) return nullptr;
  for (const AclEntry& e : entries) {
    acl_entry_t entry = nullptr;
    acl_tag_t system = ACL_UNDEFINED_TAG;
    for (const auto& t : AclTags)
      if (t.tag == e.tag) system = t.system;
    const id_t id = e.id;
    if (::acl_create_entry(&acl, &entry) != 0 || ::acl_set_tag_type(entry, system) != 0 ||
        ((system == ACL_USER || system == ACL_GROUP) && ::acl_set_qualifier(entry, &id) != 0)) {
      const int error = errno;
      ::acl_free(acl);
      errno = error;
      return nullptr;
    }
    SetEntryRights(entry, e.rights);
  }
  return acl;
}

}  // namespace

SystemPath ToSystemPath(std::string_view utf8) { return SystemPath(utf8); }

const std::string_view FolderEnds = "/";

int OpenToRead(const std::string& path, File& file, std::uint64_t& size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  // The name may have been given to something else in between.
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
  if (error != 0) {
    ::close(fd);
    return error;
  }
  file = fd;
  size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int ReadSome(File file, char* into, std::size_t room, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(file), into, room);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int ReadSomeAt(File file, char* into, std::size_t room, std::uint64_t offset, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::pread(static_cast<int>(file), into, room, static_cast<off_t>(offset));
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int SeekTo(File file, std::uint64_t offset) {
  return ::lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int OpenFolder(const std::string& folder, File& handle) {
  // Only a handle for the calls below: a folder that may be written in but
  // not listed is opened all the same.
#ifdef O_PATH
  constexpr int HandleOnly = O_PATH;
#else
  constexpr int HandleOnly = O_RDONLY;
#endif
  const int fd =
      ::open(folder.empty() ? "." : folder.c_str(), HandleOnly | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  handle = fd;
  return 0;
}

void CloseFolder(File handle) { ::close(static_cast<int>(handle)); }

SystemPath NameIn(const std::string& /*folder*/, std::string_view name) { return SystemPath(name); }

int CreateNew(File folder, const SystemPath& name, File& file) {
  const int fd = ::openat(static_cast<int>(folder), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  file = fd;
  return 0;
}

int WriteAt(File file, const char* bytes, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(static_cast<int>(file), bytes, std::min(size, MaxWriteChunk),
                               static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

const bool Gathers = true;

int WriteGatheredAt(File file, const std::string_view* stretches, std::size_t count,
                    std::uint64_t offset) {
  iovec vectors[MaxVectors];
  std::size_t done = 0;  // bytes of stretches[0] written already
  while (count > 0) {
    const std::size_t n = std::min(count, MaxVectors);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t skip = i == 0 ? done : 0;
      vectors[i].iov_base = const_cast<char*>(stretches[i].data() + skip);
      vectors[i].iov_len = stretches[i].size() - skip;
    }
    const ssize_t wrote =
        ::pwritev(static_cast<int>(file), vectors, static_cast<int>(n), static_cast<off_t>(offset));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    offset += static_cast<std::uint64_t>(wrote);
    // A short write leaves off inside some stretch: go on from there.
    auto left = static_cast<std::size_t>(wrote);
    while (count > 0 && left >= stretches[0].size() - done) {
      left -= stretches[0].size() - done;
      done = 0;
      ++stretches;
      --count;
    }
    done += left;
    if (wrote == 0 && count > 0) return EIO;
  }
  return 0;
}

int CutTo(File file, std::uint64_t size) {
  return ::ftruncate(static_cast<int>(file), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int CloseFile(File file) { return ::close(static_cast<int>(file)) == 0 ? 0 : errno; }

int PutInPlace(File folder, const SystemPath& from, const SystemPath& to) {
  const int fd = static_cast<int>(folder);
  return ::renameat(fd, from.c_str(), fd, to.c_str()) == 0 ? 0 : errno;
}

void RemoveFile(File folder, const PathChar* name) {
  ::unlinkat(static_cast<int>(folder), name, 0);
}

const bool KeepsRights = true;

namespace {

FileStatus StatusFrom(const struct stat& st) {
  return {S_ISREG(st.st_mode), st.st_uid, st.st_gid,
          static_cast<std::uint32_t>(st.st_mode & 07777)};
}

// The ACL `acl` as entries; errno where it could not be read.
int Read(acl_t acl, Acl& entries) {
  if (acl == nullptr) return errno;
  entries = Described(acl);
  return 0;
}

}  // namespace

int StatusOf(const std::string& path, FileStatus& status) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  status = StatusFrom(st);
  return 0;
}

int StatusOfOpen(File file, FileStatus& status) {
  struct stat st {};
  if (::fstat(static_cast<int>(file), &st) != 0) return errno;
  status = StatusFrom(st);
  return 0;
}

int GiveOwner(File file, std::uint32_t owner, std::uint32_t group) {
  return ::fchown(static_cast<int>(file), static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0
             ? 0
             : errno;
}

int SetMode(File file, std::uint32_t mode) {
  return ::fchmod(static_cast<int>(file), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int ReadAcl(const std::string& path, Acl& acl) {
  return Read(::acl_get_file(path.c_str(), ACL_TYPE_ACCESS), acl);
}

int ReadDefaultAcl(const std::string& folder, Acl& acl) {
  return Read(::acl_get_file(folder.c_str(), ACL_TYPE_DEFAULT), acl);
}

Acl OwnAcl(File file) {
  Acl entries;
  Read(::acl_get_fd(static_cast<int>(file)), entries);
  return entries;
}

int SetAcl(File file, const Acl& entries) {
  const acl_t acl = Built(entries);
  if (acl == nullptr) return errno;
  const int error = ::acl_set_fd(static_cast<int>(file), acl) == 0 ? 0 : errno;
  ::acl_free(acl);
  return error;
}

// The process's file-creation mask. umask() can only be read by setting it,
// which would race with other threads creating files, so it is read from
// the system's record of the process where there is one.
std::uint32_t Umask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr)
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return mask;
  }
  static std::mutex guard;
  const std::lock_guard<std::mutex> lock(guard);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

std::optional<FileIdentity> ExistingIdentity(const std::string& path, bool followLast,
                                             bool& absent) {
  struct stat st {};
  // Whatever keeps the file from being looked at, its folder may still be.
  absent = (followLast ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0;
  if (absent) return std::nullopt;
  return FileIdentity{
      static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), {}};
}

std::string NameKey(const std::string& name) { return name; }

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

std::string FullPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(path), error);
  return error ? std::string() : Utf8FromPath(absolute);
}

// Every byte of a path counts as given.
const bool RewritesPaths = false;

std::string ComparedName(const std::string& name) { return name; }

std::string ErrorText(int error) { return std::strerror(error); }

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(::getpid()); }

bool ProcessRuns(std::uint64_t id) {
  // Numbers a pid_t cannot hold name no process.
  if (id > static_cast<std::uint64_t>(INT_MAX)) return false;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

std::vector<FolderFile> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<FolderFile> files;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return files;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    files.push_back({std::string(name), static_cast<std::int64_t>(now - st.st_mtime)});
  }
  ::closedir(dir);
  return files;
}

bool RunOnEnd(void (*sweep)()) {
  gSweep = sweep;
  struct sigaction action {};
  action.sa_handler = SweepAndEnd;
  action.sa_mask = EndSignalSet();
  bool ok = true;
  for (int s : EndSignals) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) != 0) {
      ok = false;
      continue;
    }
    // A signal ignored at start (nohup, a background job) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    if (::sigaction(s, &action, nullptr) != 0) ok = false;
  }
  return ok;
}

void WithEndsHeld(void (*step)(void*), void* context) {
  const sigset_t signals = EndSignalSet();
  sigset_t saved;
  ::pthread_sigmask(SIG_BLOCK, &signals, &saved);
  step(context);
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// The wait is for a thread that is making a file, which takes a moment; a
// signal handler had better call nothing more.
void YieldToOthers() {}

}  // namespace tesvon::platform::os
