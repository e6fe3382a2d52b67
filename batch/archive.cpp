#include "batch/archive.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "batch/batch_texts.h"
#include "platform/file_errors.h"
#include "platform/file_identity.h"
#include "platform/file_stamp.h"
#include "platform/file_start.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"
#include "platform/project_version.h"
#include "platform/utf8_paths.h"
#include "text/numbers.h"
#include "text/shown_name.h"

namespace tesvon::batch {
namespace {

// Beside the catalogue: held by the run that keeps the archive.
constexpr std::string_view LockName = ".tesvon-catalogue.lock";

// The path of `to` from the folder `from`, "/" between its parts; "" when
// none leads there (two drives) or `to` is `from` itself.
std::string RelativeFrom(const std::string& from, const std::string& to) {
  // Both as the system finds them: a ".." after a link to a folder leads
  // to the parent of the link's target.
  const std::filesystem::path relative = platform::PathFromUtf8(platform::WrittenPath(to))
                                             .lexically_relative(platform::PathFromUtf8(
                                                 platform::WrittenPath(from.empty() ? "." : from)));
  std::string text = relative.generic_u8string().empty()
                         ? std::string()
                         : platform::Utf8FromPath(relative.generic_u8string());
  if (text == ".") return {};
  return text;
}

// `relative` ("/" between its parts) below `folder`, joined part by part so
// that the system's own separator joins them.
std::string JoinParts(std::string folder, std::string_view relative) {
  for (;;) {
    const std::size_t slash = relative.find('/');
    folder = platform::JoinedPath(folder, relative.substr(0, slash));
    if (slash == std::string_view::npos) return folder;
    relative.remove_prefix(slash + 1);
  }
}

std::string JoinKey(const std::string& prefix, const std::string& name) {
  if (prefix.empty()) return name;
  if (name.empty()) return prefix;
  return prefix + "/" + name;
}

// Where the catalogue's folder `folder` is now: by its path from the
// catalogue, so that an archive moved or copied with its logs (or read
// from the other system) finds them; else where it was.
std::string FolderPath(const std::string& catalogueFolder, const CatalogueFolder& folder) {
  if (!folder.relative.empty()) {
    // Its ".." parts taken as the system takes them, links and all, so that
    // messages name the folder plainly.
    const std::string path = platform::WrittenPath(
        JoinParts(catalogueFolder.empty() ? "." : catalogueFolder, folder.relative));
    if (platform::IsFolder(path)) return path;
  }
  return folder.absolute;
}

// A place found for a path given: a catalogue folder and the path below it.
struct Found {
  std::size_t folder = 0;
  std::string below;
};

// The widest of `known` that `path` (absolute) lies in, itself included,
// and its path below it: when a wider FOLDER joined the archive, its logs
// are placed from there.
std::optional<Found> FolderAbove(const std::string& path,
                                 const std::vector<std::optional<platform::FileIdentity>>& known) {
  std::string at = path;
  std::string below;
  std::optional<Found> widest;
  for (;;) {
    if (const auto identity = platform::FileIdentityOf(at)) {
      for (std::size_t i = 0; i < known.size(); ++i)
        if (known[i] == identity) widest = Found{i + 1, below};
    }
    const std::string parent = platform::ParentPath(at);
    const std::string name = platform::LastName(at);
    if (parent.empty() || parent == at || name.empty()) return widest;
    below = JoinKey(name, below);
    at = parent;
  }
}

std::string DistrustText(const std::string& path, std::optional<CatalogueProblem> problem,
                         std::size_t line) {
  std::string text = std::string(texts::CatalogueDistrusted) + text::ShownName(path);
  const std::string at = "（" + text::IntToText(static_cast<std::int64_t>(line));
  switch (problem.value_or(CatalogueProblem::None)) {
    case CatalogueProblem::Truncated:
      text += texts::CatalogueTruncated;
      break;
    case CatalogueProblem::Corrupt:
      text += at + std::string(texts::CatalogueCorrupt);
      break;
    case CatalogueProblem::Newer:
      text += texts::CatalogueNewer;
      break;
    case CatalogueProblem::OutsideArchive:
      text += at + std::string(texts::CatalogueOutside);
      break;
    case CatalogueProblem::None:
      text += texts::CatalogueUnreadable;
      break;
  }
  return text + std::string(texts::DistrustEnd);
}

}  // namespace

std::optional<std::string> ArchiveFolderOf(const CommandLine& line) {
  if (!line.outputDir.empty()) return line.outputDir;
  if (!line.indexFile.empty()) return platform::ParentPath(line.indexFile);
  return std::nullopt;
}

std::set<std::string> RecordedOutputs(const CommandLine& line, const ArchiveRun& run) {
  std::set<std::string> outputs;
  // Under -o they are all in DIR, which no scan enters.
  if (!line.outputDir.empty()) return outputs;
  for (const CatalogueLog& log : run.catalogue.logs)
    for (const CatalogueOutput& output : log.outputs)
      outputs.insert(platform::NameKey(platform::AbsolutePath(
          exporting::OutputName(ArchiveBase(line, run, {log.folder, log.path}), output.kind))));
  return outputs;
}

std::map<std::string, platform::FileStamp> RecordedLogs(const ArchiveRun& run) {
  std::map<std::string, platform::FileStamp> logs;
  if (!run.trusted) return logs;
  for (const CatalogueLog& log : run.catalogue.logs) {
    const std::string path =
        log.folder == 0 ? log.path : JoinParts(run.folderPaths[log.folder - 1], log.path);
    logs.emplace(platform::NameKey(platform::AbsolutePath(path)), log.stamp);
  }
  return logs;
}

std::string ShapeOf(const CommandLine& line, Export which) {
  switch (which) {
    case Export::Ascending:
      return "asc " + line.widthText;
    case Export::Descending:
      return "desc " + line.widthText;
    case Export::ReverseText:
      break;
  }
  return {};
}

std::string ArchiveLockPath(const std::string& folder) {
  return platform::JoinedPath(folder, LockName);
}

void ReadArchive(const CommandLine& line, const std::string& folder, ArchiveRun& run) {
  run.folder = folder;
  run.cataloguePath = platform::JoinedPath(folder, CatalogueName);
  const auto identity = platform::FileIdentityOf(run.cataloguePath);
  const bool there = identity && identity->name.empty();
  std::optional<std::string> bytes = platform::ReadWholeFile(run.cataloguePath);
  if (bytes) {
    run.bytesRead = std::move(*bytes);
    CatalogueRead read = ParseCatalogue(run.bytesRead);
    if (read.problem == CatalogueProblem::None) {
      run.catalogue = std::move(read.catalogue);
      run.trusted = true;
    } else {
      run.distrust = DistrustText(run.cataloguePath, read.problem, read.line);
    }
  } else if (there) {
    run.distrust = DistrustText(run.cataloguePath, std::nullopt, 0);
  }
  // --force converts as if there were no catalogue; what it writes is a
  // catalogue of the logs it was given.
  if (line.force) {
    run.catalogue = {};
    run.trusted = false;
    run.distrust.clear();
  }
  for (const CatalogueFolder& known : run.catalogue.folders)
    run.folderPaths.push_back(FolderPath(folder, known));
}

std::vector<ArchiveKey> PlaceInArchive(const CommandLine& line, const std::vector<LogJob>& jobs,
                                       ArchiveRun& run) {
  std::vector<std::optional<platform::FileIdentity>> known;
  for (const std::string& path : run.folderPaths) known.push_back(platform::FileIdentityOf(path));

  // Each FOLDER given, once: its catalogue folder and the path below it.
  std::map<std::string, Found> folders;
  const auto placeFolder = [&](const std::string& given) -> const Found& {
    if (const auto at = folders.find(given); at != folders.end()) return at->second;
    const std::string absolute = platform::AbsolutePath(given);
    std::optional<Found> found = FolderAbove(absolute, known);
    if (!found) {
      const auto identity = platform::FileIdentityOf(given);
      // The folders of the archive below this one are places in it from now
      // on: their logs are placed from here, their outputs under -o move
      // with them.
      std::vector<std::size_t> within;
      std::vector<std::string> belows;
      for (std::size_t i = 0; i < known.size(); ++i) {
        if (const auto inner =
                FolderAbove(platform::AbsolutePath(run.folderPaths[i]), {identity})) {
          within.push_back(i);
          belows.push_back(inner->below);
        }
      }
      run.catalogue.folders.push_back({absolute, RelativeFrom(run.folder, absolute)});
      run.folderPaths.push_back(given);
      known.push_back(identity);
      std::size_t number = known.size();
      for (std::size_t k = within.size(); k-- > 0;) {
        const std::size_t old = within[k] + 1;
        for (CatalogueLog& log : run.catalogue.logs) {
          if (log.folder == old) {
            if (!line.outputDir.empty())
              for (const CatalogueOutput& output : log.outputs)
                run.moved.push_back(
                    {exporting::OutputName(JoinParts(line.outputDir, log.path), output.kind),
                     output.stamp});
            log.folder = number;
            log.path = JoinKey(belows[k], log.path);
          }
        }
        for (CatalogueLog& log : run.catalogue.logs)
          if (log.folder > old) --log.folder;
        run.catalogue.folders.erase(run.catalogue.folders.begin() + static_cast<long>(old - 1));
        run.folderPaths.erase(run.folderPaths.begin() + static_cast<long>(old - 1));
        known.erase(known.begin() + static_cast<long>(old - 1));
        --number;
      }
      // Places found for earlier FOLDERs of this run stay right: they were
      // found below none of the folders just joined.
      found = Found{number, {}};
    }
    return folders.emplace(given, *found).first->second;
  };

  // Every FOLDER joins first, so that each is placed from the widest
  // folder of the archive above it, whatever order they were given in.
  for (const std::string& given : line.logs)
    if (platform::IsFolder(given)) placeFolder(given);
  folders.clear();

  // A FOLDER's scan covers its part of the archive unless the FOLDER itself
  // could not be read: then nothing below it is known to be gone.
  for (const std::string& given : line.logs) {
    if (!platform::IsFolder(given)) continue;
    const Found& place = placeFolder(given);
    // An empty folder counts as one not read: it is most often the mount
    // point of a disc or a share that is not there, and what the archive
    // holds from it must not go (nor, with --prune, its pages).
    const bool unread =
        std::any_of(jobs.begin(), jobs.end(),
                    [&](const LogJob& job) {
                      return job.error != 0 && job.folder == given && job.relative.empty();
                    }) ||
        platform::ListFolder(given).entries.empty();
    if (unread)
      run.unread.push_back({given, {place.folder, place.below}});
    else
      run.scanned.push_back({place.folder, place.below});
  }

  std::vector<ArchiveKey> keys;
  for (const LogJob& job : jobs) {
    if (job.Found()) {
      const Found& place = placeFolder(job.folder);
      keys.push_back({place.folder, JoinKey(place.below, job.relative)});
      continue;
    }
    const std::string absolute = platform::AbsolutePath(job.path);
    const std::string parent = platform::ParentPath(absolute);
    if (const auto found = FolderAbove(parent, known))
      keys.push_back({found->folder, JoinKey(found->below, platform::LastName(absolute))});
    else
      keys.push_back({0, absolute});
  }
  return keys;
}

std::string ArchiveBase(const CommandLine& line, const ArchiveRun& run, const ArchiveKey& key) {
  if (!line.outputDir.empty())
    return key.folder == 0 ? platform::JoinedPath(line.outputDir, platform::LastName(key.path))
                           : JoinParts(line.outputDir, key.path);
  return key.folder == 0 ? key.path : JoinParts(run.folderPaths[key.folder - 1], key.path);
}

}  // namespace tesvon::batch

