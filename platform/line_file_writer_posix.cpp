#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "platform/file_faults.h"
#include "platform/line_file_writer.h"

namespace tesvon::platform {
namespace {

// write() moves at most about 2 GiB per call on Linux.
constexpr std::size_t kMaxWriteChunk = std::size_t{1} << 30;

// Temporary files are named ".<output name>.tesvon-<pid>-<random>" beside
// their output, so that a leftover says what it was for and who made it.
constexpr std::string_view kTempMark = ".tesvon-";
// A leftover of a process that was killed outright (SIGKILL, a crash, a
// power cut) is removed by a later export of the same output once it is
// this old and its process is gone. The age keeps files alone that a
// process of the same number on another machine sharing the folder may
// still be writing.
constexpr time_t kLeftoverAge = 24 * 60 * 60;

// ---------------------------------------------------------------------------
// The files in progress, for the signal handler.
//
// A fixed table, so that the handler reads nothing that another thread may
// free: each slot holds a path and its state, and moves Free -> Live when a
// writer has made its file, and back when the writer is done with it. The
// handler takes Live slots (Live -> Taken), so a path is removed once, and a
// writer that finds its slot taken leaves it alone: the process is ending.
// (Filling marks a slot chosen by a thread that is still making its file.)
//
// Making a file and entering it are one step for the handler: the thread
// that makes a file blocks the three signals meanwhile, and counts itself in
// `gEntering`; the handler, on any other thread, first raises `gEnding`, so
// that no new file is begun, then waits until `gEntering` is 0.
enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2, kTaken = 3 };
constexpr int kSlots = 256;
std::atomic<int> gSlotState[kSlots];
char gSlotPath[kSlots][PATH_MAX];
std::atomic<int> gEntering{0};
std::atomic<bool> gEnding{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// SIGPIPE (a reader that went away, `| head`) and SIGXFSZ (a file size limit
// reached) end a process as the others do, so they leave no file behind either.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

sigset_t CleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kCleanupSignals) sigaddset(&set, s);
  return set;
}

extern "C" void RemoveTempFilesAndEnd(int signal) {
  gEnding.store(true);
  while (gEntering.load() != 0) {
  }
  for (int i = 0; i < kSlots; ++i) {
    int live = kLive;
    if (gSlotState[i].compare_exchange_strong(live, kTaken)) ::unlink(gSlotPath[i]);
  }
  // End as the signal would have ended the process: the default action,
  // delivered as soon as this handler returns and unblocks it.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
}

// Creates `name` for writing, only for this process and entered in the
// table. Returns the descriptor and the slot (-1 when the table was full:
// the file is then written without the handler's protection), or -1 with
// errno set.
int CreateEntered(const std::string& name, int& slot) {
  const sigset_t signals = CleanupSignalSet();
  sigset_t saved;
  ::pthread_sigmask(SIG_BLOCK, &signals, &saved);
  gEntering.fetch_add(1);
  int fd = -1;
  int error = EINTR;
  slot = -1;
  if (!gEnding.load()) {
    for (int i = 0; i < kSlots && name.size() < PATH_MAX; ++i) {
      int free = kFree;
      if (gSlotState[i].load(std::memory_order_relaxed) == kFree &&
          gSlotState[i].compare_exchange_strong(free, kFilling)) {
        std::memcpy(gSlotPath[i], name.c_str(), name.size() + 1);
        slot = i;
        break;
      }
    }
    // Never readable by others while it is written, whatever the target's
    // rights are; close() gives it its final rights.
    if (const int injected = InjectedFileFault("create"); injected != 0) {
      errno = injected;
    } else {
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    error = errno;
    if (slot >= 0) gSlotState[slot].store(fd >= 0 ? kLive : kFree);
  }
  gEntering.fetch_sub(1);
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  if (fd < 0) {
    slot = -1;
    errno = error;
  }
  return fd;
}

void Leave(int& slot) {
  if (slot < 0) return;
  int live = kLive;
  gSlotState[slot].compare_exchange_strong(live, kFree);
  slot = -1;
}

// The last part of a path, and the folder part before it ("" or ending in /).
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The start every temporary file of `base` has: ".<base>.tesvon-", the name
// shortened (on a UTF-8 boundary) so that a whole temporary name stays
// within the system's 255 bytes.
std::string TempPrefix(std::string_view base) {
  constexpr std::size_t kRoom = 255 - 1 - kTempMark.size() - 30;
  if (base.size() > kRoom) {
    std::size_t cut = kRoom;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base = base.substr(0, cut);
  }
  std::string prefix = ".";
  prefix += base;
  prefix += kTempMark;
  return prefix;
}

// Removes the leftovers of earlier runs for an output: temporary files of
// its name whose process no longer runs, last written over a day ago.
void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const time_t now = ::time(nullptr);
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    long pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0 || pid == self) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || now - st.st_mtime < kLeftoverAge)
      continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// The process's file-creation mask. umask() can only be read by setting it,
