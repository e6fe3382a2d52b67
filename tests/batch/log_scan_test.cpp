// The folder scan's rules over trees of the test's own, in this process: a
// fake file system stands in for the system's, so that shapes the system
// will not give on demand (a folder failing halfway through its listing, an
// entry that cannot be looked at, for root too) are walked as easily as the
// plain ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/log_scan.h"
#include "platform/file_errors.h"

namespace tesvon::testing {
namespace {

using platform::EntryKind;

// "001 ... 検索キー：": the smallest Shift_JIS log.
const std::string kLog = std::string("001   ABC 1234 567/89  00120 title\r\n") +
                         "\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B\x81\x46\r\nbody\r\n";
const std::string kMemo = "shopping\r\nmilk\r\n";
const std::string kPicture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
// The same log as Notepad saves it in "Unicode": UTF-16 with its mark.
const std::string kUtf16Log = [] {
  std::string wide("\xFF\xFE", 2);
  for (const char c : std::string("001   ABC 1234 567/89  00120 title\r\n")) wide += {c, '\0'};
  return wide + std::string("\x1C\x69\x22\x7D\xAD\x30\xFC\x30\x1A\xFF", 10);  // 検索キー：
}();

struct FakeNode {
  EntryKind kind = EntryKind::File;
  std::string bytes;
  int error = 0;         // looking at the entry fails
  int listError = 0;     // listing the folder fails after its entries
  std::uint64_t id = 0;  // its identity's number
};

FakeNode Node(EntryKind kind, std::string bytes = {}, int error = 0, int listError = 0) {
  FakeNode node;
  node.kind = kind;
  node.bytes = std::move(bytes);
  node.error = error;
  node.listError = listError;
  return node;
}

// A tree of paths joined with "/", from the root "T".
class FakeFiles : public batch::ScanFiles {
 public:
  std::map<std::string, FakeNode> nodes;

  void Add(const std::string& path, FakeNode node) {
    // Every folder on the way is there.
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1))
      if (!nodes.contains(path.substr(0, slash)))
        AddOne(path.substr(0, slash), Node(EntryKind::Folder));
    AddOne(path, std::move(node));
  }

  platform::FolderListing List(const std::string& folder) override {
    platform::FolderListing listing;
    const FakeNode& self = nodes.at(folder);
    // In an order of its own, as the system's is: the scan must sort.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      const std::string& path = it->first;
      if (!path.starts_with(folder + "/") || path.find('/', folder.size() + 1) != std::string::npos)
        continue;
      listing.entries.push_back({path.substr(folder.size() + 1),
                                 it->second.error != 0 ? EntryKind::Other : it->second.kind,
                                 it->second.error});
    }
    listing.error = self.listError;
    return listing;
  }
  std::optional<std::string> Read(const std::string& path, std::uint64_t offset,
                                  std::size_t size) override {
    const auto it = nodes.find(path);
    if (it == nodes.end() || it->second.kind == EntryKind::Folder) return std::nullopt;
    const std::string& bytes = it->second.bytes;
    return offset >= bytes.size() ? std::string() : bytes.substr(offset, size);
  }
  std::optional<platform::FileIdentity> Identity(const std::string& path) override {
    const auto it = nodes.find(path);
    if (it == nodes.end()) return std::nullopt;
    return platform::FileIdentity{1, it->second.id, {}};
  }
  std::optional<platform::FileStamp> Stamp(const std::string& path) override {
    const auto it = nodes.find(path);
    if (it == nodes.end()) return std::nullopt;
    return platform::FileStamp{it->second.bytes.size(), 0, 0};
  }
  bool IsFolder(const std::string& path) override {
    const auto it = nodes.find(path);
    return it != nodes.end() && it->second.kind == EntryKind::Folder;
  }

 private:
  void AddOne(const std::string& path, FakeNode node) {
    node.id = ++lastId_;
    nodes[path] = std::move(node);
  }

  std::uint64_t lastId_ = 0;
};

// A job as the table states it: its path below the root, with its error.
std::string Described(const batch::LogJob& job) {
  return job.error == 0 ? job.relative : job.relative + " !" + std::to_string(job.error);
}

