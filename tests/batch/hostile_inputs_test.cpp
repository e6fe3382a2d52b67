// Files a user may open by mistake or in bad shape, through tesvon-batch:
// each gives its message or a correct page, never a crash, and a failure
// never changes an output file that was already there.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/batch/batch_fixtures.h"

namespace tesvon::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Matcher;
using ::testing::MatchesRegex;

// Compares large byte strings without printing them whole.
void ExpectSameBytes(std::string_view actual, std::string_view expected,
                     const char* what) {
  if (actual == expected) return;
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  ADD_FAILURE() << what << ": " << actual.size() << " bytes, expected "
                << expected.size() << "; first difference at byte " << at;
}

struct Expected {
  int status = 0;
  std::vector<Matcher<std::string>> out;
  std::vector<std::string> err;
  // A failed load: both outputs must be left exactly as they were.
  bool outputsKept = false;
  // For a load that succeeds: the reverse text, and a check of the page.
  std::string reverse;
  std::function<void(const std::string& page)> checkPage;
};

struct Row {
  const char* name;
  // Puts the input at `path`; `seen` is the path the tool will name.
  std::function<Expected(const std::string& path, const std::string& seen)> make;
};

Expected Converted(const std::string& seen, Matcher<std::string> summary,
                   std::string reverse,
                   std::function<void(const std::string&)> checkPage) {
  Expected e;
  e.out = {summary, seen + ".htmを作成しました", seen + ".Rを作成しました"};
  e.reverse = std::move(reverse);
  e.checkPage = std::move(checkPage);
  return e;
}

// A log that loads with no document: the page holds no entry and no section,
// the reverse text is empty.
Expected NoDocuments(const std::string& seen, Matcher<std::string> summary) {
  return Converted(seen, summary, "", [seen](const std::string& page) {
    ExpectSameBytes(page, EmptyPage(seen), "page");
  });
}

Expected NotLoaded(const std::string& seen, const std::string& reason) {
  Expected e;
  e.status = 1;
  e.err = {seen + "を読み込めませんでした。" + reason};
  e.outputsKept = true;
  return e;
}

