// libFuzzer target: any bytes, taken as a log, go through the loader and both
// exports, and what must hold for every input is checked. The first input
// byte chooses the line width (1 to 200); the rest is the log file. The
// bytes are also read as Shift_JIS, as UTF-8 and as EUC-JP whichever
// encoding the loader chose, each against the rules of that encoding written
// out here once more.
//
// A broken promise stops the run with __builtin_trap, so libFuzzer keeps the
// input that showed it.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "export/html_page.h"
#include "export/reverse_text.h"
#include "log/header_line.h"
#include "log/log_loader.h"
#include "platform/line_file_reader.h"
#include "text/numbers.h"
#include "text/text.h"
#include "ui/commands.h"

namespace {

using namespace tesvon;

#define CHECK(condition)                \
  do {                                  \
    if (!(condition)) __builtin_trap(); \
  } while (0)

class CountingDialogs : public ui::Dialogs {
 public:
  int messages = 0;

 protected:
  void DoShowMessage(std::string_view, ui::MessageIcon, std::string_view) override { ++messages; }
};

// A folder in memory when there is one, so that a run is not bound by disk.
// Held on the heap and never freed: the exit handler that removes the folder
// runs after static objects are gone.
const std::string& WorkFolder() {
  static const std::string* const folder = [] {
    const std::string base = std::filesystem::is_directory("/dev/shm")
                                 ? std::string("/dev/shm")
                                 : std::filesystem::temp_directory_path().string();
    auto* pattern = new std::string(base + "/tesvon-fuzz-XXXXXX");
    if (::mkdtemp(pattern->data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(WorkFolder(), ignored);
    });
    return pattern;
  }();
  return *folder;
}

void WriteWhole(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  CHECK(fd >= 0);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    CHECK(n > 0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  CHECK(::close(fd) == 0);
}

std::string ReadWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  CHECK(fd >= 0);
  std::string out;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    CHECK(n >= 0);
    if (n == 0) break;
    out.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

using text::Encoding;

// The file's lines, split here without the core's reader: CR LF, a lone LF
// and a lone CR each end a line; no empty line follows a final line end.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The lines of the log read in `encoding`: a UTF-8 byte order mark at the
// start is no part of them.
std::vector<std::string_view> LinesIn(std::string_view bytes, Encoding encoding) {
  if (encoding == Encoding::Utf8 && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return SplitLines(bytes);
}

// Bytes of the Shift_JIS character at t[i]: a lead byte and a trail byte,
// or one byte.
std::size_t SjisLength(std::string_view t, std::size_t i) {
  const auto b = static_cast<unsigned char>(t[i]);
  const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (!lead || i + 1 >= t.size()) return 1;
  const auto c = static_cast<unsigned char>(t[i + 1]);
  return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC) ? 2 : 1;
}

// Bytes of the UTF-8 character at t[i], found by decoding it: a sequence
// announced by its first byte whose code point is no overlong form, no
// surrogate and at most U+10FFFF; otherwise one byte.
std::size_t Utf8Length(std::string_view t, std::size_t i) {
  const auto b = static_cast<unsigned char>(t[i]);
  std::size_t n = 0;
  std::uint32_t code = 0;
  if (b >= 0xC0 && b <= 0xDF) n = 2, code = b & 0x1F;
  if (b >= 0xE0 && b <= 0xEF) n = 3, code = b & 0x0F;
  if (b >= 0xF0 && b <= 0xF7) n = 4, code = b & 0x07;
  if (n == 0 || i + n > t.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(t[i + k]);
    if ((c & 0xC0) != 0x80) return 1;
    code = code << 6 | (c & 0x3F);
  }
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 1;
  return n;
}

// Bytes of the EUC-JP character at t[i]: two of 0xA1-0xFE, 0x8E and one of
// 0xA1-0xDF, 0x8F and two of 0xA1-0xFE; otherwise one byte.
std::size_t EucJpLength(std::string_view t, std::size_t i) {
  const auto at = [&](std::size_t k) {
    return i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0;
  };
  const auto high = [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; };
  if (high(at(0)) && high(at(1))) return 2;
  if (at(0) == 0x8E && at(1) >= 0xA1 && at(1) <= 0xDF) return 2;
  if (at(0) == 0x8F && high(at(1)) && high(at(2))) return 3;
  return 1;
}

// Byte offsets where the characters of t start, and t.size() at the end,
// by the rules of `encoding` written out once more, byte by byte.
std::vector<std::size_t> CharStarts(std::string_view t, Encoding encoding) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < t.size();) {
    starts.push_back(i);
    i += encoding == Encoding::Utf8    ? Utf8Length(t, i)
         : encoding == Encoding::EucJp ? EucJpLength(t, i)
                                       : SjisLength(t, i);
  }
  starts.push_back(t.size());
  return starts;
}

