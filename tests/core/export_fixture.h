#pragma once
// A loaded store in a temporary folder, for the export tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log_loader.h"
#include "tests/core/log_fixtures.h"
#include "tests/fake_dialogs.h"
#include "tests/test_files.h"
#include "ui/commands.h"

namespace tesvon::testing {

class ExportTest : public ::testing::Test {
 protected:
  // Loads the bytes as <folder>/<name>, starting the record of messages
  // afresh.
  void Load(const std::string& bytes, const std::string& name = "forum.txt") {
    path = dir.File(name);
    WriteFile(path, bytes);
    ASSERT_TRUE(log::LoadLogFile(store, path));
    dialogs.Clear();
  }

  // Splits a file written with CR LF line ends into its lines (in bytes).
  static std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) end = bytes.size();
      lines.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  TempDir dir{"tesvon export & 出力"};
  FakeDialogs dialogs;
  log::LogStore store;
  std::string path;
};

}  // namespace tesvon::testing
