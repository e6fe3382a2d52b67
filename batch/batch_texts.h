#pragma once
// Every text of the batch tool's own: its usage, its help (but for the
// options, which the manual page describes) and the reasons it gives for
// refusing a command line. The messages about logs and files are
// the core's, the same as the window shows.
//
// The texts here are English; what the user reads goes through Tr(), which
// gives the Japanese of batch/po/ja.po to a Japanese user. Every text shown
// through Tr() is listed in Translated below, and the tests hold the
// catalog to that list: a text changed here and not there is found.

#include <string_view>

namespace tesvon::batch::texts {

inline constexpr std::string_view Program = "tesvon-batch";

// Starts every line on standard error.
inline constexpr std::string_view ErrorPrefix = "tesvon-batch: ";

inline constexpr std::string_view Synopsis =
    "usage: tesvon-batch [--asc | --desc] [--text] [--width TEXT] [-o DIR] [-j N] [--index FILE] "
    "[--force] [--prune] [-n] LOG|FOLDER...";

inline constexpr std::string_view TryHelp = "Try 'tesvon-batch --help' for more information.";

// The help is HelpIntro, the options as the manual page describes them (made
// from its OPTIONS section at build time, see help.h) and HelpClosing.
inline constexpr std::string_view HelpIntro =
    "Converts saved forum logs (Shift_JIS, UTF-8 or EUC-JP text) into an HTML\n"
    "page and a reverse text file, as the Tesvon window does. At least one export\n"
    "option (--asc, --desc, --text) is needed; the exports run for every LOG in the\n"
    "order first given, and a repeated option counts once.\n"
    "\n"
    "Options:\n";

inline constexpr std::string_view HelpClosing =
    "\n"
    "A FOLDER stands for every log below it, at any depth, in the order of their\n"
    "paths; names starting with \".\", the outputs beside their logs (NAME.htm,\n"
    "NAME.R) and binary files are passed over, and a text file that holds no\n"
    "document is skipped as no log.\n"
    "\n"
    "Standard output: for every log read, its path, \": \" and the number of\n"
    "documents and lines read; for every file written, its name; when more than\n"
    "one file was tried, a count of the logs converted, the logs up to date (with\n"
    "-o or --index, which keep an archive), the files skipped and the failures.\n"
    "Standard error: every failure, one line each, starting with\n"
    "\"tesvon-batch: \". A LOG that cannot be read, is empty or holds no document\n"
    "has its exports skipped; the run goes on. When standard error is a terminal\n"
    "and several files are tried, a progress line \"[k/N] LOG\" is shown there\n"
    "while the run lasts.\n"
    "\n"
    "Exit status: 0 when every step succeeded, 1 when any failed, 2 for a usage\n"
    "error or an archive another run holds (nothing is read or written then).\n";

// After ErrorPrefix, with the reason, when results could not be written.
inline constexpr std::string_view StdoutFailed = "標準出力に書き込めませんでした。";

// Run messages about logs, in the product's Japanese under every locale, as
// the core's messages are. After a file's path: a file found below a FOLDER
// that holds no document, and a LOG named on its own that holds none.
inline constexpr std::string_view SkippedNoDocument =
    ": 文書がないため、ログではないとして飛ばしました";
inline constexpr std::string_view NoDocument =
    ": Shift_JIS、UTF-8、EUC-JP "
    "のいずれで読んでも文書が見つかりませんでした。出力は作りませんでした。";
// After a file's path: a file found below a FOLDER with a line that starts
// with the search key's words but no header line before one.
inline constexpr std::string_view NoHeaderMatched =
    ": "
    "「検索キー」で始まる行はありますが、見出し行の形に合う行がないため、文書が見つかりませんでした"
    "。"
    "出力は作りませんでした。";
// The last line of a run that tried more than one file:
// "変換したログ 3 件、飛ばしたファイル 1 件、失敗 0 件".
inline constexpr std::string_view CountConverted = "変換したログ ";
inline constexpr std::string_view CountSkipped = " 件、飛ばしたファイル ";
inline constexpr std::string_view CountFailed = " 件、失敗 ";
inline constexpr std::string_view CountEnd = " 件";

// An archive's run (archive.h), in the product's Japanese like the other
// run messages. After a log's path: a log whose outputs are up to date, and
// a log that is gone from below a FOLDER of the run.
inline constexpr std::string_view UpToDate = ": 変更がないため飛ばしました";
inline constexpr std::string_view Gone = ": 見つからないため、アーカイブと索引から外しました";
// After an output's path: one the run did not ask for, whose log changed;
// a gone log's output removed by --prune, or left because it was changed
// after the tool wrote it.
inline constexpr std::string_view Stale =
    ": この実行では作らない出力で、ログが変わったため古くなりました（索引から外しました）";
inline constexpr std::string_view Pruned = ": 削除しました";
inline constexpr std::string_view PruneLeft = ": 書いた後に変更されているため削除しませんでした";
// After a FOLDER's path, when it cannot be read: nothing below it is gone.
inline constexpr std::string_view FolderKept =
    ": 読めないため、その下のログはアーカイブにそのまま残しました";
// -n: what a run would do, before a path.
inline constexpr std::string_view WouldConvert = "変換します: ";
inline constexpr std::string_view WouldSkip = "変更なし: ";
inline constexpr std::string_view WouldDrop = "アーカイブから外します: ";
inline constexpr std::string_view WouldRemove = "削除します: ";
// "変換したログ 3 件、変更なし 300 件、飛ばしたファイル 1 件、失敗 0 件": the
// part a run that found logs up to date adds after CountConverted's number.
inline constexpr std::string_view CountUpToDate = " 件、変更なし ";
// The last line of the index of an archive: "このアーカイブのログ 306 件".
inline constexpr std::string_view ArchiveCount = "このアーカイブのログ ";
// A catalogue that is there but is not taken, after ErrorPrefix:
// CatalogueDistrusted, its path, the reason, DistrustEnd.
inline constexpr std::string_view CatalogueDistrusted = "アーカイブの目録を使えません: ";
inline constexpr std::string_view CatalogueTruncated = "（途中で切れています）";
inline constexpr std::string_view CatalogueCorrupt = " 行目が目録の形ではありません）";
inline constexpr std::string_view CatalogueNewer = "（新しい版の tesvon-batch が書いた目録です）";
inline constexpr std::string_view CatalogueOutside = " 行目がアーカイブの外を指しています）";
inline constexpr std::string_view CatalogueUnreadable = "（読み込めません）";
inline constexpr std::string_view DistrustEnd =
    "。渡されたログをすべて変換し、目録を新しく作ります。";
// After ErrorPrefix and the index's path: an index no catalogue recorded.
inline constexpr std::string_view IndexLeft =
    ": 目録に記録のない索引なので書き換えませんでした。ツリー全体をもう一度変換するか、"
    "--force を付けると書き直します。";
// After ErrorPrefix, with the archive's folder: another run holds it.
inline constexpr std::string_view ArchiveBusy =
    "別の tesvon-batch がこのアーカイブを更新しています。終わってからもう一度実行してください: ";
inline constexpr std::string_view ArchiveNotLocked = "アーカイブをロックできません: ";

// Reasons for a usage error, after ErrorPrefix.
inline constexpr std::string_view EmptyLogName = "empty LOG name";
inline constexpr std::string_view NoLog = "no LOG given";
inline constexpr std::string_view NoExport = "no export option given (--asc, --desc or --text)";
inline constexpr std::string_view AscWithDesc =
    "--asc and --desc both write LOG.htm; give one of them";
inline constexpr std::string_view UnknownOption = "unknown option: ";
inline constexpr std::string_view NeedsValue = " needs a value";  // after the option
inline constexpr std::string_view BadJobs = "-j needs a whole number from 1 up, not: ";
// The page's limits, exporting::MinLineWidth and MaxLineWidth (held to
// them where the text is used).
inline constexpr std::string_view BadWidth = "--width needs a whole number from 1 to 32766, not: ";
inline constexpr std::string_view NoFolder = "-o: no such folder: ";
inline constexpr std::string_view NotFolder = "-o: not a folder: ";
inline constexpr std::string_view SameName = "-o: two LOGs would write the same files: ";
inline constexpr std::string_view OutputIsLog = "an output would replace one of the LOGs: ";
inline constexpr std::string_view SameLog = "one file given twice as LOG: ";
inline constexpr std::string_view SameOutput = "two LOGs would write the same file: ";
inline constexpr std::string_view IndexIsLog = "--index would replace one of the LOGs: ";
inline constexpr std::string_view IndexIsOutput = "--index would replace an output of the run: ";
inline constexpr std::string_view And = " and ";
inline constexpr std::string_view PruneWithoutArchive =
    "--prune removes the outputs an archive recorded; give -o DIR or --index FILE";

// Every text above that the user reads in their language.
inline constexpr std::string_view Translated[] = {
    Synopsis,   TryHelp,       HelpIntro,     HelpClosing,         EmptyLogName, NoLog,
    NoExport,   AscWithDesc,   UnknownOption, NeedsValue,          BadJobs,      BadWidth,
    NoFolder,   NotFolder,     SameName,      OutputIsLog,         SameLog,      SameOutput,
    IndexIsLog, IndexIsOutput, And,           PruneWithoutArchive,
};

}  // namespace tesvon::batch::texts
