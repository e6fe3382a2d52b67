// The archive catalogue's text, in memory only: what is written comes back
// as it was, and bytes that are no catalogue, or that would lead the tool
// outside the archive, are refused with the line that says so.

#include "batch/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text/well_formed_utf8.h"

namespace tesvon::batch {

// Problems by name in a failure's message.
static void PrintTo(CatalogueProblem problem, std::ostream* out) {
  // Names are looked up by the problem's integer value, so their order here has to follow the
  // values of the problems.
  constexpr const char* Names[] = {"None", "Truncated", "Corrupt", "Newer", "OutsideArchive"};
  *out << Names[static_cast<int>(problem)];
}

namespace {

using enum CatalogueProblem;
using exporting::OutputKind;

// The arguments fill the stamp in the order size, modified, changed.
platform::FileStamp Stamp(std::uint64_t size, std::int64_t modified, std::int64_t changed) {
  return {size, modified, changed};
}

// Two folders (one on another drive, with no relative path), logs below
// them and one named on its own, titles that need every escape, times
// before 1970 and the numbers' extremes.
Catalogue FullCatalogue() {
  Catalogue catalogue;
  // Each pair is an absolute folder and its relative path. Log folder numbers count these from 1,
  // and 0 marks a log named on its own.
  catalogue.folders = {{"/home/利用者/過去ログ", "../過去ログ"}, {"D:\\ログ", ""}};
  CatalogueLog first;
  first.folder = 1;
  first.path = "2020年/雑談スレ.dat";
  // Large times near the int64 range, and below, negative ones, check that every digit survives.
  first.stamp = Stamp(123456, 1'600'000'000'123'456'789, 1'600'000'001'000'000'000);
  first.toolVersion = "1.4.0";
  first.outputs = {{OutputKind::Page, "asc 50", Stamp(9999, 1'700'000'000'000'000'000, 5)},
                   {OutputKind::ReverseText, "", Stamp(0, -1, -2)}};
  // The last field is the title, holding tab, CR LF, backslash, control bytes, bytes that are not
  // UTF-8 and a UTF-8 sequence cut short at the end, each needing its own escape.
  first.row = {120,          45678,
               "Shift_JIS",  "2020/01/02",
               "2020/12/31", "題名\tタブ\r\n改行\\と\x01\x1F\x7F制御、\xFF\x80壊れた\xE3\x81"};
  CatalogueLog second;
  second.folder = 2;
  second.path = "a b/.隠し/...";
  // The extremes of both number types must be written and read back exactly.
  second.stamp =
      Stamp(std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::int64_t>::min(),
            std::numeric_limits<std::int64_t>::max());
  second.toolVersion = "";
  // Every row field empty or zero.
  second.row = {0, 0, "", "", "", ""};
  CatalogueLog named;
  named.folder = 0;
  // A log named on its own, folder 0, with a path of backslashes.
  named.path = "\\\\nas\\共有\\単独.log";
  named.stamp = Stamp(1, -86'400'000'000'000, 0);
  named.toolVersion = "1.4.0";
  named.outputs = {{OutputKind::ReverseText, "", Stamp(2, 3, 4)}};
  // A title of three NUL bytes has to come back whole, not cut at the first NUL.
  named.row = {
      std::numeric_limits<std::int64_t>::max(), 1, "UTF-8", "x", "y", std::string(3, '\0')};
  catalogue.logs = {first, second, named};
  return catalogue;
}

TEST(Catalogue, WhatIsWrittenIsReadBackTheSame) {
  Catalogue withIndex = FullCatalogue();
  withIndex.index = CatalogueIndex{"索引/index.html", Stamp(777, -3, 8)};
  // An empty Catalogue{} is included, so the smallest text also round-trips.
  for (const Catalogue& catalogue : {FullCatalogue(), withIndex, Catalogue{}}) {
    const std::string text = FormatCatalogue(catalogue);
    SCOPED_TRACE(text);
    const CatalogueRead read = ParseCatalogue(text);
    EXPECT_EQ(read.problem, None);
    EXPECT_EQ(read.line, 0u);
    EXPECT_TRUE(read.catalogue == catalogue);
  }
}

// The text itself, field by field: a round trip would pass a field order
// or a kind name that the writer and the reader got wrong alike.
TEST(Catalogue, TheTextAsWritten) {
  Catalogue catalogue;
  catalogue.folders = {{"C:\\Logs", "../Logs"}};
  CatalogueLog log;
  log.folder = 1;
  log.path = "sub/スレ.txt";
  log.stamp = Stamp(10, -20, 30);
  log.toolVersion = "1.4.0";
  log.outputs = {{OutputKind::Page, "desc 80", Stamp(1, 2, 3)},
                 {OutputKind::ReverseText, "", Stamp(4, 5, 6)}};
  log.row = {7, 8, "EUC-JP", "2001/01/01", "2001/02/03", "a\tb\\c\nd\x1B\xC2\x85\xC0"};
  catalogue.logs = {log};
  catalogue.index = CatalogueIndex{"index.html", Stamp(11, 12, 13)};
  // Worked escapes: in the folder, "\" becomes "\\"; in the title, tab gives "\t", backslash "\\",
  // LF "\n", 0x1B "\x1B" in capitals, the well-formed pair C2 85 stays raw and the lone C0 becomes
  // "\xC0". An empty options field still keeps its tab, and "end" carries the number of log lines,
  // here 1.
  EXPECT_EQ(FormatCatalogue(catalogue),
            "tesvon-catalogue\t1\n"
            "folder\tC:\\\\Logs\t../Logs\n"
            "log\t1\tsub/スレ.txt\t10\t-20\t30\t1.4.0\t7\t8\tEUC-JP\t2001/01/01\t2001/02/03\t"
            "a\\tb\\\\c\\nd\\x1B\xC2\x85\\xC0\n"
            "output\tpage\tdesc 80\t1\t2\t3\n"
            "output\ttext\t\t4\t5\t6\n"
            "index\tindex.html\t11\t12\t13\n"
            "end\t1\n");
}

// Any bytes in any text field come back, and the file stays UTF-8 with no
// control character but its tabs and line feeds, whatever they hold.
TEST(Catalogue, RandomBytesInEveryTextFieldComeBack) {
  // A fixed seed makes every run draw the same bytes, so a failure repeats.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  const auto bytes = [&] {
    std::string text(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : text) {
      // As often a lead byte of "あ" or a continuation byte as any byte,
      // so that whole and broken UTF-8 sequences meet.
      const int kind = byte(random) % 4;
      const int b = byte(random);
      // On average a quarter of the bytes are 0xE3, a quarter are continuation bytes 0x80-0xBF,
      // and the rest may be any byte.
      c = static_cast<char>(kind == 0 ? 0xE3 : kind == 1 ? 0x80 + (b & 0x3F) : b);
    }
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    Catalogue catalogue;
    CatalogueLog log;
    log.folder = 0;
    // A log in folder 0 must have an absolute path, hence the leading "/".
    log.path = "/" + bytes();
    log.toolVersion = bytes();
    log.row = {1, 2, bytes(), bytes(), bytes(), bytes()};
    log.outputs = {{OutputKind::Page, bytes(), {}}};
    catalogue.logs = {log};
    const std::string text = FormatCatalogue(catalogue);
    std::size_t badRuns = 0;
    // Only runs that are not well-formed UTF-8 are counted; well-formed runs are ignored.
    text::ForEachWellFormedRun(
        text, [](std::string_view) {}, [&] { ++badRuns; });
    EXPECT_EQ(badRuns, 0u) << text;
    // Looks for any byte below 0x20 other than tab and LF, or 0x7F.
    const auto raw = std::find_if(text.begin(), text.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7F;
    });
    EXPECT_EQ(raw, text.end()) << text;
    const CatalogueRead read = ParseCatalogue(text);
    // A NUL or ".." part in the random path is refused as such.
    if (read.problem == OutsideArchive) continue;
    // ASSERT stops this round so that the comparison below never runs on a failed read.
    ASSERT_EQ(read.problem, None) << text;
    EXPECT_TRUE(read.catalogue == catalogue) << text;
  }
}

