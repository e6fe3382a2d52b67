#pragma once
// Logs built from Shift_JIS bytes, and the tool's results to compare against,
// for the tests that run tesvon-batch.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/batch/run_program.h"
#include "tests/test_files.h"

namespace tesvon::testing {

// "検索キー：" in code page 932.
inline const std::string kSearchKey = "\x8c\x9f\x8d\xf5\x83\x4c\x81\x5b\x81\x46";

// A header line (code page 932) for document `number` (three characters)
// whose columns 23-28 read `band` (six characters), then `title` (UTF-8).
std::string HeaderLine(std::string_view number, std::string_view band, std::string_view title);

// The lines joined, each followed by CR LF.
std::string CrLf(std::initializer_list<std::string> lines);
std::string CrLf(const std::vector<std::string>& lines);

// A small log: a preamble line, then three documents, the second with a
// Japanese body line of 25 characters. Lines are code page 932.
struct SampleLog {
  std::vector<std::string> preamble;
  std::vector<std::vector<std::string>> documents;
  // Each document's band colour in the index, such as "#00BBFF": the one
  // part of the page this fixture does not work out for itself.
  std::vector<std::string> bandColours;

  static SampleLog Make(std::string_view tag);
  std::string Bytes() const;
  // The reverse text file this log must give: last document first.
  std::string ReverseText() const;
  // The page this log must give when read from `logPath`, in file order or
  // reversed, with `width` characters per piece of body text. Built here from
  // the page's layout, independently of the code that writes pages.
  std::string Page(const std::string& logPath, bool descending, int width) const;
  int LineCount() const;
};

// Bytes as the page shows log text: "&", "<" and ">" as entities.
std::string AsPageText(std::string_view bytes);

// The page of a log without documents: the nine head lines, "</TABLE>",
// "</BODY>" and "</HTML>".
std::string EmptyPage(const std::string& logPath);

// Every file and folder below `folder`, by its full path: a file with its
// bytes, anything else as "<folder>".
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);

// A folder whose name holds a blank, an "&" and Japanese characters.
inline constexpr std::string_view kAwkwardFolder = "tesvon batch & 変換テスト";

// Runs the built tool in `folder`.
ProgramResult RunBatch(const std::vector<std::string>& args, const std::string& folder,
                       const RunOptions& options = {});
// Starts the built tool in `folder` and leaves it running.
std::unique_ptr<RunningProgram> StartBatch(const std::vector<std::string>& args,
                                           const std::string& folder,
                                           const RunOptions& options = {});

// The absolute form of `name` as the tool builds it when started in `folder`:
// the folder as the system reports it as current, then the name.
std::string AsSeenFrom(const std::string& folder, std::string_view name);

}  // namespace tesvon::testing