Expected RandomBytes(const std::string& path, const std::string& seen) {
  std::mt19937 random(20240601);
  std::string bytes(1 << 20, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  WriteFile(path, bytes);
  return NoDocuments(seen, MatchesRegex("0 文書　[1-9][0-9]*　行　読込ました"));
}

Expected NulBytes(const std::string& path, const std::string& seen) {
  WriteFile(path, std::string(1 << 20, '\0'));
  return NoDocuments(seen, "0 文書　1　行　読込ました");
}

Expected OneLineOf50MB(const std::string& path, const std::string& seen) {
  // "テスト" repeated, 25,000,002 characters in 50,000,004 bytes, with no
  // line end at the end of the file.
  const std::string unit = "\x83\x65\x83\x58\x83\x67";
  std::string line;
  line.reserve(50'000'004);
  while (line.size() < 50'000'000) line += unit;
  const std::string header = HeaderLine("001", " 00100", "長い行");
  const std::string key = kSearchKey + "x";
  WriteFile(path, header + "\r\n" + key + "\r\n" + line);

  return Converted(
      seen, "1 文書　3　行　読込ました", CrLf({header, key, line}),
      [=](const std::string& page) {
        // Pieces of 50 characters (100 bytes), the last one 2 characters.
        std::string tail = "<HR>\r\n<H4><A NAME = \"001\">" + header + "</A><BR>" + key +
                           "</H4>\r\n";
        for (std::size_t at = 0; at < line.size(); at += 100)
          tail += line.substr(at, 100) + "<BR>\r\n";
        tail += "<A HREF = \"#00001\">" + Sjis("戻る") + "</A>\r\n</BODY>\r\n</HTML>\r\n";
        ASSERT_GE(page.size(), tail.size());
        ExpectSameBytes(std::string_view(page).substr(page.size() - tail.size()), tail,
                        "page end");
      });
}

Expected CandidatesWithoutKey(const std::string& path, const std::string& seen) {
  std::vector<std::string> lines(100'000, HeaderLine("123", " 00001", "候補だけ"));
  WriteFile(path, CrLf(lines));
  return NoDocuments(seen, "0 文書　100000　行　読込ました");
}

Expected Utf8Log(const std::string& path, const std::string& seen) {
  // The same shape as a log, but the search key is in UTF-8, so no header
  // is followed by a key line that counts.
  WriteFile(path, "ログの前書き\r\n"
                  "001   ABC 1234 567/89  00120 最初の話題\r\n"
                  "  12/03 検索キー：はじめ\r\n"
                  "本文\r\n");
  return NoDocuments(seen, "0 文書　4　行　読込ました");
}

Expected LastLineIsCandidate(const std::string& path, const std::string& seen) {
  SampleLog log = SampleLog::Make("A");
  const std::string candidate = HeaderLine("004", " 00001", "最後の行");
  log.documents.back().push_back(candidate);
  WriteFile(path, log.Bytes());
  return Converted(seen, "3 文書　11　行　読込ました", log.ReverseText(),
                   [=](const std::string& page) {
                     // It stays a body line of the last document.
                     EXPECT_NE(page.find(candidate + "<BR>\r\n<A HREF = \"#00003\">"),
                               std::string::npos);
                     ExpectSameBytes(page, CorePage(seen, false, "50"), "page");
                   });
}

Expected TruncatedInsideCharacter(const std::string& path, const std::string& seen) {
  // A download cut off after the lead byte of the key line's "：": document
  // 003 loses its key, so its lines belong to document 002.
  const SampleLog log = SampleLog::Make("A");
  std::string bytes = log.Bytes();
  bytes.resize(bytes.size() - 3);
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x81u);
  WriteFile(path, bytes);
  std::vector<std::string> second = log.documents[1];
  second.push_back(log.documents[2][0]);
  second.push_back(Sjis("検索キー") + "\x81");
  return Converted(seen, "2 文書　10　行　読込ました",
                   CrLf(second) + CrLf(log.documents[0]),
                   [=](const std::string& page) {
                     ExpectSameBytes(page, CorePage(seen, false, "50"), "page");
                   });
}

Expected NotReadable(const std::string& path, const std::string& seen) {
  const SampleLog log = SampleLog::Make("A");
  WriteFile(path, log.Bytes());
  fs::permissions(path, fs::perms::none);
  // With the right to bypass permissions (root in CI) the file is read like
  // any other; then it must convert normally.
  if (std::ifstream(path).good()) {
    return Converted(seen, "3 文書　10　行　読込ました", log.ReverseText(),
                     [=](const std::string& page) {
                       ExpectSameBytes(page, CorePage(seen, false, "50"), "page");
                     });
  }
  return NotLoaded(seen, "アクセスが拒否されました。");
}

Expected Folder(const std::string& path, const std::string& seen) {
  fs::create_directory(path);
  return NotLoaded(seen, "指定した名前はフォルダです。");
}

TEST(HostileInputs, EachGivesItsMessageOrACorrectPageNeverACrash) {
  const Row rows[] = {
      {"a file of random bytes", RandomBytes},
      {"a file of NUL bytes", NulBytes},
      {"one line of 50 MB", OneLineOf50MB},
      {"100,000 header candidates without a key line", CandidatesWithoutKey},
      {"a log in UTF-8 instead of Shift_JIS", Utf8Log},
      {"a log whose last line is a header candidate", LastLineIsCandidate},
      {"a download cut off inside a character", TruncatedInsideCharacter},
      {"a log the user may not read", NotReadable},
      {"a folder given as LOG", Folder},
  };
  const std::string earlierPage = "earlier page\r\n";
  const std::string earlierText = "earlier text\r\n";

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir(kAwkwardFolder);
    const std::string folder = dir.path().string();
    const std::string path = dir.File("input.log");
    const std::string seen = AsSeenFrom(folder, "input.log");
    WriteFile(path + ".htm", earlierPage);
    WriteFile(path + ".R", earlierText);
    const Expected want = row.make(path, seen);

    const ProgramResult result = RunBatch({"--asc", "--text", "input.log"}, folder);

    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.status, want.status) << result.err;
    EXPECT_THAT(result.OutLines(), ::testing::ElementsAreArray(want.out));
    EXPECT_EQ(result.ErrLines(), want.err);
    if (want.outputsKept) {
      EXPECT_EQ(ReadFile(path + ".htm"), earlierPage);
      EXPECT_EQ(ReadFile(path + ".R"), earlierText);
    } else {
      ExpectSameBytes(ReadFile(path + ".R"), want.reverse, "reverse text");
      want.checkPage(ReadFile(path + ".htm"));
    }
  }
}

}  // namespace
}  // namespace tesvon::testing
