#pragma once
// Every text the program shows the user, in one place, so that changing what
// the tool says is a change here and nowhere else: the messages that cross
// the dialog seam (UTF-8, as every text there) and the short reasons behind
// failures, from errno values. The window's captions and menus are in the
// form (ui/form.h); the batch tool's usage texts in batch/batch_texts.h; the
// words the page itself carries stay with the page (export/page_words.h).

#include <cstdint>
#include <string>
#include <string_view>

namespace tesvon::ui {

// The title of every message box that names no title of its own.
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

// WidthRefusedText for the limits the page accepts.
std::string WidthRefusedText();

// A short reason for an errno value, platform::NotRegularFile or
// platform::Utf16File, ending in "。".
std::string DescribeError(int error);

// The help command's text: what the tool does, how to use it in three
// steps, where the outputs go, which logs it reads, and where to read more
// (the manual pages on Linux, the README that comes with the Windows build).
inline constexpr std::string_view HelpText =
    "トルメアは、掲示板の過去ログ（保存したテキスト）を、目次の付いた HTML "
    "ページと、文書を逆の順に並べたテキストに変換します。\n"
    "\n"
    "使い方\n"
    "１．ﾌｧｲﾙ → ＢＢＳテキストを開く（Ctrl+O）で過去ログを選びます。\n"
    "２．「１行の文字数を指定」に、ページの本文の１行の文字数（1～32766）を入れます。\n"
    "３．ボタンを押します。\n"
    "　昇順HTML作成：目次がファイルの順のページ\n"
    "　降順ＨＴＭＬ作成：目次が文書の逆順のページ\n"
    "　降順テキスト作成：文書を逆の順に並べたテキスト\n"
    "\n"
    "出力はログと同じフォルダに作られます。ページは「ログの名前.htm」、テキストは"
    "「ログの名前.R」です。同じ名前の古いファイルは、新しいファイルが全部書けたときに"
    "置き換えられます。\n"
    "\n"
    "読めるログの文字コード：Shift_JIS（CP932）、UTF-8、EUC-JP。\n"
    "\n"
#ifdef _WIN32
    "詳しくは README-Windows.txt と tesvon-batch --help をご覧ください。";
#else
    "詳しくは man tesvon と tesvon-batch --help をご覧ください。";
#endif

// The version command's text. The window's own words and kept as they are;
// the release number of the project is platform::ProjectVersion.
inline constexpr std::string_view VersionText = "Mivarel Ver0.1 Mar.14.1999";

// The one line, without its line end, with which the window program says it
// needs a graphical session: Japanese or English after the user's language.
std::string NoGraphicalSessionText(bool japanese);

}  // namespace tesvon::ui