// "検索キー：" in each encoding, spelled out here.
std::string Marker(Encoding encoding) {
  if (encoding == Encoding::Utf8) return "検索キー：";
  if (encoding == Encoding::EucJp) return "\xB8\xA1\xBA\xF7\xA5\xAD\xA1\xBC\xA1\xA7";
  return "\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B\x81\x46";
}

// "戻る" in each encoding.
std::string BackWord(Encoding encoding) {
  if (encoding == Encoding::Utf8) return "戻る";
  if (encoding == Encoding::EucJp) return "\xCC\xE1\xA4\xEB";
  return "\x96\xDF\x82\xE9";
}

void CheckStore(const log::LogStore& store, const std::vector<std::string_view>& lines,
                Encoding encoding) {
  CHECK(store.LogEncoding == encoding);
  CHECK(store.LineTotal == static_cast<std::int64_t>(lines.size()));
  CHECK(store.LogLines(0).empty());
  for (std::int64_t i = 1; i <= store.LineTotal; ++i) {
    const std::string_view line = store.LogLines(i);
    CHECK(line == lines[static_cast<std::size_t>(i - 1)]);
    const auto chars = static_cast<std::int64_t>(CharStarts(line, encoding).size() - 1);
    CHECK(store.LogLines.Chars(i) == chars);
    CHECK(text::CharCount(line, encoding) == chars);
  }

  const std::string marker = Marker(encoding);
  CHECK(store.DocCount >= 0);
  CHECK(static_cast<std::int64_t>(store.DocStart.size()) > store.DocCount);
  std::int64_t previous = -1;
  for (std::int64_t k = 0; k <= store.DocCount; ++k) {
    const std::int64_t start = store.DocStart[static_cast<std::size_t>(k)];
    CHECK(start >= 1);
    if (k > 0) CHECK(start >= previous + 2);
    if (k < store.DocCount) {
      CHECK(start + 1 <= store.LineTotal);
      CHECK(log::IsHeaderCandidate(store.LogLines(start), encoding));
      CHECK(text::FindText(store.LogLines(start + 1), marker, encoding) > 0);
    }
    previous = start;
  }
  CHECK(store.DocStart[static_cast<std::size_t>(store.DocCount)] == store.LineTotal + 1);
}

// The loader's tallies computed once more, straight from the format's rules,
// on the independently split lines and with the byte-by-byte character walk.
struct Tallies {
  std::int64_t docCount = 0;
  std::vector<std::int64_t> docStart{0}, lineCount{0}, charCount{0}, bandValue{0};
};

bool ReferenceIsHeader(std::string_view line, Encoding encoding) {
  const std::vector<std::size_t> starts = CharStarts(line, encoding);
  if (starts.size() - 1 <= 30) return false;
  auto single = [&](int position, std::string_view set) {
    const std::size_t at = starts[static_cast<std::size_t>(position - 1)];
    return starts[static_cast<std::size_t>(position)] - at == 1 &&
           set.find(line[at]) != std::string_view::npos;
  };
  for (int p : {1, 2, 3, 10, 14, 18, 28})
    if (!single(p, " 0123456789")) return false;
  for (int p : {7, 8, 9})
    if (!single(p, "ABCDEFGHIJKLMNOPQRSTUVWXYZ")) return false;
  return single(19, "/");
}