// which would race with other threads creating files, so it is read from
// the system's record of the process where there is one.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr)
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  static std::mutex guard;
  const std::lock_guard<std::mutex> lock(guard);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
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

// Where the owner or the group of a replaced file cannot be kept, users
// move between the classes the rights are given to: the old group's members
// fall to "others" and the new group's members rise from it; the old owner
// falls to a group or to "others". So that no one gets access the old file
// did not give, the classes that gain members get no more than those
// members had: without the group, the owning group and others each get
// what both had (and the owning group no more than any named group); without
// the owner, no class but the owner's gets more than the old owner had.
struct Narrowing {
  bool ownerKept;
  bool groupKept;
};

mode_t NarrowedMode(mode_t mode, Narrowing n) {
  const mode_t owner = (mode >> 6) & 7;
  mode_t group = (mode >> 3) & 7;
  mode_t others = mode & 7;
  mode_t special = mode & 07000;
  if (!n.groupKept) {
    group = others = group & others;
    special &= ~S_ISGID;
  }
  if (!n.ownerKept) {
    group &= owner;
    others &= owner;
    special &= ~S_ISUID;
  }
  return special | owner << 6 | group << 3 | others;
}

// The same for an access ACL; its mask stays as it was.
void NarrowAcl(acl_t acl, Narrowing n) {
  if (n.ownerKept && n.groupKept) return;
  unsigned owner = 7, group = 7, others = 7, namedGroups = 7;
  acl_entry_t entry = nullptr;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    ::acl_get_tag_type(entry, &tag);
    if (tag == ACL_USER_OBJ) owner = EntryRights(entry);
    if (tag == ACL_GROUP_OBJ) group = EntryRights(entry);
    if (tag == ACL_OTHER) others = EntryRights(entry);
    if (tag == ACL_GROUP) namedGroups &= EntryRights(entry);
  }
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    ::acl_get_tag_type(entry, &tag);
    if (tag == ACL_USER_OBJ || tag == ACL_MASK) continue;
    unsigned rights = EntryRights(entry);
    if (!n.groupKept && tag == ACL_GROUP_OBJ) rights &= others & namedGroups;
    if (!n.groupKept && tag == ACL_OTHER) rights &= group;
    if (!n.ownerKept) rights &= owner;
    SetEntryRights(entry, rights);
  }
}

// A refusal by the system to give a file away, as opposed to a failure.
bool Refused(int error) { return error == EPERM || error == EINVAL; }

int GiveOwner(int fd, uid_t owner, gid_t group) {
  if (const int injected = InjectedFileFault("chown"); injected != 0) return injected;
  return ::fchown(fd, owner, group) == 0 ? 0 : errno;
}

// Gives the finished file `fd` what the file it replaces has: its owner and
// group, its rights and its access ACL, as far as this process may, and
// narrowed where the owner or group cannot be kept (see Narrowing). A new
// file gets 0666 less the umask. Returns 0 or an errno value.
int GiveRights(int fd, const std::string& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
    if (const int injected = InjectedFileFault("chmod"); injected != 0) return injected;
    return ::fchmod(fd, 0666 & ~CurrentUmask()) == 0 ? 0 : errno;
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  Narrowing n{now.st_uid == old.st_uid, now.st_gid == old.st_gid};
  if (!n.ownerKept || !n.groupKept) {
    // Owner and group at once, as root may; else the group alone, which an
    // owner may give to any group it is in.
    int error = GiveOwner(fd, old.st_uid, old.st_gid);
    if (error == 0) {
      n = {true, true};
    } else if (Refused(error) && !n.groupKept) {
      error = GiveOwner(fd, static_cast<uid_t>(-1), old.st_gid);
      if (error == 0) n.groupKept = true;
    }
    if (error != 0 && !Refused(error)) return error;
  }

  // The old file's ACL, or none where the file system has no ACLs.
  const acl_t acl = ::acl_get_file(target.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr && errno != ENOTSUP && errno != ENOSYS) return errno;
  const bool extended = acl != nullptr && ::acl_equiv_mode(acl, nullptr) == 1;
  int error = InjectedFileFault("chmod");
  if (error == 0 && ::fchmod(fd, NarrowedMode(old.st_mode & 07777, n)) != 0) error = errno;
  if (error == 0 && acl != nullptr) {
    // The old file's ACL; where it has none but the mode, that too, in place
    // of any the folder gave the new file, whose users the old file did
    // not name.
    const acl_t mine = extended ? nullptr : ::acl_get_fd(fd);
    const bool replace = extended || (mine != nullptr && ::acl_equiv_mode(mine, nullptr) == 1);
    if (mine != nullptr) ::acl_free(mine);
    if (replace) {
      NarrowAcl(acl, n);
      error = InjectedFileFault("acl");
      if (error == 0 && ::acl_set_fd(fd, acl) != 0) error = errno;
    }
  }
  if (acl != nullptr) ::acl_free(acl);
  return error;
}

}  // namespace

