#pragma once
// Every text the core shows the user, in one place, so that changing what
// the tool says is a change here and nowhere else:
//   - the messages that cross the dialog seam (UTF-8, as every text there);
//   - the short reasons behind failures, from errno values;
//   - the words the page itself carries, as code page 932 byte constants:
//     they go into the page as they are, so no converter is needed to get
//     them right (each is spelled in UTF-8 in its comment).
// The window's captions and menus are the window's own and live in app/;
// the batch tool's usage texts live in batch/batch_texts.h.

#include <cstdint>
#include <string>
#include <string_view>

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

// A short reason for an errno value or NotRegularFile, ending in "。".
std::string DescribeError(int error);

// "<CAPTION>　タイトル一覧  </CAPTION>", the caption line of the page's index.
inline constexpr std::string_view PageCaptionLine =
    "<CAPTION>\x81\x40\x83\x5E\x83\x43\x83\x67\x83\x8B\x88\xEA\x97\x97  </CAPTION>";

// "戻る", the link from a document's section back to its index entry.
inline constexpr std::string_view BackLinkWord = "\x96\xDF\x82\xE9";

}  // namespace tesvon::platform
