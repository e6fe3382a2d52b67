#include "tests/batch/batch_fixtures.h"

#include <filesystem>

#include "export/html_page.h"
#include "log/log_loader.h"
#include "log/log_store.h"
#include "tests/fake_dialogs.h"

namespace tesvon::testing {

std::string HeaderLine(std::string_view number, std::string_view band,
                       std::string_view title) {
  // Columns: 1-3 number, 7-9 capitals, 10/14/18 digits or blanks, 19 "/",
  // 23-28 band, 30 on title.
  return std::string(number) + "   ABC 1234 567/89 " + std::string(band) + " " +
         Sjis(title);
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string CrLf(std::initializer_list<std::string> lines) {
  return CrLf(std::vector<std::string>(lines));
}

SampleLog SampleLog::Make(std::string_view tag) {
  const std::string t(tag);
  SampleLog log;
  log.preamble = {Sjis("ログ " + t + " の前書き")};
  log.documents = {
      {HeaderLine("001", " 00120", "最初の話題 " + t),
       Sjis("  12/03 10:00 検索キー：はじめ"), Sjis("一行目の本文")},
      {HeaderLine("002", " 00345", "二番目の話題"),
       Sjis("検索キー：長い行"),
       // 25 characters: cut by narrow widths.
       Sjis("あいうえおかきくけこさしすせそたちつてとなにぬねの"), ""},
      {HeaderLine("003", "   7.5", "三番目"), Sjis("検索キー：")},
  };
  return log;
}

std::string SampleLog::Bytes() const {
  std::vector<std::string> lines = preamble;
  for (const auto& doc : documents) lines.insert(lines.end(), doc.begin(), doc.end());
  return CrLf(lines);
}

std::string SampleLog::ReverseText() const {
  std::string bytes;
  for (auto doc = documents.rbegin(); doc != documents.rend(); ++doc)
    bytes += CrLf(*doc);
  return bytes;
}

int SampleLog::LineCount() const {
  std::size_t n = preamble.size();
  for (const auto& doc : documents) n += doc.size();
  return static_cast<int>(n);
}

std::string AsPageText(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '&') text += "&amp;";
    else if (c == '<') text += "&lt;";
    else if (c == '>') text += "&gt;";
    else text += c;
  }
  return text;
}

std::string EmptyPage(const std::string& logPath) {
  return CrLf({"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", "<HTML>",
               "<HEAD>", "<TITLE>" + AsPageText(Sjis(logPath)) + "</TITLE>", "</HEAD>",
               "<BODY BGCOLOR=\"#FFFFFF\"TEXT=\"#000000\"LINK=\"#0000FF\""
               "VLINK=\"#0000FF\"ALINK=\"#808000\">",
               "<HR>", "<TABLE BORDER=1>", Sjis("<CAPTION>　タイトル一覧  </CAPTION>"),
               "</TABLE>", "</BODY>", "</HTML>"});
}

std::string CorePage(const std::string& logPath, bool descending,
                     std::string_view widthText) {
  const std::string pagePath = logPath + ".htm";
  const bool existed = FileExists(pagePath);
  const std::string before = existed ? ReadFile(pagePath) : "";

  FakeDialogs dialogs;
  log::LogStore store;
  EXPECT_TRUE(log::LoadLogFile(store, logPath, dialogs)) << logPath;
  EXPECT_EQ(exporting::ExportHtml(store,
                                  descending ? exporting::HtmlOrder::Descending
                                             : exporting::HtmlOrder::Ascending,
                                  widthText, dialogs),
            exporting::ExportOutcome::Written);
  const std::string page = ReadFile(pagePath);

  if (existed)
    WriteFile(pagePath, before);
  else
    std::filesystem::remove(pagePath);
  return page;
}

ProgramResult RunBatch(const std::vector<std::string>& args, const std::string& folder,
                       const RunOptions& options) {
  return RunProgram(TESVON_BATCH_PROGRAM, args, folder, options);
}

std::unique_ptr<RunningProgram> StartBatch(const std::vector<std::string>& args,
                                           const std::string& folder) {
  return StartProgram(TESVON_BATCH_PROGRAM, args, folder);
}

std::string AsSeenFrom(const std::string& folder, std::string_view name) {
  return (std::filesystem::canonical(folder) / std::string(name)).string();
}

}  // namespace tesvon::testing
