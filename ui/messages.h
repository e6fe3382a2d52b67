#pragma once
// Every text the program shows the user, in one place, so that changing what
// the tool says is a change here and nowhere else: the messages that cross
// the dialog seam (UTF-8, as every text there) and the short reasons behind
// failures, from errno values. The window's captions and menus are in the
// form (ui/form.h); the batch tool's usage texts in batch/batch_texts.h; the
// words the page itself carries stay with the page (export/page_words.h).
// What only one system or toolkit says stays with its front-end: the
// documents the help names, the Qt program's line about a missing graphical
// session (qt/graphical_session.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/file_picker.h"

namespace tesvon::ui {

// The title of every message box that names no title of its own.
inline constexpr std::string_view AppTitle = "Tesvon";

// The open dialog's one filter: every file, whatever its name.
inline constexpr std::string_view EveryFilePatterns[] = {"*.*"};
inline constexpr FileFilter OpenFilters[] = {{"すべてのﾌｧｲﾙ (*.*)", EveryFilePatterns}};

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

// WidthRefusedText for the limits the page accepts.
std::string WidthRefusedText();

// A short reason for an errno value, platform::NotRegularFile or
// platform::Utf16File, ending in "。".
std::string DescribeError(int error);

// The help command's text: what the tool does, how to use it in three
// steps, where the outputs go, which logs it reads, and where to read more:
// `documents` and tesvon-batch --help. Which documents come with the program
// is the front-end's to say ("man tesvon" where manual pages are installed).
std::string HelpText(std::string_view documents);

// The version command's text. The window's own words and kept as they are;
// the release number of the project is platform::ProjectVersion.
inline constexpr std::string_view VersionText = "Mivarel Ver0.1 Mar.14.1999";

}  // namespace tesvon::ui