// However the file was cut, the reader notices: only the whole text is a
// catalogue.
TEST(Catalogue, EveryCutIsTruncated) {
  Catalogue catalogue = FullCatalogue();
  // The index line is added so that cuts also fall inside an index record.
  catalogue.index = CatalogueIndex{"index.html", Stamp(1, 2, 3)};
  const std::string text = FormatCatalogue(catalogue);
  // Every prefix shorter than the whole text, the empty one included, has to read as Truncated.
  // The loop stops at the first miss so that a single fault gives a single message.
  for (std::size_t size = 0; size < text.size(); ++size) {
    const CatalogueRead read = ParseCatalogue(std::string_view(text).substr(0, size));
    if (read.problem != Truncated) {
      ADD_FAILURE() << "cut after " << size << " bytes: " << ::testing::PrintToString(read.problem)
                    << "\n"
                    << text.substr(0, size);
      break;
    }
  }
  // The uncut text must still read without a problem, so that the loop above is not passing on a
  // text that always fails.
  EXPECT_EQ(ParseCatalogue(text).problem, None);
}

// A small catalogue whose lines the cases below change one at a time.
const std::vector<std::string> kLines = {
    "tesvon-catalogue\t1",
    "folder\t/home/u/logs\t../logs",
    "log\t1\ta/b.txt\t10\t-5\t7\t1.4.0\t2\t30\tShift_JIS\t2020/01/01\t2020/02/02\ttitle",
    "output\tpage\tasc 50\t100\t1\t2",
    "end\t1",
};

