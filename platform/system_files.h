#pragma once
// The system's part of reading, writing and telling apart files, one
// implementation per system: system_files_posix.cpp and
// system_files_windows.cpp. Each function here is the calls of one step and
// nothing else; what is done when, what a temporary file is called, which
// leftovers go, what rights a finished file gets, what a failure leaves
// behind and when two paths name one file are decided once, in
// line_file_reader.cpp, line_file_writer.cpp, files_in_progress.cpp,
// temp_names.cpp, file_rights.cpp and file_identity.cpp. The writer reaches
// the steps of writing a file through FileOperations (file_operations.h),
// which a test may stand in for.
//
// Every function that can fail returns 0 or an errno value (ENOENT, EACCES,
// ENOSPC, ...), which the rest of the program words its messages from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_operations.h"

namespace tesvon::platform::os {

// An open file: a descriptor, or a HANDLE on Windows.
using File = SystemFile;
// A path as the system's calls take it (file_operations.h).
using PathChar = platform::PathChar;
using SystemPath = platform::SystemPath;

// The system form of a UTF-8 path; empty when the system cannot name it
// (malformed UTF-8 on Windows).
SystemPath ToSystemPath(std::string_view utf8);

// The characters after which a path's last name starts: "/", or on Windows
// also "\" and the ":" of a drive ("C:name").
extern const std::string_view FolderEnds;

// --- Reading ---------------------------------------------------------------

// Opens an existing regular file for reading and gives its size as the
// system knows it (0 for files under /proc, which have one all the same).
// Anything that may never end (a FIFO, a device, a socket, a pipe) is refused
// with NotRegularFile before it is opened, since opening some of them
// already waits or acts; a folder with EISDIR.
int OpenToRead(const std::string& path, File& file, std::uint64_t& size);
// Reads at most `room` bytes from the file's position into `into` and sets
// `got`, 0 at the end.
int ReadSome(File file, char* into, std::size_t room, std::size_t& got);
// The same from byte `offset` of the file, whatever its position; threads
// may read different places of one file at once.
int ReadSomeAt(File file, char* into, std::size_t room, std::uint64_t offset, std::size_t& got);
// Moves the file's position to byte `offset`.
int SeekTo(File file, std::uint64_t offset);

// --- Writing ---------------------------------------------------------------

// A folder that files are made in, put in place in and removed from by name.
// On POSIX a descriptor of it is held, so that a name can be made beside a
// file whose path fits the system's limit even where the name's own whole
// path would not; on Windows, whose long form of a path has room for 32,767
// characters, nothing is held (-1) and names are whole paths. `folder` is
// "" for the current folder, else ends in a folder end.
int OpenFolder(const std::string& folder, File& handle);
void CloseFolder(File handle);
// How the calls below name the file `name` (UTF-8) of `folder`: the name
// itself on POSIX, the whole path on Windows.
SystemPath NameIn(const std::string& folder, std::string_view name);

// Makes a new file `name` in `folder`, open for writing and readable by
// nothing else while it is written (its rights are given when it is done). EEXIST
// when the name is taken. On Windows the name can be removed while the file
// is open.
int CreateNew(File folder, const SystemPath& name, File& file);
// Writes all `size` bytes from byte `offset` on. Every write names its
// place, so that two writers can share one open file.
int WriteAt(File file, const char* bytes, std::size_t size, std::uint64_t offset);
// Whether the system writes many stretches of memory in one call; where it
// does not, WriteGatheredAt writes them one by one.
extern const bool Gathers;
// Writes the `count` stretches one after the other from byte `offset` on.
int WriteGatheredAt(File file, const std::string_view* stretches, std::size_t count,
                    std::uint64_t offset);
// Cuts the file to `size` bytes.
int CutTo(File file, std::uint64_t size);
int CloseFile(File file);
// Puts the closed file `from` of `folder` in the place of its `to`,
// replacing any file there in one step.
int PutInPlace(File folder, const SystemPath& from, const SystemPath& to);
// Removes the file `name` of `folder`, ignoring any failure. Safe in a
// signal handler.
void RemoveFile(File folder, const PathChar* name);

// --- Rights ------------------------------------------------------------------

// Whether a finished file is given the owner, group, mode and ACL of the
// file it replaces, or for a new file what its folder gives new files, by
// the steps below (POSIX); or keeps the rights its folder gave it when it
// was made (Windows, where the steps below give ENOTSUP and nothing).
extern const bool KeepsRights;

// The owner, group, mode and kind of the file `path` names, links followed.
int StatusOf(const std::string& path, FileStatus& status);
// The same of an open file.
int StatusOfOpen(File file, FileStatus& status);
// Gives the open file an owner and a group; UnchangedId leaves one as it
// is. EPERM or EINVAL when the process may not.
int GiveOwner(File file, std::uint32_t owner, std::uint32_t group);
int SetMode(File file, std::uint32_t mode);
// The access ACL of the file `path` names, and the default ACL of a folder,
// which files made in it take (none: no entry); ENOTSUP or ENOSYS where the
// file system has no ACLs.
int ReadAcl(const std::string& path, Acl& acl);
int ReadDefaultAcl(const std::string& folder, Acl& acl);
// The access ACL of an open file; none when it cannot be read.
Acl OwnAcl(File file);
int SetAcl(File file, const Acl& acl);
// The process's file-creation mask.
std::uint32_t Umask();

// --- Identity ----------------------------------------------------------------

// The identity of the file or folder `path` names, with no name: links
// followed, or with `followLast` false the link the last part names itself.
// Nothing when it cannot be looked at; `absent` then says whether that is
// because nothing may be there, so that its folder is worth asking.
std::optional<FileIdentity> ExistingIdentity(const std::string& path, bool followLast,
                                             bool& absent);
// A file name as the system tells names apart: as it is, or on Windows,
// which tells them apart without case, in capitals.
std::string NameKey(const std::string& name);

// --- Folders -----------------------------------------------------------------

// Whether `path` names an existing folder, asking no one for a disk.
bool IsFolder(const std::string& path);
// The user's home folder, UTF-8; empty when none is known.
std::string HomeFolder();

// --- Path forms --------------------------------------------------------------

// The full path of `path`, as the system resolves it: on POSIX the current
// folder put before a relative path and nothing else (links, "." and ".."
// kept, as the user went through them); on Windows what GetFullPathNameW
// makes of it. Empty when it cannot be made.
std::string FullPath(const std::string& path);
// Whether the system itself rewrites a path before it looks it up (Windows
// drops trailing dots and spaces and reads "/" as "\"), so that the program
// must take every path in that form to tell names and files apart.
extern const bool RewritesPaths;
// The name with its letters as the system compares them when it looks a
// name up: as it is on POSIX, where every byte counts; on Windows in upper
// case by the system's own table, as its file systems compare names.
std::string ComparedName(const std::string& name);

// The system's own words for `error` (an errno value, or on Windows a
// system error kept by WindowsError), in the user's language where the
// system has them, without a line end.
std::string ErrorText(int error);

// --- Processes and leftovers -----------------------------------------------

std::uint64_t ProcessId();
// Whether process `id` may still run on this machine: false only when it
// surely does not.
bool ProcessRuns(std::uint64_t id);

struct FolderFile {
  std::string name;         // UTF-8
  std::int64_t ageSeconds;  // since it was last written
};
// The regular files (no folder, no link) of `folder` ("" for the current
// one, else ending in a folder end) whose names start with `prefix`.
std::vector<FolderFile> FilesStartingWith(const std::string& folder, const std::string& prefix);

// --- The end of the process --------------------------------------------------

// Makes `sweep` run when the process is told to end (SIGINT, SIGTERM, SIGHUP,
// SIGPIPE and SIGXFSZ; on Windows Ctrl+C, Ctrl+Break and closing the
// console), on any thread, after which the process ends as it would have
// (on Windows with STATUS_CONTROL_C_EXIT, whatever the host would give). An
// ending ignored when this is called stays ignored. Returns false when the
// handler could not be set.
bool RunOnEnd(void (*sweep)());
// Runs `step` with the endings RunOnEnd answers held back on this thread, so
// that the sweep cannot run on it in the middle of the step.
void WithEndsHeld(void (*step)(void*), void* context);
// Gives other threads a turn while the sweep waits for them. Safe in a
// signal handler.
void YieldToOthers();

}  // namespace tesvon::platform::os
