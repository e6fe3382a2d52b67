#pragma once
// Windows command lines and the words the system splits them into, shared
// by the test of the program's own split and, on Windows, by the test that
// holds the system's CommandLineToArgvW to the same table.

#include <string>
#include <vector>

namespace tesvon::testing {

struct CommandLineCase {
  const char* line;
  std::vector<std::string> words;  // the program's name first
  std::vector<bool> patterns;      // which are unquoted patterns; empty: not checked
};

inline const std::vector<CommandLineCase> kCommandLineCases = {
    {"prog", {"prog"}, {false}},
    {"prog a  b ", {"prog", "a", "b"}, {}},
    {"prog\ta\t\tb", {"prog", "a", "b"}, {}},
    {"\"C:\\Program Files\\t.exe\" x", {"C:\\Program Files\\t.exe", "x"}, {}},
    {"\"C:\\a b\\t.exe\"x y", {"C:\\a b\\t.exe", "x", "y"}, {}},
    {"C:\\a\\\"t.exe x", {"C:\\a\\\"t.exe", "x"}, {}},
    {"prog \"a b\" c", {"prog", "a b", "c"}, {}},
    {"prog a\\\\b", {"prog", "a\\\\b"}, {}},
    {"prog a\\\\\\\"b", {"prog", "a\\\"b"}, {}},
    {"prog a\\\\\"b c\"", {"prog", "a\\b c"}, {}},
    {"prog \"a\\\\\" b", {"prog", "a\\", "b"}, {}},
    {"prog a\\", {"prog", "a\\"}, {}},
    {"prog \"a\"\"b\"", {"prog", "a\"b"}, {}},
    {"prog \"\"\"a\"\"\"", {"prog", "\"a\""}, {}},
    {"prog \"\" x", {"prog", "", "x"}, {}},
    {"prog \"a b", {"prog", "a b"}, {}},
    {"prog a\"b\"c d", {"prog", "abc", "d"}, {}},
    {"prog *.log \"*.log\" a\"*\".log dir\\*.txt --asc",
     {"prog", "*.log", "*.log", "a*.log", "dir\\*.txt", "--asc"},
     {false, true, false, false, true, false}},
    {"prog \"D:\\ログ\\*.log\" D:\\ログ\\過去?.log \"a b\"*",
     {"prog", "D:\\ログ\\*.log", "D:\\ログ\\過去?.log", "a b*"},
     {false, false, true, true}},
};

}  // namespace tesvon::testing