// Lines end in LF alone and each is terminated, the last included, as the writer does; CR LF is
// refused below.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// kLines with line `number` (from 1) replaced by `lines`: none to drop it,
// several to add some.
std::string Replaced(std::size_t number, const std::vector<std::string>& lines) {
  std::vector<std::string> all(kLines.begin(), kLines.begin() + (number - 1));
  all.insert(all.end(), lines.begin(), lines.end());
  all.insert(all.end(), kLines.begin() + number, kLines.end());
  return Joined(all);
}

// kLines with fields of the log line (from 0, the word "log") set.
std::string LogWith(const std::vector<std::pair<std::size_t, std::string>>& changes) {
  std::vector<std::string> fields;
  std::string_view line = kLines[2];
  // Splits on every tab; the text after the last tab is added below as the final field, so the log
  // line gives 13 fields, 0 to 12.
  for (std::size_t tab; (tab = line.find('\t')) != line.npos; line.remove_prefix(tab + 1))
    fields.emplace_back(line.substr(0, tab));
  fields.emplace_back(line);
  // at() throws for a field past 12, so a case naming a field the line lacks fails loudly rather
  // than silently.
  for (const auto& [field, value] : changes) fields.at(field) = value;
  std::string joined = fields[0];
  for (std::size_t i = 1; i < fields.size(); ++i) joined += "\t" + fields[i];
  return Replaced(3, {joined});
}

std::string LogWith(std::size_t field, const std::string& value) {
  return LogWith({{field, value}});
}

// kLines with the log named on its own, at `path`.
std::string NamedLog(const std::string& path) { return LogWith({{1, "0"}, {2, path}}); }

struct BrokenCase {
  std::string what;
  std::string text;
  CatalogueProblem problem;
  // The line expected in the read, counting from 1.
  std::size_t line;
};