bool InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveTempFilesAndEnd;
  action.sa_mask = CleanupSignalSet();
  bool ok = true;
  for (int s : kCleanupSignals) {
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

LineFileWriter::LineFileWriter() = default;

LineFileWriter::~LineFileWriter() { discard(); }

bool LineFileWriter::create(const std::string& path) {
  discard();
  error_ = 0;
  path_ = path;
  const std::string_view base = BaseName(path);
  const std::string folder = path.substr(0, path.size() - base.size());
  const std::string prefix = TempPrefix(base);
  RemoveLeftovers(folder, prefix);

  thread_local std::mt19937_64 random{std::random_device{}()};
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%ld-%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(random()));
    tempPath_ = folder + prefix + suffix;
    fd = CreateEntered(tempPath_, slot_);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) {
    error_ = errno;
    tempPath_.clear();
    return false;
  }
  file_ = fd;
  Begin();
  return true;
}

int LineFileWriter::WriteAll(std::intptr_t file, const char* bytes, std::size_t size,
                             std::uint64_t offset) {
  if (const int injected = InjectedFileFault("write"); injected != 0) return injected;
  while (size > 0) {
    const ssize_t n = ::pwrite(static_cast<int>(file), bytes, std::min(size, kMaxWriteChunk),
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

const bool LineFileWriter::kGathers = true;

int LineFileWriter::WriteGathered(std::intptr_t file, const Stretch* stretches, std::size_t count,
                                  std::uint64_t offset) {
  if (const int injected = InjectedFileFault("write"); injected != 0) return injected;
  static_assert(kMaxStretches <= IOV_MAX);
  iovec vectors[kMaxStretches];
  std::size_t done = 0;  // bytes of stretches[0] written already
  while (count > 0) {
    const std::size_t n = std::min(count, kMaxStretches);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t skip = i == 0 ? done : 0;
      vectors[i].iov_base = const_cast<char*>(stretches[i].bytes + skip);
      vectors[i].iov_len = stretches[i].size - skip;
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
    while (count > 0 && left >= stretches[0].size - done) {
      left -= stretches[0].size - done;
      done = 0;
      ++stretches;
      --count;
    }
    done += left;
    if (wrote == 0 && count > 0) return EIO;
  }
  return 0;
}

int LineFileWriter::CutTo(std::intptr_t file, std::uint64_t size) {
  if (const int injected = InjectedFileFault("cut"); injected != 0) return injected;
  return ::ftruncate(static_cast<int>(file), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

bool LineFileWriter::close() {
  if (file_ == kNoFile || !ownsFile_) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  flush();
  const int fd = static_cast<int>(file_);
  // A part that was not taken over may have left bytes past the end.
  if (error_ == 0) error_ = CutTo(file_, written_);
  if (error_ == 0) error_ = GiveRights(fd, path_);
  const int injected = InjectedFileFault("close");
  if (::close(fd) != 0 && error_ == 0) error_ = errno;
  if (injected != 0 && error_ == 0) error_ = injected;
  file_ = kNoFile;
  capacity_ = 0;
  if (error_ == 0) error_ = InjectedFileFault("rename");
  if (error_ == 0 && ::rename(tempPath_.c_str(), path_.c_str()) != 0) error_ = errno;
  if (error_ != 0) ::unlink(tempPath_.c_str());
  // Left only now: a signal before the rename must still find the file.
  Leave(slot_);
  tempPath_.clear();
  return error_ == 0;
}

void LineFileWriter::discard() {
  if (DropPart()) return;
  if (file_ != kNoFile) ::close(static_cast<int>(file_));
  file_ = kNoFile;
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
  Leave(slot_);
  DropUnwritten();
}

}  // namespace tesvon::platform
