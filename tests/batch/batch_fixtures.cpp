/*
 * Builds the bytes the batch tests feed to the tool and the outputs it must give back: code page
 * 932 log lines, the reverse text file and the HTML page. SampleLog keeps a log as a preamble plus
 * documents, each a list of lines whose first is the header and second the key line. Bytes joins
 * everything with CR LF, and ReverseText writes the documents last first. Page starts from
 * EmptyPage, cuts its closing lines, then appends one index row per document and one section per
 * document in the same order. Characters splits bytes into code page 932 characters, so that
 * Columns and Section count characters rather than bytes.
 */
#include "tests/batch/batch_fixtures.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace tesvon::testing {

// The fixed middle is 19 bytes and covers columns 4-22, so `band` must be exactly six characters
// for the title to start at column 30, as " 00120" and "   7.5" are; IndexEntry then reads "ABC
// 1234" from columns 7-14 and "67/89" from 17-21.
std::string HeaderLine(std::string_view number, std::string_view band, std::string_view title) {
  // Columns: 1-3 number, 7-9 capitals, 10/14/18 digits or blanks, 19 "/",
  // 23-28 band, 30 on title.
  return std::string(number) + "   ABC 1234 567/89 " + std::string(band) + " " + Sjis(title);
}

// Every line gets its own CR LF, the last included; an empty list gives an empty string.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string CrLf(std::initializer_list<std::string> lines) {
  return CrLf(std::vector<std::string>(lines));
}

// The tag goes into the preamble and the first title, so logs made with different tags differ in
// bytes. Key lines: the first is 22 characters, so its index entry takes the long form; the second
// (8) and the third (5) stop after columns 7-14. The third document has no body, and the second
// ends with an empty body line.
SampleLog SampleLog::Make(std::string_view tag) {
  const std::string t(tag);
  SampleLog log;
  log.preamble = {Sjis("ログ " + t + " の前書き")};
  log.documents = {
      {HeaderLine("001", " 00120", "最初の話題 " + t), Sjis("  12/03 10:00 検索キー：はじめ"),
       Sjis("一行目の本文")},
      {HeaderLine("002", " 00345", "二番目の話題"), Sjis("検索キー：長い行"),
       // 25 characters: cut by narrow widths.
       Sjis("あいうえおかきくけこさしすせそたちつてとなにぬねの"), ""},
      {HeaderLine("003", "   7.5", "三番目"), Sjis("検索キー：")},
  };
  // Page looks colours up by document position, so there must be one entry per document.
  log.bandColours = {"#00BBFF", "#0077AA", "#0077AA"};
  return log;
}

std::string SampleLog::Bytes() const {
  // The preamble comes first, then every document's lines in file order, empty lines included.
  std::vector<std::string> lines = preamble;
  for (const auto& doc : documents) lines.insert(lines.end(), doc.begin(), doc.end());
  return CrLf(lines);
}

std::string SampleLog::ReverseText() const {
  std::string bytes;
  // The preamble is left out, and each document keeps its own line order; only the order of the
  // documents is turned round.
  for (auto doc = documents.rbegin(); doc != documents.rend(); ++doc) bytes += CrLf(*doc);
  return bytes;
}

namespace {

// The characters of code page 932 text, each as its bytes: a lead byte
// (0x81-0x9F, 0xE0-0xFC) starts a two-byte character.
std::vector<std::string> Characters(std::string_view bytes) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // A lead byte that is the last byte counts as a one-byte character, so a cut character never
    // reads past the end.
    const std::size_t n =
        ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < bytes.size() ? 2 : 1;
    characters.emplace_back(bytes.substr(i, n));
    i += n;
  }
  return characters;
}

// Characters `first` (counted from 1) to `last` of `line`, as far as it has them.
std::string Columns(std::string_view line, std::size_t first, std::size_t last) {
  const std::vector<std::string> characters = Characters(line);
  std::string text;
  // Returns empty when `first` lies past the line; SIZE_MAX as `last` means "to the end".
  for (std::size_t c = first; c <= last && c <= characters.size(); ++c) text += characters[c - 1];
  return text;
}

// `name` is the document's section name, its number with the suffix that
// tells it from earlier documents of the same number.
std::string IndexEntry(const std::vector<std::string>& doc, const std::string& name,
                       const std::string& colour, bool descending) {
  // The document needs at least its header and key lines; body lines start at index 2.
  const std::string& header = doc[0];
  const std::string& key = doc[1];
  const std::string number = AsPageText(Columns(header, 1, 3));
  // "#name" links to the section's anchor, and the "00" + name anchor is where the section's back
  // link returns.
  std::string entry = "<TR><TH BGCOLOR=\"#88DDFF\"><A HREF = \"#" + name + "\">" + number +
                      "</A><A NAME =\"00" + name + "\"></A>\r\n</TH>\r\n<TH>" +
                      AsPageText(Columns(header, 7, 14)) + "</TH>\r\n<TH ALIGN=LEFT>" +
                      AsPageText(Columns(header, 17, 21)) + "</TH>\r\n<TH BGCOLOR=\"" + colour +
                      "\">" + AsPageText(Columns(header, 23, 28)) + "</TH>\r\n<TH ALIGN=LEFT>" +
                      AsPageText(Columns(header, 30, SIZE_MAX)) +
                      "</TH></TR>\r\n<TR><TH></TH><TH>" + AsPageText(Columns(key, 7, 14)) + "</TH>";
  // A key line of up to 20 characters ends the entry there.
  if (Characters(key).size() <= 20) return entry + "</TR>\r\n";
  // Sums characters, not bytes, over all body lines; for the first sample document this is 6.
  std::size_t characters = 0;
  for (std::size_t i = 2; i < doc.size(); ++i) characters += Characters(doc[i]).size();
  // Columns 22 on of the key, then the count of body lines, doc.size() - 2.
  entry += "<TH ALIGN=LEFT>" + AsPageText(Columns(key, 22, SIZE_MAX)) + "</TH>\r\n<TH ALIGN=LEFT>" +
           std::to_string(doc.size() - 2) + "</TH>";
  // The character count column is written only for the descending page.
  if (descending) entry += "<TH ALIGN=LEFT>" + std::to_string(characters) + "</TH>";
  return entry + "</TR>\r\n";
}

