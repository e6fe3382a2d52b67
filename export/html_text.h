#pragma once
// Log text written into the page as text, never as markup: "&" becomes
// "&amp;", "<" "&lt;" and ">" "&gt;"; every other byte is copied as it is.
// A post holding "<b>", "<!--" or "<script>" therefore shows those very
// characters and can neither break the page nor run in the reader's browser.
//
// The three characters are replaced byte by byte on raw code page 932 text:
// all three lie below 0x40, so none is ever the second byte of a double-byte
// character, and no character is split or changed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/line_file_writer.h"

namespace tesvon::exporting {

// There are two escapers, for two kinds of page. The log's page keeps the
// log's own bytes in the log's own encoding (every character kept, the page
// byte for byte what it always was), so only "&", "<" and ">" change there
// (below). The collection's index is UTF-8 HTML5 made of names and titles
// decoded from any encoding, with attribute values: EscapeHtml also quotes
// both quotation marks and turns what HTML5 forbids, and bytes that are no
// UTF-8, into U+FFFD.

// Text made safe for HTML text and attribute values: "&", "<", ">", "\""
// and "'" as references; each character HTML forbids there (the controls
// but for tab, line feed, form feed and carriage return, and the
// noncharacters) and each byte that is not well-formed UTF-8 as U+FFFD.
std::string EscapeHtml(std::string_view text);

// Offset of the first "&", "<" or ">" in t, or t.size() when it holds none.
std::size_t FindMarkupCharacter(std::string_view t);

// How many bytes longer the escaped form of t is than t.
std::uint64_t EscapeGrowth(std::string_view t);

// The entity that stands for a markup character. REQUIRES: c is "&", "<"
// or ">".
constexpr std::string_view MarkupEntity(char c) {
  return c == '&' ? std::string_view("&amp;") : c == '<' ? std::string_view("&lt;") : "&gt;";
}

// The room EscapeLogTextInto needs for text of `size` bytes: five bytes for
// each (an "&" becomes "&amp;"), and some to spare for whole-register stores.
constexpr std::size_t EscapedRoom(std::size_t size) { return 5 * size + 32; }

// Writes the escaped form of t at `out` and returns where it ends; the bytes
// after that end, up to EscapedRoom(t.size()), may be overwritten. Reads up
// to 31 bytes past the end of t, which a loaded log's bytes always have
// after any of its lines. REQUIRES: EscapedRoom(t.size()) bytes of room at
// `out`, and t lies in a loaded log's bytes.
char* EscapeLogTextInto(char* out, std::string_view t);

// Calls emit(bytes) for consecutive parts of the escaped form of t, in order.
template <typename Emit>
void ForEachEscapedPart(std::string_view t, Emit emit) {
  for (;;) {
    const std::size_t at = FindMarkupCharacter(t);
    if (at > 0) emit(t.substr(0, at));
    if (at == t.size()) return;
    emit(MarkupEntity(t[at]));
    t.remove_prefix(at + 1);
  }
}

inline void AppendHtmlText(std::string& out, std::string_view t) {
  ForEachEscapedPart(t, [&out](std::string_view part) { out += part; });
}

inline void WriteHtmlText(platform::LineFileWriter& page, std::string_view t) {
  ForEachEscapedPart(t, [&page](std::string_view part) { page.Write(part); });
}

// The escaped form of t, for tests and single uses.
inline std::string HtmlText(std::string_view t) {
  std::string out;
  AppendHtmlText(out, t);
  return out;
}

}  // namespace tesvon::exporting