TEST(Catalogue, BrokenTextsAreRefusedAtTheirLine) {
  // The unchanged lines must read cleanly, so each case's refusal comes from its own change.
  ASSERT_EQ(ParseCatalogue(Joined(kLines)).problem, None);
  // Lines are those of the changed text: "two index lines" fails at 6, the second index; a missing
  // or miscounted end is Truncated at 5; anything after a good end is Corrupt at 6. Version 0 or
  // extra fields are Corrupt, while a higher version is Newer even with more fields after it.
  const BrokenCase cases[] = {
      // The first line.
      {"newer version", Replaced(1, {"tesvon-catalogue\t2"}), Newer, 1},
      {"newer version, more to its first line", Replaced(1, {"tesvon-catalogue\t3\tx"}), Newer, 1},
      {"version 0", Replaced(1, {"tesvon-catalogue\t0"}), Corrupt, 1},
      {"version with more fields", Replaced(1, {"tesvon-catalogue\t1\tx"}), Corrupt, 1},
      {"no version", Replaced(1, {"tesvon-catalogue"}), Corrupt, 1},
      {"another file", "hello\nworld\n", Corrupt, 1},
      {"first line missing", Replaced(1, {}), Corrupt, 1},
      // Records and their fields.
      {"unknown record", Replaced(4, {"outputs\tpage\tasc 50\t100\t1\t2"}), Corrupt, 4},
      {"record word in capitals", Replaced(5, {"END\t1"}), Corrupt, 5},
      {"empty line", Replaced(4, {"", kLines[3]}), Corrupt, 4},
      {"folder, a field short", Replaced(2, {"folder\t/home/u/logs"}), Corrupt, 2},
      {"log, a field short", Replaced(3, {kLines[2].substr(0, kLines[2].rfind('\t'))}), Corrupt, 3},
      {"log, a field more", Replaced(3, {kLines[2] + "\tmore"}), Corrupt, 3},
      {"log, an empty field more", Replaced(3, {kLines[2] + "\t"}), Corrupt, 3},
      {"output, a field more", Replaced(4, {kLines[3] + "\t3"}), Corrupt, 4},
      {"index, a field short", Replaced(5, {"index\tindex.html\t1\t2", "end\t1"}), Corrupt, 5},
      {"end without its count", Replaced(5, {"end"}), Corrupt, 5},
      {"output before any log", Replaced(3, {kLines[3], kLines[2]}), Corrupt, 3},
      {"two index lines",
       Replaced(5, {"index\ti.html\t1\t2\t3", "index\ti.html\t1\t2\t3", "end\t1"}), Corrupt, 6},
      {"folder number past the folders", LogWith(1, "2"), Corrupt, 3},
      {"folder named before its line", Replaced(2, {kLines[2], kLines[1]}), Corrupt, 2},
      {"unknown kind", Replaced(4, {"output\thtml\tasc 50\t100\t1\t2"}), Corrupt, 4},
      {"kind as its suffix", Replaced(4, {"output\t.htm\tasc 50\t100\t1\t2"}), Corrupt, 4},
      {"kind in capitals", Replaced(4, {"output\tPage\tasc 50\t100\t1\t2"}), Corrupt, 4},
      // Numbers.
      {"size with a plus", LogWith(3, "+10"), Corrupt, 3},
      {"size with a space before", LogWith(3, " 10"), Corrupt, 3},
      {"size with a space after", LogWith(3, "10 "), Corrupt, 3},
      {"empty size", LogWith(3, ""), Corrupt, 3},
      {"negative size", LogWith(3, "-1"), Corrupt, 3},
      {"size past 64 bits", LogWith(3, "18446744073709551616"), Corrupt, 3},
      {"size in hex", LogWith(3, "0x10"), Corrupt, 3},
      {"size in full-width digits", LogWith(3, "１０"), Corrupt, 3},
      {"size escaped", LogWith(3, "\\x31"), Corrupt, 3},
      {"time past 64 bits", LogWith(4, "9223372036854775808"), Corrupt, 3},
      {"time below 64 bits", LogWith(5, "-9223372036854775809"), Corrupt, 3},
      {"time as a fraction", LogWith(4, "1.5"), Corrupt, 3},
      {"negative documents", LogWith(7, "-1"), Corrupt, 3},
      {"negative lines", LogWith(8, "-3"), Corrupt, 3},
      {"negative folder number", LogWith(1, "-1"), Corrupt, 3},
      {"end count not a number", Replaced(5, {"end\tone"}), Corrupt, 5},
      // Escapes and raw control characters.
      {"unknown escape", LogWith(12, "a\\qb"), Corrupt, 3},
      {"backslash at the end", LogWith(12, "ab\\"), Corrupt, 3},
      {"hex escape cut short", LogWith(12, "\\x4"), Corrupt, 3},
      {"hex escape not hex", LogWith(12, "\\x4G"), Corrupt, 3},
      {"hex escape in lower case", LogWith(12, "\\xff"), Corrupt, 3},
      {"hex escape with a capital X", LogWith(12, "\\X41"), Corrupt, 3},
      {"raw control character",
       LogWith(12,
               "a\x01"
               "b"),
       Corrupt, 3},
      {"raw CR inside a field", LogWith(12, "a\rb"), Corrupt, 3},
      {"CR at a log line's end", Replaced(3, {kLines[2] + "\r"}), Corrupt, 3},
      {"CR at the first line's end", Replaced(1, {kLines[0] + "\r"}), Corrupt, 1},
      {"CR at the end line's end", Replaced(5, {"end\t1\r"}), Corrupt, 5},
      {"CRLF throughout", "tesvon-catalogue\t1\r\nend\t0\r\n", Corrupt, 1},
      // The end.
      {"no end line", Replaced(5, {}), Truncated, 5},
      {"end counts more logs", Replaced(5, {"end\t2"}), Truncated, 5},
      {"end counts fewer logs", Replaced(5, {"end\t0"}), Truncated, 5},
      {"a line after the end", Joined(kLines) + "end\t1\n", Corrupt, 6},
      {"an empty line after the end", Joined(kLines) + "\n", Corrupt, 6},
      {"a byte after the end", Joined(kLines) + "x", Corrupt, 6},
      {"a NUL after the end", Joined(kLines) + std::string(1, '\0'), Corrupt, 6},
      // Paths that would lead outside the archive or its folders.
      {"log path up and out", LogWith(2, "../../etc/passwd"), OutsideArchive, 3},
      {"log path up in the middle", LogWith(2, "a/../b"), OutsideArchive, 3},
      {"log path up at the end", LogWith(2, "a/.."), OutsideArchive, 3},
      {"log path through .", LogWith(2, "./a"), OutsideArchive, 3},
      {"log path with an empty part", LogWith(2, "a//b"), OutsideArchive, 3},
      {"log path ending in /", LogWith(2, "a/"), OutsideArchive, 3},
      {"empty log path", LogWith(2, ""), OutsideArchive, 3},
      {"absolute path below a folder", LogWith(2, "/etc/passwd"), OutsideArchive, 3},
      {"drive path below a folder", LogWith(2, "C:\\\\Windows"), OutsideArchive, 3},
      {"drive path with / below a folder", LogWith(2, "C:/Windows"), OutsideArchive, 3},
      {"drive-relative path below a folder", LogWith(2, "C:a.txt"), OutsideArchive, 3},
      {"backslash below a folder", LogWith(2, "a\\\\b"), OutsideArchive, 3},
      {"escaped backslash up", LogWith(2, "..\\\\..\\\\x"), OutsideArchive, 3},
      {"NUL hiding a ..", LogWith(2, "..\\x00x/a"), OutsideArchive, 3},
      {"named log that is relative", NamedLog("a/b.txt"), OutsideArchive, 3},
      {"named log with a ..", NamedLog("/home/u/../../etc/passwd"), OutsideArchive, 3},
      {"named log with a .. between backslashes", NamedLog("C:\\\\logs\\\\..\\\\x"), OutsideArchive,
       3},
      {"named log on a share with a ..", NamedLog("\\\\\\\\nas\\\\..\\\\x"), OutsideArchive, 3},
      {"index path up, then back down",
       Replaced(5, {"index\t../a/../index.html\t1\t2\t3", "end\t1"}), OutsideArchive, 5},
      {"index path absolute", Replaced(5, {"index\t/index.html\t1\t2\t3", "end\t1"}),
       OutsideArchive, 5},
      {"folder absolute that is relative", Replaced(2, {"folder\thome/u/logs\t../logs"}),
       OutsideArchive, 2},
      {"folder absolute on a drive with no root", Replaced(2, {"folder\tC:logs\t"}), OutsideArchive,
       2},
      {"folder absolute with a ..", Replaced(2, {"folder\t/home/u/../logs\t../logs"}),
       OutsideArchive, 2},
      {"folder absolute empty", Replaced(2, {"folder\t\t../logs"}), OutsideArchive, 2},
      {"folder relative, .. after a name", Replaced(2, {"folder\t/l\tlogs/../../x"}),
       OutsideArchive, 2},
      {"folder relative, . part", Replaced(2, {"folder\t/l\t../."}), OutsideArchive, 2},
      {"folder relative, absolute", Replaced(2, {"folder\t/l\t/home/u/logs"}), OutsideArchive, 2},
      {"folder relative, a drive", Replaced(2, {"folder\t/l\tD:/logs"}), OutsideArchive, 2},
      {"folder relative, backslashes", Replaced(2, {"folder\t/l\t..\\\\logs"}), OutsideArchive, 2},
  };
  // Both the problem and its line must match; a right problem at the wrong line fails.
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what + ":\n" + c.text);
    const CatalogueRead read = ParseCatalogue(c.text);
    EXPECT_EQ(read.problem, c.problem);
    EXPECT_EQ(read.line, c.line);
  }
}

