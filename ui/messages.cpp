/*
 * Builds every user-facing message by joining fixed Japanese phrases with numbers, shown file
 * names and error reasons. DescribeError turns an errno value, or either of the two platform
 * codes, into one sentence. It falls back to the system's own wording for any other value.
 * UnreadableText and NotWrittenText append that sentence to the file's shown name.
 */
#include "ui/messages.h"

#include <cerrno>

#include "export/html_page.h"
#include "platform/file_errors.h"
#include "text/numbers.h"
#include "text/shown_name.h"

namespace tesvon::ui {

std::string LoadSummaryText(std::int64_t documents, std::int64_t lines) {
  return text::IntToText(documents) + " 文書　" + text::IntToText(lines) + "　行　読込ました";
}

std::string UnreadableText(std::string_view path, int error) {
  return text::ShownName(path) + "を読み込めませんでした。" + DescribeError(error);
}

std::string WrittenText(std::string_view path) { return text::ShownName(path) + "を作成しました"; }

std::string NotWrittenText(std::string_view path, int error) {
  return text::ShownName(path) + "を作成できませんでした。" + DescribeError(error);
}

std::string WidthRefusedText(std::int64_t minimum, std::int64_t maximum) {
  return "１行の文字数には " + text::IntToText(minimum) + " から " + text::IntToText(maximum) +
         " までの整数を指定してください。";
}

std::string WidthRefusedText() {
  // The no-argument form passes the page's own limits, so the refusal always names the range the
  // exporter checks.
  return WidthRefusedText(exporting::MinLineWidth, exporting::MaxLineWidth);
}

std::string DescribeError(int error) {
  switch (error) {
    case ENOENT:
      return "ファイルまたはフォルダが見つかりません。";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました。";
    case EISDIR:
      return "指定した名前はフォルダです。";
    case ENOTDIR:
      return "パスの途中がフォルダではありません。";
    case EROFS:
      return "読み取り専用の場所です。";
    case ENOSPC:
#ifdef EDQUOT  // no disk quotas in Windows' C library
    // Disk quota exhaustion reads the same as a full disk; the case exists only where the C
    // library defines EDQUOT.
    case EDQUOT:
#endif
      return "ディスクの空き容量が足りません。";
    case EIO:
      return "入出力エラーが発生しました。";
    case ENAMETOOLONG:
      return "ファイル名が長すぎます。";
    case ENOMEM:
      return "メモリが足りません。";
    // The platform codes share this switch with errno values, so each must differ from every errno
    // listed above.
    case platform::NotRegularFile:
      return "通常のファイルではありません（パイプやデバイスは読み込めません）。";
    case platform::Utf16File:
      return "UTF-16 で保存されたファイルです。Shift_JIS か UTF-8 で保存し直してください。";
    default:
      // The system's own words, in the user's language where it has them.
      return "エラーが発生しました（" + platform::SystemErrorText(error) + "）。";
  }
}

std::string HelpText(std::string_view documents) {
  // Step two's range is written out here rather than taken from exporting::MinLineWidth and
  // MaxLineWidth. A change to those limits needs this text changed as well.
  return "トルメアは、掲示板の過去ログ（保存したテキスト）を、目次の付いた HTML "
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
         "詳しくは " +
         std::string(documents) + " と tesvon-batch --help をご覧ください。";
}

}  // namespace tesvon::ui
