#include "export/collection_index.h"

#include <optional>
#include <utility>

#include "export/html_text.h"
#include "log/header_line.h"
#include "platform/code_page.h"
#include "platform/utf8_paths.h"
#include "text/numbers.h"
#include "text/text.h"

namespace tesvon::exporting {
namespace {

namespace fs = std::filesystem;

std::string_view EncodingName(text::Encoding encoding) {
  switch (encoding) {
    case text::Encoding::Utf8:
      return "UTF-8";
    case text::Encoding::EucJp:
      return "EUC-JP";
    case text::Encoding::ShiftJis:
      break;
  }
  return "Shift_JIS";
}

// Characters [first, first + count) of a header line, as UTF-8; a header
// line has more than 30 characters, so every column the index shows is
// there.
std::string Column(const log::LogStore& store, std::string_view header, std::int64_t first,
                   std::int64_t count) {
  return platform::Utf8FromEncoding(text::SliceChars(header, first, count, store.LogEncoding),
                                    store.LogEncoding);
}

void AppendPercentEncoded(std::string_view part, std::string& url) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  for (const char c : part) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '.' || b == '_' || b == '~') {
      url += c;
    } else {
      url += '%';
      url += Hex[b >> 4];
      url += Hex[b & 0xF];
    }
  }
}

// The page's own words and its style; every other text on it comes from a
// log or a file name and is escaped.
constexpr std::string_view Head =
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>過去ログの一覧</title>\n"
    "<style>\n"
    "body { font-family: sans-serif; margin: 1em; color: #222; background: #fff; }\n"
    "h1 { font-size: 1.4em; }\n"
    ".table { overflow-x: auto; }\n"
    "table { border-collapse: collapse; }\n"
    "th, td { border: 1px solid #bbb; padding: 0.3em 0.5em; text-align: left; "
    "vertical-align: top; }\n"
    "th { background: #88ddff; white-space: nowrap; }\n"
    "tbody tr:nth-child(even) { background: #f2f8fb; }\n"
    "td.number { text-align: right; white-space: nowrap; }\n"
    "td.folder { color: #555; font-size: 0.9em; }\n"
    "td.name, td.title { overflow-wrap: break-word; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>過去ログの一覧</h1>\n"
    "<div class=\"table\">\n"
    "<table>\n"
    "<thead><tr><th>フォルダ</th><th>ログ</th><th>ページ</th><th>テキスト</th>"
    "<th>文書</th><th>行</th><th>文字コード</th><th>最初の日付</th><th>最後の日付</th>"
    "<th>最初の題名</th></tr></thead>\n"
    "<tbody>\n";

void AppendCell(std::string& page, std::string_view cssClass, std::string_view text) {
  page += "<td";
  if (!cssClass.empty()) {
    page += " class=\"";
    page += cssClass;
    page += '"';
  }
  page += '>';
  page += EscapeHtml(text);
  page += "</td>";
}

void AppendLinkCell(std::string& page, std::string_view link, std::string_view text) {
  page += "<td>";
  if (!link.empty()) {
    page += "<a href=\"";
    page += EscapeHtml(link);
    page += "\">";
    page += text;
    page += "</a>";
  }
  page += "</td>";
}

}  // namespace

void DescribeLog(const log::LogStore& store, IndexEntry& entry) {
  entry.documents = store.DocCount;
  entry.lines = store.LineTotal;
  entry.encoding = EncodingName(store.LogEncoding);
  if (store.DocCount == 0) return;
  const std::string_view first = store.LogLines(store.DocStart[0]);
  const std::string_view last = store.LogLines(store.DocStart[store.DocCount - 1]);
  entry.firstDate = Column(store, first, log::DateColumn.first, log::DateColumn.length);
  entry.lastDate = Column(store, last, log::DateColumn.first, log::DateColumn.length);
  entry.firstTitle = Column(store, first, log::TitleFrom,
                            text::CharCount(first, store.LogEncoding) - (log::TitleFrom - 1));
}

std::string LinkFrom(const fs::path& from, const fs::path& target) {
  const fs::path normalTarget = target.lexically_normal();
  fs::path relative = normalTarget.lexically_relative(from.lexically_normal());
  // A Windows share (\\server\share\...) is, to this library, a path below
  // the root folder whose first parts are the server and the share, and
  // normalising leaves one separator before them. So a way from one share to
  // another, or between a share and a drive, would pass through the top of
  // the URL's host: none is taken.
  const auto share = [](const fs::path& path) -> std::optional<std::pair<fs::path, fs::path>> {
    const auto& text = path.native();
    const auto separator = [](auto c) { return c == '\\' || c == '/'; };
    if (fs::path::preferred_separator != '\\' || text.size() < 3 || !separator(text[0]) ||
        !separator(text[1]) || separator(text[2]) || text[2] == '?' || text[2] == '.')
      return std::nullopt;
    // The parts are walked in a path that outlives the walk: an iterator
    // into a temporary would read freed memory.
    const fs::path parts = path.relative_path();
    auto part = parts.begin();
    const fs::path server = *part;
    return std::pair{server, ++part == parts.end() ? fs::path() : *part};
  };
  const auto targetShare = share(target);
  if (targetShare != share(from)) relative.clear();
  std::string url;
  if (relative.empty()) {
    // No way from one to the other but from the top: a file: URL of the
    // whole path. The drive ("C:"), which the path's parts leave out, is
    // kept as it stands; a share's server becomes the URL's host.
    url = "file://";
    const std::string root = platform::Utf8FromPath(normalTarget.root_name());
    if (!root.empty()) {
      url += '/';
      url += root;
    }
    bool host = targetShare.has_value();
    for (const fs::path& part : normalTarget.relative_path()) {
      if (!host) url += '/';
      host = false;
      AppendPercentEncoded(platform::Utf8FromPath(part), url);
    }
    return url;
  }
  for (const fs::path& part : relative) {
    if (!url.empty()) url += '/';
    AppendPercentEncoded(platform::Utf8FromPath(part), url);
  }
  return url;
}

std::string CollectionIndexPage(const std::vector<IndexEntry>& entries,
                                std::string_view countLine) {
  std::string page(Head);
  for (const IndexEntry& entry : entries) {
    page += "<tr>";
    AppendCell(page, "folder", entry.folder);
    AppendCell(page, "name", entry.name);
    AppendLinkCell(page, entry.pageLink, "ページ");
    AppendLinkCell(page, entry.textLink, "テキスト");
    AppendCell(page, "number", text::IntToText(entry.documents));
    AppendCell(page, "number", text::IntToText(entry.lines));
    AppendCell(page, "", entry.encoding);
    AppendCell(page, "number", entry.firstDate);
    AppendCell(page, "number", entry.lastDate);
    AppendCell(page, "title", entry.firstTitle);
    page += "</tr>\n";
  }
  page += "</tbody>\n</table>\n</div>\n<p>";
  page += EscapeHtml(countLine);
  page += "</p>\n</body>\n</html>\n";
  return page;
}

ExportOutcome WriteCollectionIndex(const OutputFile& output, std::string_view page) {
  return WriteOutput(output, [&](platform::LineFileWriter& file) { file.Write(page); });
}

}  // namespace tesvon::exporting
