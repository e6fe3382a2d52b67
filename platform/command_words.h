#pragma once
// A Windows command line read as the program's arguments, with the wildcard
// patterns the user left unquoted expanded, as Windows console programs do:
// the shells there (cmd, PowerShell) hand "*.log" over as it was typed.
// Pure text work, the same on every system; the listing of a pattern's
// folder is the Windows half's.

#include <string>
#include <string_view>
#include <vector>

namespace tesvon::platform {

// One word of a command line.
struct CommandWord {
  std::string text;      // UTF-8, as the program receives it
  bool pattern = false;  // holds a "*" or "?" that no quotes enclosed
  // For each byte of `text`, WildcardMark where it is a "*" or "?" that no
  // quotes enclosed, a blank elsewhere: in "*"b* only the last "*" stands
  // for other characters.
  std::string wildcards;
};

inline constexpr char WildcardMark = 'w';

// Splits a Windows command line (UTF-8) into its words by the rules of
// CommandLineToArgvW, which the C runtime follows too: words end at blanks
// and tabs outside quotes; a quote opens or closes a quoted stretch and is
// dropped; backslashes are taken as they are unless a quote follows them,
// when each pair gives one backslash and an odd one left makes the quote a
// character; inside quotes, every third quote in a row is a character. The
// first word, the program's name, ends at the next quote when it starts
// with one and at the first blank otherwise, with no other rule.
std::vector<CommandWord> SplitCommandLine(std::string_view line);

// Where the names a pattern may match are listed: its folder part as typed
// (up to its last "\", "/" or drive ":"), empty for the current folder.
std::string_view PatternFolder(std::string_view pattern);

// Whether a name matches the last part of a pattern: "*" stands for any run
// of characters, "?" for exactly one, letters match without regard to case
// (for A to Z), and "*.*" matches every name, as on Windows. `wildcards`,
// as CommandWord's for the pattern's last part, tells which "*" and "?" are
// wildcards; empty, every one is. One that is not stands for itself.
bool MatchesPattern(std::string_view name, std::string_view patternName,
                    std::string_view wildcards = {});

// What a pattern stands for: each of `names` (the entries of its folder)
// that its last part matches, after its folder part as typed, sorted by
// name (without regard to case for A to Z, then by character); "." and
// ".." never. A pattern that matches nothing stands for itself, so that it
// is reported as a name that is not there.
std::vector<std::string> ExpandPattern(std::string_view pattern, std::vector<std::string> names);
// The same for a word of the command line, of which only the unquoted "*"
// and "?" are wildcards.
std::vector<std::string> ExpandPattern(const CommandWord& word, std::vector<std::string> names);

}  // namespace tesvon::platform
