// The batch tool converting three logs two at a time, in the tool's own
// process, while every file operation it makes is made to fail in turn: each
// run names the output it could not write on standard error and ends with
// status 1; that output stays as it was, every other one is written, and no
// temporary file is left. The same for each operation of the index.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "batch/console.h"
#include "batch/run_plan.h"
#include "tests/batch/batch_fixtures.h"
#include "tests/failing_files.h"
#include "ui/messages.h"

namespace tesvon::testing {
namespace {

// What the tool printed to one of its streams, read back from a temporary
// file.
std::string ReadBack(std::FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, stream))
    text.append(buffer, got);
  return text;
}

struct BatchRun {
  int status = -1;
  std::uint64_t counted = 0;
  std::string failed;
  std::vector<std::string> out;
  std::vector<std::string> err;
};

BatchRun ConvertFailing(const batch::CommandLine& line, std::uint64_t failAt) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  BatchRun run;
  const batch::RunPlan plan = batch::MakePlan(line);
  EXPECT_EQ(plan.error, "");
  FailingFiles files(failAt, EIO);
  {
    batch::Console console(out, err, false);
    run.status = batch::RunBatch(line, plan, console, files);
  }
  run.counted = files.Counted();
  run.failed = files.Failed();
  run.out = ProgramResult::Lines(ReadBack(out));
  run.err = ProgramResult::Lines(ReadBack(err));
  std::fclose(out);
  std::fclose(err);
  return run;
}

TEST(BatchWriteFailures, EveryFileOperationOfThreeLogsTwoAtATimeFailsInTurn) {
  TempDir dir(kAwkwardFolder);
  std::vector<std::string> args = {"-j", "2", "--asc", "--text"};
  std::vector<std::string> outputs;
  for (const char* tag : {"A", "B", "C"}) {
    const std::string log = dir.File(std::string("log ") + tag + ".log");
    WriteFile(log, SampleLog::Make(tag).Bytes());
    args.push_back(log);
    outputs.push_back(log + ".htm");
    outputs.push_back(log + ".R");
  }
  const std::vector<std::string_view> views(args.begin(), args.end());
  const batch::CommandLine line = batch::ParseCommandLine(views);
  ASSERT_EQ(line.action, batch::Action::Convert);

  // Once without a failure: what every output holds, and how many
  // operations the run makes.
  const BatchRun clean = ConvertFailing(line, 0);
  ASSERT_EQ(clean.status, 0);
  ASSERT_EQ(clean.err, std::vector<std::string>{});
  ASSERT_FALSE(clean.out.empty());
  EXPECT_EQ(clean.out.back(), "変換したログ 3 件、飛ばしたファイル 0 件、失敗 0 件");
  std::map<std::string, std::string> written;
  for (const std::string& output : outputs) written[output] = ReadFile(output);
  const std::vector<std::string> entries = FolderEntries(dir.path());
  std::cout << "file operations of three logs, page and reverse text each: " << clean.counted
            << "\n";

  for (std::uint64_t k = 1; k <= clean.counted; ++k) {
    for (const std::string& output : outputs) WriteFile(output, "earlier " + output);
    const BatchRun run = ConvertFailing(line, k);
    SCOPED_TRACE("operation " + std::to_string(k) + ": " + run.failed);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.err.size(), 1u);
    // The one output that failed, named with the reason; the others were
    // written and reported.
    std::string failedOutput;
    for (const std::string& output : outputs)
      if (run.err[0] == "tesvon-batch: " + ui::NotWrittenText(output, EIO)) failedOutput = output;
    ASSERT_NE(failedOutput, "") << run.err[0];
    std::vector<std::string> reported = clean.out;
    std::erase(reported, failedOutput + "を作成しました");
    // The count that ends the run moves the log from converted to failed.
    ASSERT_FALSE(reported.empty());
    reported.back() = batch::CountText({.converted = 2, .skipped = 0, .failed = 1});
    EXPECT_EQ(run.out, reported);
    for (const std::string& output : outputs) {
      if (output == failedOutput) {
        EXPECT_EQ(ReadFile(output), "earlier " + output);
      } else {
        EXPECT_TRUE(ReadFile(output) == written[output]) << output;
      }
    }
    EXPECT_EQ(FolderEntries(dir.path()), entries);
  }
}

TEST(BatchWriteFailures, EveryFileOperationOfTheIndexFailsInTurn) {
  TempDir dir(kAwkwardFolder);
  const std::string log = dir.File("log A.log");
  const std::string index = dir.File("index.htm");
  WriteFile(log, SampleLog::Make("A").Bytes());
  // --force: the earlier index is replaced though no catalogue recorded it.
  const std::vector<std::string> args = {"--text", "--force", "--index", index, log};
  const std::vector<std::string_view> views(args.begin(), args.end());
  const batch::CommandLine line = batch::ParseCommandLine(views);
  ASSERT_EQ(line.action, batch::Action::Convert);
  // Both outputs replace a file, each run the same, so that each makes the
  // same operations.
  WriteFile(log + ".R", "earlier text");
  WriteFile(index, "earlier index");
  const BatchRun clean = ConvertFailing(line, 0);
  ASSERT_EQ(clean.status, 0);
  ASSERT_EQ(clean.err, std::vector<std::string>{});
  const std::string text = ReadFile(log + ".R");
  const std::string written = ReadFile(index);
  ASSERT_NE(written, "earlier index");
  const std::vector<std::string> entries = FolderEntries(dir.path());

  // The index is written after the logs, and the archive's catalogue after
  // it: from the last operation back, past the catalogue's, each one of the
  // index's own fails it alone, until one of the log's output.
  const std::string indexFailed = "tesvon-batch: " + ui::NotWrittenText(index, EIO);
  const std::string catalogueFailed =
      "tesvon-batch: " + ui::NotWrittenText(dir.File(".tesvon-catalogue"), EIO);
  std::set<std::string> failedOperations;
  bool indexReached = false;
  for (std::uint64_t k = clean.counted; k >= 1; --k) {
    WriteFile(index, "earlier index");
    const BatchRun run = ConvertFailing(line, k);
    SCOPED_TRACE("operation " + std::to_string(k) + ": " + run.failed);
    ASSERT_EQ(run.status, 1);
    ASSERT_EQ(run.err.size(), 1u);
    if (run.err[0] == catalogueFailed && !indexReached) continue;
    if (run.err[0] != indexFailed) {
      EXPECT_TRUE(indexReached);
      break;
    }
    indexReached = true;
    failedOperations.insert(run.failed);
    EXPECT_EQ(ReadFile(index), "earlier index");
    EXPECT_TRUE(ReadFile(log + ".R") == text);
    EXPECT_EQ(FolderEntries(dir.path()), entries);
  }
  for (const std::string& operation : OperationsOfEveryFile)
    EXPECT_TRUE(failedOperations.contains(operation)) << operation << " never failed";
}

}  // namespace
}  // namespace tesvon::testing
