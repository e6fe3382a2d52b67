// Every file operation an export makes, made to fail in turn: each run ends
// with the export's one failure message, as the window shows it, the earlier output exactly as it
// was and no temporary file left.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "export/html_page.h"
#include "export/reverse_text.h"
#include "tests/core/export_fixture.h"
#include "tests/failing_files.h"
#include "ui/commands.h"
#include "ui/messages.h"

namespace tesvon::exporting {
namespace {

using testing::FailingFiles;
using testing::FolderEntries;
using testing::Header;
using testing::KeyLine;
using testing::ReadFile;
using testing::Sjis;
using testing::WriteFile;
using ui::MessageIcon;

// The page as the window writes it (ui::ExportHtml), split as `split` says.
ExportOutcome PageAs(const log::LogStore& store, HtmlOrder order, const OutputFile& output,
                     PageSplit split, ui::Dialogs& dialogs) {
  const ExportOutcome outcome = ExportHtml(store, order, "12", output, split);
  ui::Tell(outcome, dialogs);
  return outcome;
}

struct Export {
  const char* name;
  const char* suffix;
  std::function<ExportOutcome(const log::LogStore&, const OutputFile&, PageSplit, ui::Dialogs&)>
      run;
};

const Export kExports[] = {
    {"page in file order", ".htm",
     [](const log::LogStore& store, const OutputFile& output, PageSplit split,
        ui::Dialogs& dialogs) {
       return PageAs(store, HtmlOrder::Ascending, output, split, dialogs);
     }},
    {"page in reverse order", ".htm",
     [](const log::LogStore& store, const OutputFile& output, PageSplit split,
        ui::Dialogs& dialogs) {
       return PageAs(store, HtmlOrder::Descending, output, split, dialogs);
     }},
    {"reverse text", ".R",
     [](const log::LogStore& store, const OutputFile& output, PageSplit, ui::Dialogs& dialogs) {
       return ui::ExportReverseText(store, output, dialogs);
     }},
};

class EveryWriteFailsInTurn : public testing::ExportTest {
 protected:
  // A small log of six documents, with markup, a long line to cut, and a
  // body line of lasting bytes long enough to be written from where it is.
  void LoadSmallLog() {
    std::string bytes;
    for (int d = 1; d <= 6; ++d) {
      const std::string number = "00" + std::to_string(d);
      bytes += Sjis(Header(number, "ABC0000" + std::to_string(d), "01/0" + std::to_string(d),
                           "   " + std::to_string(100 + d), "題名 <" + number + ">")) +
               "\r\n";
      bytes += Sjis(KeyLine(" 試験 & 失敗")) + "\r\n";
      bytes += Sjis("本文の一行目、ここは十二文字より長く続きます。") + "\r\n";
      bytes += std::string(d * 2000, 'x') + "\r\n";
    }
    Load(bytes, "失敗 log.txt");
  }

  // Runs `run` with the `failAt`-th file operation failing (0: none), and
  // checks what it leaves. Returns the operations counted.
  std::uint64_t RunFailing(const Export& e, std::uint64_t failAt, const std::string& earlier,
                           std::string* written = nullptr) {
    FailingFiles files(failAt, EIO);
    const OutputFile output{path + e.suffix, "shown name" + std::string(e.suffix), &files};
    WriteFile(output.path, earlier);
    const std::vector<std::string> before = FolderEntries(dir.path());
    dialogs.Clear();
    const ExportOutcome outcome = e.run(store, output, split, dialogs);
    const std::uint64_t counted = files.Counted();
    const std::string failed = files.Failed();
    failedOperations.insert(failed);

    if (failAt == 0) {
      EXPECT_TRUE(outcome == ExportOutcome::Written);
      if (written) *written = ReadFile(output.path);
      return counted;
    }
    SCOPED_TRACE("operation " + std::to_string(failAt) + " of " + e.name + ": " + failed);
    EXPECT_NE(failed, "");
    EXPECT_TRUE(outcome == ExportOutcome::NotWritten);
    EXPECT_EQ(outcome.error, EIO);
    EXPECT_EQ(dialogs.OnlyMessage(), ui::NotWrittenText(output.shown, EIO));
    if (!dialogs.messages.empty()) {
      EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    }
    EXPECT_TRUE(ReadFile(output.path) == earlier);
    EXPECT_EQ(FolderEntries(dir.path()), before);
    return counted;
  }

  // Sweeps every operation of each export; returns their counts.
  std::vector<std::uint64_t> Sweep() {
    std::vector<std::uint64_t> counts;
    for (const Export& e : kExports) {
      SCOPED_TRACE(e.name);
      const std::uint64_t n = RunFailing(e, 0, "first");
      failedOperations.clear();
      for (std::uint64_t k = 1; k <= n; ++k) RunFailing(e, k, "earlier\r\n" + std::to_string(k));
      // An operation made past the seam would never fail here.
      for (const std::string& operation : testing::OperationsOfEveryFile)
        EXPECT_TRUE(failedOperations.contains(operation)) << operation << " never failed";
      counts.push_back(n);
    }
    return counts;
  }

  // How pages are split: the program's own rule unless a test says.
  PageSplit split;
  // The names of the operations made to fail since the sweep began.
  std::set<std::string> failedOperations;
};

TEST_F(EveryWriteFailsInTurn, PagesInOnePieceAndTheReverseText) {
  LoadSmallLog();
  const std::vector<std::uint64_t> counts = Sweep();
  std::cout << "file operations of each export (asc, desc, text): " << counts[0] << ", "
            << counts[1] << ", " << counts[2] << "\n";
}

TEST_F(EveryWriteFailsInTurn, PagesWrittenInTwoHalves) {
  LoadSmallLog();
  // The same page, whole and in two halves: the halves write the second
  // half's part besides, and the bytes are the same.
  std::string whole;
  std::string halves;
  const std::uint64_t inOnePiece = RunFailing(kExports[0], 0, "first", &whole);
  split = {.fromLines = 1, .anyMachine = true};
  const std::uint64_t inTwoHalves = RunFailing(kExports[0], 0, "first", &halves);
  EXPECT_GT(inTwoHalves, inOnePiece);
  EXPECT_TRUE(halves == whole);

  const std::vector<std::uint64_t> counts = Sweep();
  std::cout << "file operations of each export in two halves (asc, desc, text): " << counts[0]
            << ", " << counts[1] << ", " << counts[2] << "\n";
}

}  // namespace
}  // namespace tesvon::exporting