TEST(LogScan, TreeShapesAgainstAFakeFileSystem) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, FakeNode>> tree;  // below "T"
    std::vector<std::string> jobs;
  };
  const FakeNode log = Node(EntryKind::File, kLog);
  const std::string eio = " !" + std::to_string(EIO);
  const std::string eacces = " !" + std::to_string(EACCES);
  const std::vector<Case> cases = {
      {"nested folders in the byte order of their paths, '/' between the parts",
       {{"b.log", log}, {"a/z.log", log}, {"a/b/c.log", log}, {"aB.log", log}, {"a-b.log", log}},
       {"a-b.log", "a/b/c.log", "a/z.log", "aB.log", "b.log"}},
      {"hidden names, backups and autosaves",
       {{".h.log", log},
        {".old/x.log", log},
        {"v.log~", log},
        {"#v.log#", log},
        {"sub~/w.log", log},
        {"v.log", log}},
       {"v.log"}},
      {"a link to a file is followed; a linked folder, a loop and a link to nowhere are not",
       {{"link.log", Node(EntryKind::LinkToFile, kLog)},
        {"folder link", Node(EntryKind::LinkToFolder)},
        {"sub/loop", Node(EntryKind::LinkToFolder)},
        {"dangling.log", Node(EntryKind::Other)},
        {"sub/w.log", log}},
       {"link.log", "sub/w.log"}},
      {"a folder failing halfway: named, and what it listed is tried",
       {{"a.log", log},
        {"half/x.log", log},
        {"half", Node(EntryKind::Folder, "", 0, EIO)},
        {"z.log", log}},
       {"a.log", "half" + eio, "half/x.log", "z.log"}},
      {"an entry that cannot be looked at is a failure naming it",
       {{"a.log", log},
        {"hidden by rights.log", Node(EntryKind::File, kLog, EACCES)},
        {"locked", Node(EntryKind::Folder, "", EACCES)}},
       {"a.log", "hidden by rights.log" + eacces, "locked" + eacces}},
      {"outputs beside a log are passed over, beside a picture or a memo tried",
       {{"a.log", log},
        {"a.log.htm", Node(EntryKind::File, "<HTML>")},
        {"a.log.R", log},
        {"pic", Node(EntryKind::File, kPicture)},
        {"pic.R", log},
        {"memo.txt", Node(EntryKind::File, kMemo)},
        {"memo.txt.htm", log},
        {"x", log},
        {"X.HTM", log}},
       // Names are compared as the system compares them: here, where every
       // byte counts, X.HTM is no page of x.
       {"X.HTM", "a.log", "memo.txt", "memo.txt.htm", "pic.R", "x"}},
      {"binary files are passed over, a log saved as UTF-16 fails",
       {{"pic.png", Node(EntryKind::File, kPicture)},
        {"u16.log", Node(EntryKind::File, kUtf16Log)}},
       {"u16.log !" + std::to_string(platform::Utf16File)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFiles files;
    files.Add("T", Node(EntryKind::Folder));
    for (const auto& [path, node] : c.tree) files.Add("T/" + path, node);
    std::vector<std::string> got;
    for (const batch::LogJob& job : batch::ScanLogs({"T"}, {}, files)) {
      EXPECT_EQ(job.folder, "T");
      got.push_back(Described(job));
    }
    EXPECT_EQ(got, c.jobs);
  }
}

TEST(LogScan, TheToolsOwnFilesAndTheOutputFolderArePassedOver) {
  FakeFiles files;
  files.Add("T/a.log", Node(EntryKind::File, kLog));
  files.Add("T/out/a.log.htm", Node(EntryKind::File, "<HTML>"));
  files.Add("T/index.html", Node(EntryKind::File, "<!DOCTYPE html>"));
  // Named like the index, but a log: never passed over, so that the run's
  // checks refuse to replace it.
  files.Add("T/sub/index.html", Node(EntryKind::File, kLog));
  batch::ScanSkips skips;
  skips.outputFolder = files.Identity("T/out");
  skips.ownFiles.push_back({"index.html", *files.Identity("T/index.html")});
  skips.ownFiles.push_back({"index.html", *files.Identity("T/sub/index.html")});

  std::vector<std::string> got;
  for (const batch::LogJob& job : batch::ScanLogs({"T"}, skips, files))
    got.push_back(Described(job));
  EXPECT_EQ(got, (std::vector<std::string>{"a.log", "sub/index.html"}));
}

}  // namespace
}  // namespace tesvon::testing
