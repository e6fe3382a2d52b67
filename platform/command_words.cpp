/*
 * Reads a command line into words by argv rules and expands the unquoted wildcards against a
 * folder's entries. SplitCommandLine marks, byte by byte, which "*" and "?" stood outside quotes;
 * ExpandPattern cuts the pattern at PatternFolder, keeps the names MatchesPattern accepts with
 * those marks aligned to the last part, sorts them with NameBefore and puts the folder back in
 * front. Matching steps through UTF-8 characters, not bytes.
 */
#include "platform/command_words.h"

#include <algorithm>
#include <cstddef>

namespace tesvon::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The characters of UTF-8 text, each a run of its bytes: "?" stands for one
// character, not one byte.
std::vector<std::string_view> Characters(std::string_view text) {
  // A character is its first byte and the continuation bytes (10xxxxxx) after it: "é" as C3 A9 is
  // one view of two bytes.
  std::vector<std::string_view> characters;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    characters.push_back(text.substr(i, end - i));
    i = end;
  }
  return characters;
}

bool SameCharacter(std::string_view a, std::string_view b) {
  // Only single bytes fold case, and only a to z; longer characters must be the same bytes.
  if (a.size() != 1 || b.size() != 1) return a == b;
  return Folded(a[0]) == Folded(b[0]);
}

bool NameBefore(const std::string& a, const std::string& b) {
  // Folded bytes first, then the shorter name, then plain bytes, so names differing only in case
  // still get one order: "A.log" before "a.log".
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(Folded(a[i]));
    const auto y = static_cast<unsigned char>(Folded(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

std::vector<CommandWord> SplitCommandLine(std::string_view line) {
  std::vector<CommandWord> words;
  std::size_t i = 0;
  // The program's name.
  CommandWord program;
  if (i < line.size() && line[i] == '"') {
    ++i;
    while (i < line.size() && line[i] != '"') program.text += line[i++];
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && !IsBlank(line[i])) program.text += line[i++];
  }
  words.push_back(std::move(program));
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size()) return words;

  CommandWord word;
  // 1 inside a quoted stretch, 0 outside; 2 for a moment, after a quote
  // that closes one.
  int quotes = 0;
  std::size_t backslashes = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (IsBlank(c) && quotes == 0) {
      words.push_back(std::move(word));
      word = {};
      while (i < line.size() && IsBlank(line[i])) ++i;
      if (i == line.size()) return words;
      backslashes = 0;
    } else if (c == '\\') {
      word.text += c;
      ++backslashes;
      ++i;
    } else if (c == '"') {
      // The backslashes before a quote: half of them stay, and an odd one
      // left over makes the quote a character.
      word.text.resize(word.text.size() - (backslashes + 1) / 2);
      if (backslashes % 2 == 1)
        word.text += '"';
      else
        ++quotes;
      backslashes = 0;
      ++i;
      // Quotes in a row, counted on from the one that opened the stretch:
      // every third is a character.
      while (i < line.size() && line[i] == '"') {
        // Outside a stretch, three quotes in a row: the first opens (1), the second makes 2, the
        // third makes 3 and is kept as a character, leaving 0.
        if (++quotes == 3) {
          word.text += '"';
          quotes = 0;
        }
        ++i;
      }
      // A lone closing quote leaves 2, which is outside a stretch.
      if (quotes == 2) quotes = 0;
    } else {
      const bool wildcard = (c == '*' || c == '?') && quotes == 0;
      if (wildcard) {
        word.pattern = true;
        // Marks are made only once a wildcard shows up: blanks up to this byte, then the mark at
        // its index.
        word.wildcards.resize(word.text.size(), ' ');
        word.wildcards += WildcardMark;
      }
      word.text += c;
      backslashes = 0;
      ++i;
    }
  }
  words.push_back(std::move(word));
  // A word with no wildcard gets all blanks here, not an empty string, so MatchesPattern takes
  // none of its "*" or "?" as wild.
  for (CommandWord& each : words) each.wildcards.resize(each.text.size(), ' ');
  return words;
}

std::string_view PatternFolder(std::string_view pattern) {
  // "logs\*.log" gives "logs\", "C:*.log" gives "C:", "*.log" an empty folder.
  const std::size_t cut = pattern.find_last_of("\\/:");
  return cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
}

bool MatchesPattern(std::string_view name, std::string_view patternName,
                    std::string_view wildcards) {
  const auto wild = [&](std::string_view character) {
    // The views come from Characters over patternName, so the pointer difference is the
    // character's byte index, which indexes the marks.
    const auto at = static_cast<std::size_t>(character.data() - patternName.data());
    return wildcards.empty() || (at < wildcards.size() && wildcards[at] == WildcardMark);
  };
  const std::vector<std::string_view> text = Characters(name);
  std::vector<std::string_view> pattern = Characters(patternName);
  // Which of the pattern's characters are wildcards, "*" or "?".
  std::vector<char> kind;
  for (const std::string_view c : pattern)
    kind.push_back((c == "*" || c == "?") && wild(c) ? c[0] : 0);
  // With both stars wild, "*.*" becomes "*", so names without a dot match too.
  if (patternName == "*.*" && kind[0] == '*' && kind[2] == '*') {
    pattern.resize(1);
    kind.resize(1);
  }
  // The last "*" seen and where in the name its run ended; on a mismatch
  // that run grows by one character.
  std::size_t t = 0, p = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && kind[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (kind[p] == '?' || SameCharacter(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // "*.log" on "a.b.log": the run after the star fails at "b", and the star grows until its
      // run is "a.b".
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && kind[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ExpandPattern(std::string_view pattern, std::vector<std::string> names) {
  return ExpandPattern(CommandWord{std::string(pattern), true, {}}, std::move(names));
}

std::vector<std::string> ExpandPattern(const CommandWord& word, std::vector<std::string> names) {
  const std::string_view pattern = word.text;
  const std::string_view folder = PatternFolder(pattern);
  const std::string_view last = pattern.substr(folder.size());
  const std::string_view wildcards = word.wildcards.empty()
                                         ? std::string_view()
                                         : std::string_view(word.wildcards).substr(folder.size());
  std::erase_if(names, [&](const std::string& name) {
    return name == "." || name == ".." || !MatchesPattern(name, last, wildcards);
  });
  if (names.empty()) return {std::string(pattern)};
  // Sorted before the folder goes back, so the order is by name alone.
  std::sort(names.begin(), names.end(), NameBefore);
  for (std::string& name : names) name.insert(0, folder);
  return names;
}

}  // namespace tesvon::platform
