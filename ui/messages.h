#pragma once
// Every text the core shows the user, in one place, so that changing what
// the tool says is a change here and nowhere else:
//   - the messages that cross the dialog seam (UTF-8, as every text there);
//   - the short reasons behind failures, from errno values;
//   - the words the page itself carries, in each encoding a page is written
//     in, as byte constants: they go into the page as they are, so no
//     converter is needed to get them right (each is spelled in UTF-8 in
//     its comment).
// The window's captions and menus are the window's own and live in app/;
// the batch tool's usage texts live in batch/batch_texts.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/encoding.h"

namespace tesvon::platform {

// The title of every message box the core shows.
inline constexpr std::string_view AppTitle = "Tesvon";

// The open dialog's one filter, as "description|pattern".
inline constexpr std::string_view OpenFilter = "すべてのﾌｧｲﾙ (*.*)|*.*";

// After a load: "<documents> 文書　<lines>　行　読込ました".
std::string LoadSummaryText(std::int64_t documents, std::int64_t lines);

// A log that cannot be read: "<path>を読み込めませんでした。<reason>".
std::string UnreadableText(std::string_view path, int error);

// An export asked for while no log (or an empty one) is loaded.
inline constexpr std::string_view NothingLoadedText = "ファイルが読み込まれていません。";

// An output put in place: "<path>を作成しました".
std::string WrittenText(std::string_view path);

// An output that cannot be written: "<path>を作成できませんでした。<reason>".
std::string NotWrittenText(std::string_view path, int error);

// A width field that holds no whole number from `minimum` to `maximum`:
// "１行の文字数には 1 から 32766 までの整数を指定してください。".
std::string WidthRefusedText(std::int64_t minimum, std::int64_t maximum);

// A reason of the program's own beside the errno values: the path names
// something other than a regular file or a folder (a FIFO, a device, a
// socket).
inline constexpr int NotRegularFile = -1;
// Another: the file begins with a UTF-16 byte order mark, an encoding a log
// is never read in.
inline constexpr int Utf16File = -2;

// A short reason for an errno value, NotRegularFile or Utf16File, ending in
// "。".
std::string DescribeError(int error);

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
constexpr std::string_view PageCaptionLineIn(Encoding encoding) {
  return encoding == Encoding::Utf8    ? Utf8PageCaptionLine
         : encoding == Encoding::EucJp ? EucJpPageCaptionLine
                                       : PageCaptionLine;
}
constexpr std::string_view BackLinkWordIn(Encoding encoding) {
  return encoding == Encoding::Utf8    ? Utf8BackLinkWord
         : encoding == Encoding::EucJp ? EucJpBackLinkWord
                                       : BackLinkWord;
}
constexpr std::string_view CharsetLineIn(Encoding encoding) {
  return encoding == Encoding::Utf8    ? Utf8CharsetLine
         : encoding == Encoding::EucJp ? EucJpCharsetLine
                                       : std::string_view();
}

}  // namespace tesvon::platform
