#pragma once
// What a run tries: every LOG named on the command line, and every log found
// below a FOLDER named there. Folders are walked before anything is loaded
// or written, so that the checks on outputs see the whole run and a usage
// error makes nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_stamp.h"
#include "platform/folder_listing.h"

namespace tesvon::batch {

// One file the run tries as a log, or an entry below a FOLDER that cannot be
// read (`error` set), which is a failure of the run.
struct LogJob {
  // The file as it is opened and named in messages: the LOG as given, or
  // the FOLDER as given joined with the file's path below it.
  std::string path;
  // The FOLDER it was found below, as given; empty for a LOG named on its
  // own.
  std::string folder;
  // Its path below that FOLDER with "/" between the parts on every system;
  // empty for a LOG named on its own.
  std::string relative;
  // Its size when it was scanned (0 when it could not be told).
  std::uintmax_t size = 0;
  // Its size and times when it was scanned, before anything read it: what
  // an archive compares with its record.
  std::optional<platform::FileStamp> stamp;
  // An errno value (or platform::Utf16File) for an entry that cannot be
  // read.
  int error = 0;

  bool Found() const { return !folder.empty(); }
};

// The bytes of a file's start that tell a binary file, as git and grep
// judge: a NUL among them.
inline constexpr std::size_t BinaryProbeBytes = 8000;

// True when `start`, the first bytes of a file, holds a NUL.
bool LooksBinary(std::string_view start);

// A folder's names by their platform::NameKey, so that names are compared
// as the system compares them.
using NamesByKey = std::map<std::string, std::string>;
NamesByKey KeyedNames(const std::vector<std::string>& names);

// Whether `name`, a file's name in a folder, is named like one of the
// tool's own outputs: another file of that folder's `names` plus ".htm" or
// ".R", compared as the system compares names; that other file's name when
// it is.
std::optional<std::string> OutputBaseOf(std::string_view name, const NamesByKey& names);
bool IsOutputOf(std::string_view name, const NamesByKey& names);

// What a scan asks of the file system, so that tests can walk trees of
// their own: the rules about logs live in the scan, the system's calls
// behind this.
class ScanFiles {
 public:
  virtual ~ScanFiles() = default;
  // The folder's entries, each with its kind (platform::ListFolder).
  virtual platform::FolderListing List(const std::string& folder) = 0;
  // Up to `size` bytes of the file from `offset`, fewer at its end;
  // nothing when it cannot be read.
  virtual std::optional<std::string> Read(const std::string& path, std::uint64_t offset,
                                          std::size_t size) = 0;
  virtual std::optional<platform::FileIdentity> Identity(const std::string& path) = 0;
  // The file's size and times; nothing when they cannot be told.
  virtual std::optional<platform::FileStamp> Stamp(const std::string& path) = 0;
  // Whether a path given on the command line is a folder, a link to one
  // followed.
  virtual bool IsFolder(const std::string& path) = 0;
};

// The file system itself.
ScanFiles& SystemFiles();

// A file the tool writes for the whole run (the index), known by its name
// in its folder and what it is.
struct OwnFile {
  std::string name;
  platform::FileIdentity identity;
};

// What a scan passes over because the tool writes it: the output folder,
// so that a run never takes its own outputs of an earlier run for logs, and
// the run's own files.
struct ScanSkips {
  std::optional<platform::FileIdentity> outputFolder;
  // The folder of the run's own archive catalogue; any other folder that
  // holds a catalogue is an archive of its own, passed over whole.
  std::optional<platform::FileIdentity> archiveFolder;
  std::vector<OwnFile> ownFiles;
  // The outputs the archive's catalogue records, by the platform::NameKey
  // of their absolute paths: the tool's own even when the log they were
  // made from is gone, so never taken for logs.
  std::set<std::string> recordedOutputs;
  // The logs the catalogue records, by the same key, with their stamps: a
  // file found as its record says is a log without a look at its start.
  std::map<std::string, platform::FileStamp> knownLogs;
};

// The jobs of `args` in their order: a file (or anything that is no folder,
// which fails when it is loaded) as it is; a folder replaced by the files
// below it at any depth, in the byte order of their paths below it. Below a
// folder are passed over: names starting with ".", editors' backups ("name~",
// "#name#"), NAME.htm and NAME.R beside a file NAME that holds a document,
// binary files, anything that is no regular file, links to folders and
// what `skips` names (an own file only while it holds no document: a log
// there stays a log, which the run's checks refuse to replace). An entry
// that cannot be looked at, and a UTF-16 or UTF-32 file that holds a
// document, are jobs with their `error` set, which fail with the reason.
std::vector<LogJob> ScanLogs(const std::vector<std::string>& args, const ScanSkips& skips,
                             ScanFiles& files = SystemFiles());

}  // namespace tesvon::batch