// A match must start and end on character boundaries.
bool ReferenceHasMarker(std::string_view line, const std::string& marker, Encoding encoding) {
  const std::vector<std::size_t> starts = CharStarts(line, encoding);
  for (const std::size_t at : starts) {
    if (line.substr(at, marker.size()) != marker) continue;
    if (std::find(starts.begin(), starts.end(), at + marker.size()) != starts.end()) return true;
  }
  return false;
}

Tallies ReferenceTallies(const std::vector<std::string_view>& lines, Encoding encoding) {
  const std::string marker = Marker(encoding);
  Tallies t;
  const auto total = static_cast<std::int64_t>(lines.size());
  std::int64_t pendingBand = 0;
  for (std::int64_t i = 1; i <= total; ++i) {
    const std::string_view line = lines[static_cast<std::size_t>(i - 1)];
    const std::vector<std::size_t> starts = CharStarts(line, encoding);
    const auto chars = static_cast<std::int64_t>(starts.size() - 1);
    const auto d = static_cast<std::size_t>(t.docCount);
    t.lineCount[d] += 1;
    t.charCount[d] += chars;
    if (!ReferenceIsHeader(line, encoding)) continue;
    const std::string_view columns = line.substr(starts[23], starts[28] - starts[23]);
    pendingBand = text::RoundHalfEven(text::LeadingNumber(columns)).value_or(0);
    if (i == total) break;
    ++i;
    if (!ReferenceHasMarker(lines[static_cast<std::size_t>(i - 1)], marker, encoding)) continue;
    t.docStart[d] = i - 1;
    t.charCount[d] -= chars;
    ++t.docCount;
    t.docStart.push_back(0);
    t.lineCount.push_back(0);
    t.charCount.push_back(0);
    t.bandValue.push_back(pendingBand);
  }
  t.docStart[static_cast<std::size_t>(t.docCount)] = total + 1;
  // Each slot before a document tallied its header; the last slot has none.
  for (std::int64_t d = 0; d < t.docCount; ++d) t.lineCount[static_cast<std::size_t>(d)] -= 1;
  return t;
}

// The encoding a log is read in: the first that finds a document, else
// Shift_JIS.
Encoding ReferenceEncoding(std::string_view bytes) {
  for (const Encoding encoding : {Encoding::ShiftJis, Encoding::Utf8, Encoding::EucJp})
    if (ReferenceTallies(LinesIn(bytes, encoding), encoding).docCount > 0) return encoding;
  return Encoding::ShiftJis;
}

void CheckTallies(const log::LogStore& store, const std::vector<std::string_view>& lines,
                  Encoding encoding) {
  const Tallies want = ReferenceTallies(lines, encoding);
  CHECK(store.DocCount == want.docCount);
  for (std::int64_t k = 0; k <= store.DocCount; ++k) {
    const auto slot = static_cast<std::size_t>(k);
    CHECK(store.DocStart[slot] == want.docStart[slot]);
    CHECK(store.DocLineCount[slot] == want.lineCount[slot]);
    CHECK(store.DocCharCount[slot] == want.charCount[slot]);
    if (k > 0) CHECK(store.DocBandValue[slot] == want.bandValue[slot]);
  }
}

std::string ExpectedReverseText(const log::LogStore& store) {
  std::string out;
  for (std::int64_t k = store.DocCount; k >= 1; --k) {
    for (std::int64_t i = store.DocStart[k - 1]; i < store.DocStart[k]; ++i) {
      out += store.LogLines(i);
      out += "\r\n";
    }
  }
  return out;
}

// Log text as the page must show it, written out byte by byte.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// The log text a written piece stands for. A raw "<", ">" or "&" that
// starts no entity means log text escaped its escaping: a failed check.
std::string Unescaped(std::string_view piece) {
  std::string out;
  while (!piece.empty()) {
    const char c = piece.front();
    CHECK(c != '<' && c != '>');
    if (c != '&') {
      out += c;
      piece.remove_prefix(1);
      continue;
    }
    if (piece.starts_with("&amp;"))
      out += '&', piece.remove_prefix(5);
    else if (piece.starts_with("&lt;"))
      out += '<', piece.remove_prefix(4);
    else if (piece.starts_with("&gt;"))
      out += '>', piece.remove_prefix(4);
    else
      CHECK(false);
  }
  return out;
}

