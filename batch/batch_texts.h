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
    "LOG|FOLDER...";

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
    "one file was tried, a count of the logs converted, the files skipped and the\n"
    "failures. Standard error: every failure, one line each, starting with\n"
    "\"tesvon-batch: \". A LOG that cannot be read, is empty or holds no document\n"
    "has its exports skipped; the run goes on. When standard error is a terminal\n"
    "and several files are tried, a progress line \"[k/N] LOG\" is shown there\n"
    "while the run lasts.\n"
    "\n"
    "Exit status: 0 when every step succeeded, 1 when any failed, 2 for a usage\n"
    "error (nothing is read or written then).\n";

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

// Every text above that the user reads in their language.
inline constexpr std::string_view Translated[] = {
    Synopsis,    TryHelp,       HelpIntro,  HelpClosing, EmptyLogName, NoLog,         NoExport,
    AscWithDesc, UnknownOption, NeedsValue, BadJobs,     BadWidth,     NoFolder,      NotFolder,
    SameName,    OutputIsLog,   SameLog,    SameOutput,  IndexIsLog,   IndexIsOutput, And,
};

}  // namespace tesvon::batch::texts