namespace tesvon::batch {
namespace {

bool Below(const std::string& path, const std::string& prefix) {
  return prefix.empty() || path == prefix ||
         (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
          path[prefix.size()] == '/');
}

// The log a record names, where the archive finds it now.
std::string LogPathOf(const ArchiveRun& run, std::size_t folder, const std::string& path) {
  return folder == 0 ? path : JoinParts(run.folderPaths[folder - 1], path);
}

std::string OutputPathOf(const CommandLine& line, const ArchiveRun& run, const ArchiveKey& key,
                         exporting::OutputKind kind) {
  return exporting::OutputName(ArchiveBase(line, run, key), kind);
}

// Removes the folders an output removed from DIR leaves empty, up to DIR.
void RemoveEmptyFolders(const std::string& outputDir, std::string folder) {
  if (outputDir.empty()) return;
  const std::string top = platform::NameKey(platform::AbsolutePath(outputDir));
  while (!folder.empty()) {
    const std::string absolute = platform::AbsolutePath(folder);
    if (platform::NameKey(absolute) == top || absolute.size() <= top.size()) return;
    std::error_code error;
    if (!std::filesystem::remove(platform::PathFromUtf8(folder), error) || error) return;
    folder = platform::ParentPath(folder);
  }
}

// --prune for one output the tool wrote: removed (with the folders under
// DIR this empties) while it is as it was written, else left and named;
// nothing when it is not there. A dry run only says so.
void Prune(const CommandLine& line, const std::string& path, const platform::FileStamp& written,
           bool dryRun, std::vector<ArchiveNote>& notes) {
  const auto stamp = platform::StampOf(path);
  if (!stamp) return;
  std::error_code error;
  if (*stamp == written && !dryRun) {
    std::filesystem::remove(platform::PathFromUtf8(path), error);
    if (!error) RemoveEmptyFolders(line.outputDir, platform::ParentPath(path));
  }
  notes.push_back({*stamp == written && !error ? ArchiveNote::Pruned : ArchiveNote::PruneLeft,
                   platform::AbsolutePath(path)});
}

// The order of the index and of the catalogue's records.
std::string SortKey(const Catalogue& catalogue, const CatalogueLog& log) {
  if (log.folder == 0) return platform::ParentPath(log.path) + '\0' + platform::LastName(log.path);
  return catalogue.folders[log.folder - 1].absolute + '\0' + log.path;
}

}  // namespace

std::vector<LogDecision> DecideLogs(const CommandLine& line, const ArchiveRun& run,
                                    const std::vector<ArchiveKey>& keys,
                                    const std::vector<std::vector<std::string>>& outputs,
                                    const std::vector<std::optional<platform::FileStamp>>& stamps) {
  std::map<ArchiveKey, const CatalogueLog*> byKey;
  for (const CatalogueLog& log : run.catalogue.logs) byKey[{log.folder, log.path}] = &log;
  std::vector<LogDecision> decisions(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    LogDecision& decision = decisions[i];
    decision.stamp = stamps[i];
    if (const auto at = byKey.find(keys[i]); at != byKey.end()) decision.record = at->second;
    const CatalogueLog* record = decision.record;
    const bool logSame = run.trusted && record != nullptr && decision.stamp &&
                         record->stamp == *decision.stamp &&
                         record->toolVersion == platform::ProjectVersion;
    for (std::size_t j = 0; j < outputs[i].size(); ++j) {
      bool same = false;
      if (logSame) {
        const exporting::OutputKind kind = KindOf(line.exports[j]);
        const std::string shape = ShapeOf(line, line.exports[j]);
        const auto stamp = platform::StampOf(outputs[i][j]);
        for (const CatalogueOutput& recorded : record->outputs)
          same = same || (recorded.kind == kind && recorded.shape == shape && stamp &&
                          recorded.stamp == *stamp);
      }
      if (!same) decision.write.push_back(j);
    }
    decision.upToDate = logSame && decision.write.empty();
  }
  return decisions;
}

Catalogue UpdatedCatalogue(const CommandLine& line, const ArchiveRun& run,
                           const std::vector<LogResult>& results, std::vector<ArchiveNote>& notes,
                           bool dryRun) {
  Catalogue updated = run.catalogue;
  std::map<ArchiveKey, CatalogueLog> logs;
  for (CatalogueLog& log : updated.logs) logs[{log.folder, log.path}] = std::move(log);
  updated.logs.clear();

  // A FOLDER that could not be read (a disc not in its drive) keeps what
  // the archive holds below it, and the run says so.
  for (const auto& unread : run.unread) {
    const ScannedPart& part = unread.second;
    const bool holds = std::any_of(logs.begin(), logs.end(), [&](const auto& entry) {
      return entry.first.folder == part.folder && Below(entry.first.path, part.prefix);
    });
    if (holds) notes.push_back({ArchiveNote::FolderKept, unread.first});
  }

  std::map<ArchiveKey, bool> seen;
  for (const LogResult& result : results) {
    seen[result.key] = true;
    const auto old = logs.find(result.key);
    switch (result.end) {
      case LogEnd::UpToDate:
      case LogEnd::Failed:
        break;
      case LogEnd::NoLog:
        if (old != logs.end()) {
          notes.push_back({ArchiveNote::Gone, platform::AbsolutePath(LogPathOf(
                                                  run, result.key.folder, result.key.path))});
          logs.erase(old);
        }
        break;
      case LogEnd::Converted: {
        CatalogueLog record;
        record.folder = result.key.folder;
        record.path = result.key.path;
        record.stamp = result.stamp.value_or(platform::FileStamp{});
        record.toolVersion = std::string(platform::ProjectVersion);
        record.row = result.row;
        for (const LogResult::Written& written : result.written)
          record.outputs.push_back(
              {written.kind, written.shape,
               platform::StampOf(written.path).value_or(platform::FileStamp{})});
        if (old != logs.end()) {
          // What this run did not ask for stays while its log is the one
          // it was made from; else it is stale, and leaves the index.
          const bool logSame = result.stamp && old->second.stamp == *result.stamp &&
                               old->second.toolVersion == platform::ProjectVersion;
          for (const CatalogueOutput& output : old->second.outputs) {
            const bool rewritten =
                std::any_of(result.written.begin(), result.written.end(),
                            [&](const LogResult::Written& w) { return w.kind == output.kind; });
            if (rewritten) continue;
            if (logSame)
              record.outputs.push_back(output);
            else
              notes.push_back({ArchiveNote::Stale, platform::AbsolutePath(OutputPathOf(
                                                       line, run, result.key, output.kind))});
          }
        }
        logs[result.key] = std::move(record);
        break;
      }
    }
  }

  // Logs below a FOLDER this run scanned whole that its scan no longer
  // found: gone, unless they lie below an entry that could not be read.
  for (auto at = logs.begin(); at != logs.end();) {
    const ArchiveKey& key = at->first;
    const bool covered =
        !seen.count(key) &&
        std::any_of(run.scanned.begin(), run.scanned.end(), [&](const ScannedPart& part) {
          return part.folder == key.folder && Below(key.path, part.prefix);
        });
    const bool hidden = std::any_of(results.begin(), results.end(), [&](const LogResult& r) {
      return r.end == LogEnd::Failed && r.key.folder == key.folder && Below(key.path, r.key.path);
    });
    if (!covered || hidden) {
      ++at;
      continue;
    }
    notes.push_back(
        {ArchiveNote::Gone, platform::AbsolutePath(LogPathOf(run, key.folder, key.path))});
    for (const CatalogueOutput& output : at->second.outputs) {
      if (!line.prune) break;
      Prune(line, OutputPathOf(line, run, key, output.kind), output.stamp, dryRun, notes);
    }
    at = logs.erase(at);
  }

  // Outputs left behind where a wider FOLDER moved its logs' outputs from.
  for (const ArchiveRun::MovedOutput& moved : run.moved) {
    if (!line.prune) break;
    Prune(line, moved.path, moved.stamp, dryRun, notes);
  }

  for (auto& [key, log] : logs) updated.logs.push_back(std::move(log));
  std::stable_sort(updated.logs.begin(), updated.logs.end(),
                   [&](const CatalogueLog& a, const CatalogueLog& b) {
                     return SortKey(updated, a) < SortKey(updated, b);
                   });
  return updated;
}

std::vector<exporting::IndexEntry> ArchiveRows(const CommandLine& line, const ArchiveRun& run,
                                               const Catalogue& catalogue,
                                               const std::string& indexPath) {
  const std::filesystem::path from =
      platform::PathFromUtf8(platform::WrittenPath(indexPath)).parent_path();
  const std::string indexFolder = platform::ParentPath(platform::WrittenPath(indexPath));
  // Each folder the outputs are written below, as the system finds it,
  // worked out once rather than for every output: the folder of a file
  // written in it.
  const auto writtenFolder = [](const std::string& folder) {
    return platform::ParentPath(platform::WrittenPath(platform::JoinedPath(folder, "x")));
  };
  const std::string outputDir = line.outputDir.empty() ? "" : writtenFolder(line.outputDir);
  std::vector<std::string> roots;
  if (line.outputDir.empty())
    for (const std::string& path : run.folderPaths) roots.push_back(writtenFolder(path));
  const auto outputPath = [&](const CatalogueLog& log, exporting::OutputKind kind) {
    std::string base;
    if (!outputDir.empty())
      base = log.folder == 0 ? platform::JoinedPath(outputDir, platform::LastName(log.path))
                             : JoinParts(outputDir, log.path);
    else
      base = log.folder == 0 ? platform::WrittenPath(log.path)
                             : JoinParts(roots[log.folder - 1], log.path);
    return exporting::OutputName(base, kind);
  };
  std::vector<exporting::IndexEntry> rows;
  std::map<std::string, std::string> folderShown;
  for (const CatalogueLog& log : catalogue.logs) {
    exporting::IndexEntry entry;
    // The folder as the page reaches it ("." for its own), so that the page
    // reads the same whichever folder the runs were started in.
    const std::string folder = log.folder == 0
                                   ? platform::ParentPath(log.path)
                                   : platform::AbsolutePath(run.folderPaths[log.folder - 1]);
    auto [shown, added] = folderShown.try_emplace(folder);
    if (added) {
      const std::string relative = RelativeFrom(indexFolder, folder);
      const bool same = platform::NameKey(platform::WrittenPath(folder)) ==
                        platform::NameKey(platform::WrittenPath(indexFolder));
      shown->second = text::ShownName(same ? "." : relative.empty() ? folder : relative);
    }
    entry.folder = shown->second;
    entry.name = text::ShownName(log.folder == 0 ? platform::LastName(log.path) : log.path);
    for (const CatalogueOutput& output : log.outputs) {
      std::string& link =
          output.kind == exporting::OutputKind::ReverseText ? entry.textLink : entry.pageLink;
      link = exporting::LinkFrom(from, platform::PathFromUtf8(outputPath(log, output.kind)));
    }
    entry.documents = log.row.documents;
    entry.lines = log.row.lines;
    entry.encoding = log.row.encoding;
    entry.firstDate = log.row.firstDate;
    entry.lastDate = log.row.lastDate;
    entry.firstTitle = log.row.firstTitle;
    rows.push_back(std::move(entry));
  }
  return rows;
}

std::optional<CatalogueIndex> IndexRecord(const CommandLine& line, const ArchiveRun& run) {
  const auto stamp = platform::StampOf(line.indexFile);
  const std::string path = RelativeFrom(run.folder.empty() ? "." : run.folder, line.indexFile);
  // An index no path leads to from the catalogue (on another drive) is
  // not recorded; a run that sees the whole archive writes it again.
  if (!stamp || path.empty()) return std::nullopt;
  return CatalogueIndex{path, *stamp};
}

bool MayWriteIndex(const CommandLine& line, const ArchiveRun& run, const Catalogue& updated) {
  if (line.force) return true;
  const auto identity = platform::FileIdentityOf(line.indexFile);
  if (!identity || !identity->name.empty()) return true;  // none there yet
  if (!run.trusted) return false;
  if (run.catalogue.index &&
      run.catalogue.index->path ==
          RelativeFrom(run.folder.empty() ? "." : run.folder, line.indexFile))
    return true;
  // A run that scanned every folder of the archive from its top knows it
  // all.
  for (const CatalogueLog& log : updated.logs) {
    const bool scanned = std::any_of(
        run.scanned.begin(), run.scanned.end(),
        [&](const ScannedPart& part) { return part.folder == log.folder && part.prefix.empty(); });
    if (!scanned) return false;
  }
  return true;
}

}  // namespace tesvon::batch

namespace tesvon::batch {

Catalogue CanonicalCatalogue(Catalogue catalogue) {
  std::vector<std::size_t> order(catalogue.folders.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return catalogue.folders[a].absolute < catalogue.folders[b].absolute;
  });
  std::vector<std::size_t> number(order.size());
  std::vector<CatalogueFolder> folders;
  for (std::size_t i = 0; i < order.size(); ++i) {
    number[order[i]] = i + 1;
    folders.push_back(std::move(catalogue.folders[order[i]]));
  }
  catalogue.folders = std::move(folders);
  for (CatalogueLog& log : catalogue.logs)
    if (log.folder != 0) log.folder = number[log.folder - 1];
  return catalogue;
}

}  // namespace tesvon::batch
