#pragma once
// The words the page itself carries, in each encoding a page is written in,
// as byte constants: they go into the page as they are, so no converter is
// needed to get them right (each is spelled in UTF-8 in its comment).

#include <string_view>

#include "text/encoding.h"

namespace tesvon::exporting {

// "<CAPTION>　タイトル一覧  </CAPTION>", the caption line of the page's index:
// in code page 932, UTF-8 and EUC-JP.
inline constexpr std::string_view PageCaptionLine =
    "<CAPTION>\x81\x40\x83\x5E\x83\x43\x83\x67\x83\x8B\x88\xEA\x97\x97  </CAPTION>";
inline constexpr std::string_view Utf8PageCaptionLine =
    "<CAPTION>\xE3\x80\x80\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB\xE4\xB8\x80"
    "\xE8\xA6\xA7  </CAPTION>";
inline constexpr std::string_view EucJpPageCaptionLine =
    "<CAPTION>\xA1\xA1\xA5\xBF\xA5\xA4\xA5\xC8\xA5\xEB\xB0\xEC\xCD\xF7  </CAPTION>";

// "戻る", the link from a document's section back to its index entry: in
// code page 932, UTF-8 and EUC-JP.
inline constexpr std::string_view BackLinkWord = "\x96\xDF\x82\xE9";
inline constexpr std::string_view Utf8BackLinkWord = "\xE6\x88\xBB\xE3\x82\x8B";
inline constexpr std::string_view EucJpBackLinkWord = "\xCC\xE1\xA4\xEB";

// The page's character-set line, right after "<HEAD>", for a page written
// in UTF-8 or EUC-JP; a code page 932 page has none, as it always had.
inline constexpr std::string_view Utf8CharsetLine =
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">";
inline constexpr std::string_view EucJpCharsetLine =
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=EUC-JP\">";

// The words above for a page in `encoding`; an empty character-set line
// for code page 932.
constexpr std::string_view PageCaptionLineIn(text::Encoding encoding) {
  return encoding == text::Encoding::Utf8    ? Utf8PageCaptionLine
         : encoding == text::Encoding::EucJp ? EucJpPageCaptionLine
                                             : PageCaptionLine;
}
constexpr std::string_view BackLinkWordIn(text::Encoding encoding) {
  return encoding == text::Encoding::Utf8    ? Utf8BackLinkWord
         : encoding == text::Encoding::EucJp ? EucJpBackLinkWord
                                             : BackLinkWord;
}
constexpr std::string_view CharsetLineIn(text::Encoding encoding) {
  return encoding == text::Encoding::Utf8    ? Utf8CharsetLine
         : encoding == text::Encoding::EucJp ? EucJpCharsetLine
                                             : std::string_view();
}

}  // namespace tesvon::exporting