std::string Section(const std::vector<std::string>& doc, const std::string& name,
                    std::size_t width) {
  // Header and key go in whole, escaped, as the section heading.
  std::string section = "<HR>\r\n<H4><A NAME = \"" + name + "\">" + AsPageText(doc[0]) +
                        "</A><BR>" + AsPageText(doc[1]) + "</H4>\r\n";
  for (std::size_t i = 2; i < doc.size(); ++i) {
    // Every piece holds `width` characters of the line, the last the rest;
    // an empty line is one empty piece.
    const std::vector<std::string> characters = Characters(doc[i]);
    // The do-while emits one piece before testing, which is how an empty line still gives a single
    // "<BR>". With the 25-character line, width 10 gives pieces of 10, 10 and 5, while width 25
    // gives one.
    std::size_t c = 0;
    do {
      std::string piece;
      for (std::size_t n = 0; n < width && c < characters.size(); ++n) piece += characters[c++];
      section += AsPageText(piece) + "<BR>\r\n";
    } while (c < characters.size());
  }
  // Returns to the "00" + name anchor that IndexEntry put in the index row.
  return section + "<A HREF = \"#00" + name + "\">" + Sjis("戻る") + "</A>\r\n";
}

}  // namespace

std::string SampleLog::Page(const std::string& logPath, bool descending, int width) const {
  std::string page = EmptyPage(logPath);
  // Relies on EmptyPage ending in exactly these three lines: rows are appended inside the table,
  // and "</TABLE>" is added back after them.
  page.resize(page.size() - CrLf({"</TABLE>", "</BODY>", "</HTML>"}).size());
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < documents.size(); ++k) order.push_back(k);
  // Descending reverses both the index rows and the sections, since both loops below walk `order`.
  if (descending) std::reverse(order.begin(), order.end());
  // In file order, the n-th document of a number (n >= 2) is named number
  // "-n": the numbers of these logs are digits, so no other name is in the
  // way.
  std::vector<std::string> names;
  // Names are given in file order, before `order` is used, so a document keeps its name whichever
  // way the page runs. The samples' numbers 001, 002 and 003 are all different, so their names are
  // just the numbers; a second 001 would be named "001-2".
  std::map<std::string, int> seen;
  for (const auto& doc : documents) {
    const std::string number = AsPageText(Columns(doc[0], 1, 3));
    const int n = ++seen[number];
    names.push_back(n == 1 ? number : number + "-" + std::to_string(n));
  }
  for (const std::size_t k : order)
    page += IndexEntry(documents[k], names[k], bandColours[k], descending);
  page += "</TABLE>\r\n";
  for (const std::size_t k : order)
    page += Section(documents[k], names[k], static_cast<std::size_t>(width));
  return page + CrLf({"</BODY>", "</HTML>"});
}

// Counts every line Bytes writes, empty lines too; for a sample log this is 1 + 3 + 4 + 2 = 10.
int SampleLog::LineCount() const {
  std::size_t n = preamble.size();
  for (const auto& doc : documents) n += doc.size();
  return static_cast<int>(n);
}

// Works byte by byte; code page 932 second bytes start at 0x40, so none of them is "&", "<" or
// ">", and no two-byte character is split.
std::string AsPageText(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '&')
      text += "&amp;";
    else if (c == '<')
      text += "&lt;";
    else if (c == '>')
      text += "&gt;";
    else
      text += c;
  }
  return text;
}

// The title is the path converted by Sjis and escaped, so a path holding "&" appears as "&amp;".
std::string EmptyPage(const std::string& logPath) {
  return CrLf({"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", "<HTML>", "<HEAD>",
               "<TITLE>" + AsPageText(Sjis(logPath)) + "</TITLE>", "</HEAD>",
               "<BODY BGCOLOR=\"#FFFFFF\"TEXT=\"#000000\"LINK=\"#0000FF\""
               "VLINK=\"#0000FF\"ALINK=\"#808000\">",
               "<HR>", "<TABLE BORDER=1>", Sjis("<CAPTION>　タイトル一覧  </CAPTION>"), "</TABLE>",
               "</BODY>", "</HTML>"});
}

ProgramResult RunBatch(const std::vector<std::string>& args, const std::string& folder,
                       const RunOptions& options) {
  // The program is the one named by TESVON_BATCH_PROGRAM; this call waits for its result, unlike
  // StartBatch.
  return RunProgram(TESVON_BATCH_PROGRAM, args, folder, options);
}

std::unique_ptr<RunningProgram> StartBatch(const std::vector<std::string>& args,
                                           const std::string& folder, const RunOptions& options) {
  return StartProgram(TESVON_BATCH_PROGRAM, args, folder, options);
}

std::string AsSeenFrom(const std::string& folder, std::string_view name) {
  // std::filesystem::canonical resolves links and "..", and throws if `folder` does not exist.
  return (std::filesystem::canonical(folder) / std::string(name)).string();
}

// Keys are full path strings in a sorted map, so two snapshots compare equal only when the same
// paths hold the same bytes; folders and any other entry that is not a regular file are stored as
// "<folder>".
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files[entry.path().string()] =
        entry.is_regular_file() ? ReadFile(entry.path().string()) : "<folder>";
  return files;
}

}  // namespace tesvon::testing
