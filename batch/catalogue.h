#pragma once
// The catalogue of an archive: what a run with -o DIR or --index FILE
// converted, kept in DIR (or beside FILE) so that the next run converts only
// what changed and writes the index of the whole archive, not of the run.
//
// A small UTF-8 text file, one record per line, each line ended by LF
// alone, its fields split by one tab each (spaces here only for reading):
//   tesvon-catalogue  VERSION                      the first line
//   folder  ABSOLUTE  RELATIVE                     a FOLDER the archive was made from
//   log  FOLDER#  PATH  SIZE  MODIFIED  CHANGED  TOOL-VERSION
//        DOCUMENTS  LINES  ENCODING  FIRST-DATE  LAST-DATE  FIRST-TITLE
//   output  KIND  SHAPE  SIZE  MODIFIED  CHANGED   an output of the log above
//   index  PATH  SIZE  MODIFIED  CHANGED           the index the last run wrote
//   end  LOGS                                      the last line
// FOLDER# counts the folder lines from 1, 0 for a LOG named on its own;
// PATH is then the log's path below that folder, with "/" between its parts
// on every system, or the LOG's absolute path. RELATIVE is the folder's
// path from the catalogue's folder, "/" between its parts ("" when none
// leads there, as between two drives). KIND is "page" or "text" (the
// reverse text). LOGS is the number of log lines. A folder line comes
// before the logs that name it, and there is at most one index line.
// Numbers are plain decimal (no "+", no space, nothing around them):
// sizes, counts and FOLDER# are never negative; times are nanoseconds
// since 1970 and may be.
// A field escapes "\" as "\\", a tab as "\t", CR as "\r", LF as "\n", any
// other control character (U+0000 to U+001F, U+007F) and any byte that is
// not part of well-formed UTF-8 as "\xHH", with upper-case hex digits; so
// any bytes at all come back as they were, and the file itself is UTF-8
// with no control character but its tabs and line feeds.
// The end line makes a catalogue cut short (a full disk, a copy broken
// off) known as such; a catalogue is in any case written whole beside its
// place and then put there, as every output is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/output_file.h"
#include "platform/file_stamp.h"

namespace tesvon::batch {

// The catalogue's name in its folder. A name starting with "." is passed
// over by every folder scan, and a folder holding one is an archive.
inline constexpr std::string_view CatalogueName = ".tesvon-catalogue";
// The version of the format this build writes; it reads this one and older.
inline constexpr int CatalogueVersion = 1;

struct CatalogueFolder {
  std::string absolute;
  std::string relative;
  bool operator==(const CatalogueFolder&) const = default;
};

// One output the tool wrote for a log, as it was when written.
struct CatalogueOutput {
  exporting::OutputKind kind = exporting::OutputKind::Page;
  // What shaped its bytes besides the log and the tool: for a page its
  // order and width ("asc 50", "desc 80"), "" for the reverse text.
  std::string shape;
  platform::FileStamp stamp;
  bool operator==(const CatalogueOutput&) const = default;
};

// What the index row of a log shows, as its conversion found it.
struct CatalogueRow {
  std::int64_t documents = 0;
  std::int64_t lines = 0;
  std::string encoding;
  std::string firstDate;
  std::string lastDate;
  std::string firstTitle;
  bool operator==(const CatalogueRow&) const = default;
};

struct CatalogueLog {
  // Counts CatalogueFolders from 1; 0 for a LOG named on its own.
  std::size_t folder = 0;
  std::string path;
  // The log as it was when it was converted.
  platform::FileStamp stamp;
  std::string toolVersion;
  std::vector<CatalogueOutput> outputs;
  CatalogueRow row;
  bool operator==(const CatalogueLog&) const = default;
};

struct CatalogueIndex {
  // Its path from the catalogue's folder, "/" between the parts.
  std::string path;
  platform::FileStamp stamp;
  bool operator==(const CatalogueIndex&) const = default;
};

struct Catalogue {
  std::vector<CatalogueFolder> folders;
  std::vector<CatalogueLog> logs;
  std::optional<CatalogueIndex> index;
  bool operator==(const Catalogue&) const = default;
};

// The catalogue's bytes, as ParseCatalogue reads them back. It writes what
// it is given: a catalogue whose paths or folder numbers break the rules
// below is written all the same, and refused when read.
std::string FormatCatalogue(const Catalogue& catalogue);

// Why a catalogue's bytes were not taken.
enum class CatalogueProblem {
  None,
  Truncated,       // no end line (the bytes stop before it, even within a line),
                   // or another number of logs than it says
  Corrupt,         // a line that is no record, or a field that is no value
  Newer,           // written by a newer version of the format
  OutsideArchive,  // a path that would lead outside the archive or its FOLDERs
};

struct CatalogueRead {
  // The catalogue read; when there is a problem, what it holds is no
  // catalogue to go by (it may be what was read before the problem).
  Catalogue catalogue;
  CatalogueProblem problem = CatalogueProblem::None;
  // The line (from 1) where the problem was found, when there is one; for
  // a catalogue that stops at a line's end without its end line, the line
  // after the last, where the end line was looked for.
  std::size_t line = 0;
};

// Reads a catalogue's bytes. Every line must be a record as above with its
// own number of fields; a line left with a CR at its end (or any raw
// control character), an escape that is none of the above, a number that
// is none, an unknown record or KIND, an output line before any log line,
// or anything after the end line is Corrupt. Paths are held to what the
// format allows, so that nothing a catalogue says can lead the tool
// outside the archive (OutsideArchive otherwise):
// - a log's path below a folder, an index's path and a folder's RELATIVE
//   are split by "/" alone and have no empty part, no "." or ".." part, no
//   "\" and no ":" (a drive on Windows), and no NUL; RELATIVE may be "",
//   and RELATIVE and the index's path may start with ".." parts ("..",
//   "../../a"): an index may be written outside DIR, and is only compared
//   with the one the run writes, never opened by what the catalogue says;
// - a folder's ABSOLUTE and a named LOG's path are absolute in either
//   system's form, whichever system reads them: "/..." (POSIX), "X:\..."
//   or "X:/..." (a drive), "\\server..." (a share); with no ".." part,
//   "/" and "\" both taken as separators, and no NUL.
// A FOLDER# points at a folder line before its log line (Corrupt otherwise).
CatalogueRead ParseCatalogue(std::string_view bytes);

}  // namespace tesvon::batch
