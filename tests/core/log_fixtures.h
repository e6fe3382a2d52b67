#pragma once
// Builders for small logs: lines are written in UTF-8 for readability and
// stored as Shift_JIS bytes with CR LF, as the forum saves them.

#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/test_files.h"

namespace tesvon::testing {

// A header line: number (columns 1-3), three blanks, id (7-14), two blanks,
// date (17-21), a blank, size (23-28), a blank, title (30 on). Each field is
// taken as given, so callers control every column.
inline std::string Header(std::string_view number, std::string_view id, std::string_view date,
                          std::string_view size, std::string_view title) {
  std::string line;
  line.append(number).append("   ").append(id).append("  ").append(date);
  line.append(" ").append(size).append(" ").append(title);
  return line;
}

// A second line holding the search key marker.
inline std::string KeyLine(std::string_view rest = " 登山 入門") {
  return std::string("検索キー：") + std::string(rest);
}

// The log file's bytes: every line converted and followed by CR LF.
inline std::string Log(std::initializer_list<std::string> utf8Lines) {
  std::string bytes;
  for (const auto& line : utf8Lines) bytes += Sjis(line) + "\r\n";
  return bytes;
}

}  // namespace tesvon::testing
