#pragma once
// An archive kept, not remade: a run with -o DIR or --index FILE reads the
// catalogue its earlier runs left (catalogue.h), puts each log it is given
// where the whole tree's run puts it, converts only what changed since, and
// writes the index of the whole archive and the catalogue again only when
// something in them changed.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch/catalogue.h"
#include "batch/command_line.h"
#include "batch/log_scan.h"
#include "export/collection_index.h"
#include "platform/file_lock.h"

namespace tesvon::batch {

// A log's place in the archive: its FOLDER (counting the catalogue's
// folders from 1; 0 for a LOG below none of them) and its path below it
// ("/" between the parts), or a named LOG's absolute path.
struct ArchiveKey {
  std::size_t folder = 0;
  std::string path;
  auto operator<=>(const ArchiveKey&) const = default;
};

// A FOLDER given to the run, in archive terms: the records below `prefix`
// ("" for all) of folder `folder` are the logs its scan should find again.
struct ScannedPart {
  std::size_t folder = 0;
  std::string prefix;
};

// The archive a run keeps, as it stands before the run converts anything.
struct ArchiveRun {
  // The folder the catalogue is in: DIR, or without -o the index's folder.
  std::string folder;
  std::string cataloguePath;
  // The records of earlier runs (none when the catalogue was not taken),
  // their folders joined by the FOLDERs this run brings.
  Catalogue catalogue;
  // Where each of catalogue.folders is found now: its path from the
  // catalogue's folder when that leads to a folder, else its absolute path.
  std::vector<std::string> folderPaths;
  // The catalogue's bytes as read: it is written again only when they change.
  std::string bytesRead;
  // Whether a catalogue was read and taken; `distrust` says why one that
  // was there was not.
  bool trusted = false;
  std::string distrust;
  // The FOLDERs of this run whose scan could be trusted to have seen every
  // log below them.
  std::vector<ScannedPart> scanned;
  // The FOLDERs given that could not be read, as given, with their part of
  // the archive: nothing below them is gone.
  std::vector<std::pair<std::string, ScannedPart>> unread;
  // Outputs that a wider FOLDER joining the archive moved away from, with
  // their stamps when written: left where they are, as a gone log's are.
  struct MovedOutput {
    std::string path;
    platform::FileStamp stamp;
  };
  std::vector<MovedOutput> moved;
  // Held from before the catalogue is read until the run ends.
  std::shared_ptr<platform::FileLock> lock;
};

// Where the catalogue of the run's archive lives; nothing when the run keeps
// none (neither -o nor --index).
std::optional<std::string> ArchiveFolderOf(const CommandLine& line);

// The file whose lock the run that keeps the archive in `folder` holds.
std::string ArchiveLockPath(const std::string& folder);

// Reads the catalogue in `folder` into `run`: taken when it is read whole
// and holds to its format, else `run.distrust` says why not (nothing when
// there is none yet). --force takes none.
void ReadArchive(const CommandLine& line, const std::string& folder, ArchiveRun& run);

// Gives each job its place in the archive, adding to run.catalogue.folders
// the FOLDERs given that lie below none it knows, and noting in run.scanned
// which parts of the archive this run's scans cover.
std::vector<ArchiveKey> PlaceInArchive(const CommandLine& line, const std::vector<LogJob>& jobs,
                                       ArchiveRun& run);

// The path the outputs of the log at `key` go to without their suffix:
// under -o its path below DIR (a named LOG's file name), else the log's own
// path where the archive finds it.
std::string ArchiveBase(const CommandLine& line, const ArchiveRun& run, const ArchiveKey& key);

// The outputs the catalogue records beside their logs (without -o), by the
// platform::NameKey of their absolute paths, for the folder scan to pass
// over; under -o they are in DIR, which no scan enters.
std::set<std::string> RecordedOutputs(const CommandLine& line, const ArchiveRun& run);

// The logs a trusted catalogue records, by the platform::NameKey of their
// absolute paths where the archive finds them now, with their stamps.
std::map<std::string, platform::FileStamp> RecordedLogs(const ArchiveRun& run);

// What shaped an output's bytes besides the log and the tool.
std::string ShapeOf(const CommandLine& line, Export which);

// What a run does with one log of its plan.
struct LogDecision {
  // Its outputs are all there as recorded, the log unchanged: nothing is
  // read or written.
  bool upToDate = false;
  // The log's stamp before it is read, for its record.
  std::optional<platform::FileStamp> stamp;
  // The record of an earlier run, when there is one.
  const CatalogueLog* record = nullptr;
  // Which of the planned outputs are written (indexes into outputs), when
  // it is not up to date: all of them, but for a log that did not change
  // only those that are not as recorded.
  std::vector<std::size_t> write;
};

// Decides for each log of the plan (`outputs[i]` are the paths of log i's
// planned outputs, in the order of line.exports).
// `stamps[i]` is log i's as the scan found it.
std::vector<LogDecision> DecideLogs(const CommandLine& line, const ArchiveRun& run,
                                    const std::vector<ArchiveKey>& keys,
                                    const std::vector<std::vector<std::string>>& outputs,
                                    const std::vector<std::optional<platform::FileStamp>>& stamps);

// How a log of the run ended, for its record.
enum class LogEnd {
  UpToDate,   // left as it was
  Converted,  // read and its outputs written
  NoLog,      // read and found to be no log (a memo): not in the archive
  Failed,     // not read, or an output not written: its record stays
};

// What a log of the run leaves for the catalogue.
struct LogResult {
  ArchiveKey key;
  LogEnd end = LogEnd::Failed;
  std::optional<platform::FileStamp> stamp;
  // The outputs written: kind, shape and path.
  struct Written {
    exporting::OutputKind kind;
    std::string shape;
    std::string path;
  };
  std::vector<Written> written;
  CatalogueRow row;
};

// A change to the archive that the run reports, one line each.
struct ArchiveNote {
  enum Kind { Stale, Gone, Pruned, PruneLeft, FolderKept } kind;
  // The log's, the output's or the FOLDER's path, as the user knows it.
  std::string path;
};

// The catalogue after the run: the records of earlier runs, the run's
// results in place of theirs, gone logs taken out (and with --prune their
// unchanged outputs removed). Says what it did in `notes`, in order.
Catalogue UpdatedCatalogue(const CommandLine& line, const ArchiveRun& run,
                           const std::vector<LogResult>& results, std::vector<ArchiveNote>& notes,
                           bool dryRun);

// The same catalogue with its folders in the byte order of their absolute
// paths, as it is written: the same archive gives the same bytes whatever
// order its runs came in.
Catalogue CanonicalCatalogue(Catalogue catalogue);

// The index's rows: every log of `catalogue`, in the byte order of its
// folders' absolute paths, then of the paths below them.
std::vector<exporting::IndexEntry> ArchiveRows(const CommandLine& line, const ArchiveRun& run,
                                               const Catalogue& catalogue,
                                               const std::string& indexPath);

// Whether the run may write the index: it recorded the one there, or there
// is none, or --force, or a trusted catalogue's whole tree was scanned.
bool MayWriteIndex(const CommandLine& line, const ArchiveRun& run, const Catalogue& updated);

// The index's record, from its path and its stamp after it was written.
std::optional<CatalogueIndex> IndexRecord(const CommandLine& line, const ArchiveRun& run);

}  // namespace tesvon::batch
