#pragma once
// The index of a collection: one page of today's HTML, in UTF-8, that lists
// the logs a batch run converted and links to their outputs, so that a tree
// of hundreds of pages has a way in. Unlike the logs' own pages, whose bytes
// stay the log's, everything on it is decoded into UTF-8 and escaped.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "export/output_file.h"
#include "log/log_store.h"

namespace tesvon::exporting {

// One converted log as the index shows it. Texts are UTF-8; links are
// relative URLs, ready for an href (LinkFrom), or empty when the run wrote
// no such output.
struct IndexEntry {
  std::string folder;  // the FOLDER the log was found below, or a named LOG's folder
  std::string name;    // its path below that FOLDER, or a named LOG's file name
  std::string pageLink;
  std::string textLink;
  std::int64_t documents = 0;
  std::int64_t lines = 0;
  std::string encoding;  // "Shift_JIS", "UTF-8" or "EUC-JP"
  // The date column (characters 17 to 21 of the header line) of the first
  // and the last document, and the first document's title (from character
  // 30 on), decoded from the log's encoding.
  std::string firstDate;
  std::string lastDate;
  std::string firstTitle;
};

// The counts, dates, title and encoding of the log in `store`.
void DescribeLog(const log::LogStore& store, IndexEntry& entry);

// The URL of `target` for a page in the folder `from`: relative, with "/"
// between the parts on every system, each part percent-encoded but for
// letters, digits and "-._~" (non-ASCII as its UTF-8 bytes), so that the
// page and the files it links to can be moved together. Both paths are
// absolute; where no relative path leads from one to the other (two drives
// on Windows) the URL is an absolute file: URL.
std::string LinkFrom(const std::filesystem::path& from, const std::filesystem::path& target);

// The whole page: a table of `entries` in their order, then `countLine`.
std::string CollectionIndexPage(const std::vector<IndexEntry>& entries, std::string_view countLine);

// Writes the page to `output` as every output is written: in full beside
// its place, then put there.
ExportOutcome WriteCollectionIndex(const OutputFile& output, std::string_view page);

}  // namespace tesvon::exporting