// Walks the page after its index table: for every document in the page's
// order, its heading, every body line cut into pieces of exactly `width`
// characters (the last one at most that) on character boundaries that join
// back into the line, and the back link; then the page end.
void CheckPageSections(const log::LogStore& store, const std::string& page,
                       exporting::HtmlOrder order, std::int64_t width) {
  const Encoding encoding = store.LogEncoding;
  CHECK(page.size() >= 2 && page.compare(page.size() - 2, 2, "\r\n") == 0);
  // Log lines hold no CR or LF, so every CR LF of the page ends a page line.
  std::vector<std::string_view> rows;
  std::string_view rest(page);
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    CHECK(end != std::string_view::npos);
    rows.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  CHECK(rows.size() > 3);
  CHECK(rows[0] == "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">");
  // Only a page in UTF-8 or EUC-JP names its encoding, right after <HEAD>.
  CHECK(rows[2] == "<HEAD>");
  if (encoding == Encoding::Utf8)
    CHECK(rows[3] == "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">");
  else if (encoding == Encoding::EucJp)
    CHECK(rows[3] == "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=EUC-JP\">");
  else
    CHECK(rows[3].starts_with("<TITLE>"));
  std::size_t r = 0;
  while (r < rows.size() && rows[r] != "</TABLE>") ++r;
  CHECK(r < rows.size());
  ++r;
  auto next = [&]() -> std::string_view {
    CHECK(r < rows.size());
    return rows[r++];
  };
  const std::string back = BackWord(encoding);

  // Each document's name: its number, from the second document of a number
  // on (in file order, whatever the page's order) with "-" and how many
  // documents of that number there have been. A header's number is blanks
  // and digits, so no name of another document is ever in the way.
  std::vector<std::string> names(static_cast<std::size_t>(store.DocCount) + 1);
  std::map<std::string, std::int64_t> seen;
  for (std::int64_t k = 1; k <= store.DocCount; ++k) {
    const std::string_view header = store.LogLines(store.DocStart[k - 1]);
    const std::vector<std::size_t> headerStarts = CharStarts(header, encoding);
    const std::string number(
        header.substr(0, headerStarts[std::min<std::size_t>(3, headerStarts.size() - 1)]));
    const std::int64_t count = ++seen[number];
    names[k] = Escaped(number) + (count == 1 ? "" : "-" + std::to_string(count));
  }

  for (std::int64_t n = 1; n <= store.DocCount; ++n) {
    const std::int64_t k = order == exporting::HtmlOrder::Ascending ? n : store.DocCount + 1 - n;
    const std::int64_t first = store.DocStart[k - 1];
    const std::string_view header = store.LogLines(first);
    const std::string& name = names[k];
    CHECK(next() == "<HR>");
    CHECK(next() == "<H4><A NAME = \"" + name + "\">" + Escaped(header) + "</A><BR>" +
                        Escaped(store.LogLines(first + 1)) + "</H4>");
    for (std::int64_t i = first + 2; i < store.DocStart[k]; ++i) {
      const std::string_view body = store.LogLines(i);
      const std::vector<std::size_t> starts = CharStarts(body, encoding);
      std::size_t offset = 0;
      std::size_t charIndex = 0;
      do {
        std::string_view written = next();
        CHECK(written.size() >= 4 && written.substr(written.size() - 4) == "<BR>");
        written.remove_suffix(4);
        const std::string piece = Unescaped(written);
        CHECK(body.substr(offset, piece.size()) == piece);
        CHECK(!piece.empty() || body.empty());
        offset += piece.size();
        // The cut must fall on a character boundary of the line.
        std::size_t endIndex = charIndex;
        while (starts[endIndex] < offset) ++endIndex;
        CHECK(starts[endIndex] == offset);
        const auto chars = static_cast<std::int64_t>(endIndex - charIndex);
        CHECK(chars <= width);
        if (offset < body.size()) CHECK(chars == width);
        charIndex = endIndex;
      } while (offset < body.size());
    }
    CHECK(next() == "<A HREF = \"#00" + name + "\">" + back + "</A>");
  }
  CHECK(next() == "</BODY>");
  CHECK(next() == "</HTML>");
  CHECK(r == rows.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int64_t width = size > 0 ? 1 + data[0] % 200 : 50;
  const std::string_view bytes =
      size > 0 ? std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)
               : std::string_view();

  const std::string path = WorkFolder() + "/forum.log";
  const std::string pagePath = path + ".htm";
  const std::string reversePath = path + ".R";
  ::unlink(pagePath.c_str());
  ::unlink(reversePath.c_str());
  WriteWhole(path, bytes);

  CountingDialogs dialogs;
  log::LogStore store;
  // A UTF-16 log is refused, as a file that cannot be read is.
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  CHECK(static_cast<bool>(ui::LoadLogFile(store, path, dialogs)) == !utf16);
  CHECK(dialogs.messages == 1);
  if (utf16) {
    CHECK(store.LineTotal == 0);
    CHECK(ui::ExportReverseText(store, dialogs) == exporting::ExportOutcome::NothingLoaded);
    return 0;
  }
  CHECK(store.SourcePath == path);
  const Encoding encoding = ReferenceEncoding(bytes);
  const std::vector<std::string_view> lines = LinesIn(bytes, encoding);
  CheckStore(store, lines, encoding);
  CheckTallies(store, lines, encoding);
  // Read in every encoding, in one part and in two parts at once, the second
  // from the first line end at or after the split; wherever that falls, the
  // rules hold as for one part. (Logs this small are otherwise read in one.)
  // The page and the reverse text of each follow that encoding's rules.
  platform::LineFileReader reader;
  CHECK(reader.Open(path));
  for (const Encoding other : {Encoding::ShiftJis, Encoding::Utf8, Encoding::EucJp}) {
    const std::vector<std::string_view> otherLines = LinesIn(bytes, other);
    for (const std::size_t split : {std::size_t{0}, bytes.size() / 2,
                                    1 + static_cast<std::size_t>(width) * 7919 %
                                            std::max<std::size_t>(1, bytes.size() - 1)}) {
      log::LogStore parts;
      log::IndexLines(parts, reader.Buffer(), split, other);
      CheckStore(parts, otherLines, other);
      CheckTallies(parts, otherLines, other);
      if (split != 0 || other == encoding || parts.LineTotal == 0) continue;
      parts.SourcePath = path;
      parts.ReadPath = path;
      CHECK(ui::ExportHtml(parts, exporting::HtmlOrder::Descending, text::IntToText(width),
                           dialogs) == exporting::ExportOutcome::Written);
      CheckPageSections(parts, ReadWhole(pagePath), exporting::HtmlOrder::Descending, width);
      CHECK(ui::ExportReverseText(parts, dialogs) == exporting::ExportOutcome::Written);
      CHECK(ReadWhole(reversePath) == ExpectedReverseText(parts));
    }
  }
  ::unlink(pagePath.c_str());
  ::unlink(reversePath.c_str());
  const int before = dialogs.messages;

  const std::string widthText = text::IntToText(width);
  const bool loaded = store.LineTotal > 0;
  const auto expected =
      loaded ? exporting::ExportOutcome::Written : exporting::ExportOutcome::NothingLoaded;
  for (const auto order : {exporting::HtmlOrder::Ascending, exporting::HtmlOrder::Descending}) {
    CHECK(ui::ExportHtml(store, order, widthText, dialogs) == expected);
    if (loaded) CheckPageSections(store, ReadWhole(pagePath), order, width);
  }
  CHECK(ui::ExportReverseText(store, dialogs) == expected);
  if (loaded)
    CHECK(ReadWhole(reversePath) == ExpectedReverseText(store));
  else
    CHECK(::access(pagePath.c_str(), F_OK) != 0 && ::access(reversePath.c_str(), F_OK) != 0);
  CHECK(dialogs.messages == before + 3);
  return 0;
}