// Paths as both systems write them are read by either.
TEST(Catalogue, PathsOfEitherSystemAreTaken) {
  // Forms of both systems, including "/a/./b", which is taken even though a folder with ".." is
  // refused.
  const std::string absolutes[] = {
      "/",         "/home/利用者/logs", "//host/share", "C:\\",        "c:\\Users\\u\\ログ",
      "Z:/logs/a", "\\\\nas\\共有",     "/a/./b",       "/a\\b c/...",
  };
  const std::string relatives[] = {"", "..", "../..", "../../logs/2020", "logs", "ログ/2020年"};
  const std::string below[] = {"a.txt", "スレ/2020年/1.dat", "a b/.hidden/...", "x/..a/b.."};
  // 9 × 6 × 4 = 216 catalogues, each read back whole.
  for (const std::string& absolute : absolutes) {
    for (const std::string& relative : relatives) {
      for (const std::string& path : below) {
        Catalogue catalogue;
        catalogue.folders = {{absolute, relative}};
        CatalogueLog inFolder;
        inFolder.folder = 1;
        inFolder.path = path;
        CatalogueLog named;
        // The named log's path is the absolute folder itself, so each absolute form is checked as
        // a named log too.
        named.path = absolute;
        catalogue.logs = {inFolder, named};
        // The index path reuses the path below the folder, relative to the archive.
        catalogue.index = CatalogueIndex{path, {}};
        const CatalogueRead read = ParseCatalogue(FormatCatalogue(catalogue));
        EXPECT_EQ(read.problem, None) << absolute << " " << relative << " " << path;
        EXPECT_TRUE(read.catalogue == catalogue) << absolute << " " << relative << " " << path;
      }
    }
  }  // An index written beside DIR rather than in it.
  // Leading ".." parts are taken for an index path, though "../a/../index.html", with ".." after a
  // name, is refused above.
  for (const char* index : {"../index.html", "../../一覧/index.html"}) {
    Catalogue catalogue;
    catalogue.index = CatalogueIndex{index, {}};
    EXPECT_EQ(ParseCatalogue(FormatCatalogue(catalogue)).problem, None) << index;
  }
}

}  // namespace
}  // namespace tesvon::batch
