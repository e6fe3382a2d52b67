/*
 * Parses the built-in PO catalog and looks texts up in it. ParsePoCatalog reads line by line,
 * tracking whether msgid or msgstr text is being gathered, and AppendQuoted decodes each quoted
 * piece; a blank line, a new msgid or the end stores the entry. UseJapanese sets the flag Tr
 * reads, parsing the catalog first.
 */
#include "batch/translations.h"

#include <cstdlib>

namespace tesvon::batch {

// The text of batch/po/ja.po, built into the program by CMake.
extern const std::string_view JapanesePo;

namespace {

// The quoted string that `line` holds from `at` on, its escapes resolved,
// appended to `text`. False when it is no well-formed quoted string.
bool AppendQuoted(std::string_view line, std::size_t at, std::string& text) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at >= line.size() || line[at] != '"') return false;
  // For `msgid "a\"b"`, `at` is at the opening quote and `text` gains a"b.
  for (std::size_t i = at + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      // Only blanks or a carriage return may follow the closing quote.
      for (std::size_t j = i + 1; j < line.size(); ++j)
        if (line[j] != ' ' && line[j] != '\t' && line[j] != '\r') return false;
      return true;
    }
    if (c != '\\') {
      text += c;
      continue;
    }
    // A backslash that ends the line escapes nothing and fails.
    if (++i == line.size()) return false;
    switch (line[i]) {
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case '"':
        text += '"';
        break;
      case '\\':
        text += '\\';
        break;
      // Escapes other than these four are refused, not kept.
      default:
        return false;
    }
  }
  return false;
}

bool gJapanese = false;

}  // namespace

bool ParsePoCatalog(std::string_view po, Catalog& catalog, std::string& problem) {
  enum class Field { None, Id, Str };
  Field field = Field::None;
  std::string id;
  std::string str;
  bool haveEntry = false;
  const auto finish = [&] {
    // The header's empty msgid and untranslated entries are dropped; a repeated msgid keeps the
    // later msgstr.
    if (haveEntry && !id.empty() && !str.empty()) catalog[id] = str;
    id.clear();
    str.clear();
    haveEntry = false;
    field = Field::None;
  };
  std::size_t lineNumber = 0;
  while (!po.empty()) {
    const std::size_t end = po.find('\n');
    std::string_view line = po.substr(0, end);
    po.remove_prefix(end == std::string_view::npos ? po.size() : end + 1);
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto fail = [&] {
      problem = "line " + std::to_string(lineNumber) + ": " + std::string(line);
      return false;
    };
    // Comments leave the entry open; only a blank line ends it.
    if (line.empty() || line.front() == '#') {
      if (line.empty()) finish();
      continue;
    }
    if (line.starts_with("msgid ")) {
      // A msgid still waiting for its msgstr cannot be followed by another.
      if (field == Field::Id || (haveEntry && field != Field::Str)) return fail();
      finish();
      haveEntry = true;
      field = Field::Id;
      // Offset 5 is the space after msgid, which AppendQuoted skips.
      if (!AppendQuoted(line, 5, id)) return fail();
    } else if (line.starts_with("msgstr ")) {
      if (field != Field::Id) return fail();
      field = Field::Str;
      if (!AppendQuoted(line, 6, str)) return fail();
    } else if (line.front() == '"') {
      if (field == Field::None) return fail();
      if (!AppendQuoted(line, 0, field == Field::Id ? id : str)) return fail();
    } else {
      return fail();
    }
  }
  if (field == Field::Id) {
    problem = "the last msgid has no msgstr";
    return false;
  }
  finish();
  return true;
}

const Catalog& JapaneseCatalog() {
  // Parsed once, on first use; C++ makes the static's initialisation thread-safe.
  static const Catalog Loaded = [] {
    Catalog parsed;
    std::string problem;
    // The catalog is checked by the tests; a broken one is a build's fault,
    // and the tool must not run with half its texts.
    if (!ParsePoCatalog(JapanesePo, parsed, problem)) std::abort();
    return parsed;
  }();
  return Loaded;
}

void UseJapanese(bool japanese) {
  // Loading here makes a broken catalog abort in UseJapanese rather than at the first Tr.
  if (japanese) JapaneseCatalog();
  gJapanese = japanese;
}

bool UsingJapanese() { return gJapanese; }

std::string_view Tr(std::string_view english) {
  if (!gJapanese) return english;
  const Catalog& catalog = JapaneseCatalog();
  const auto found = catalog.find(english);
  return found == catalog.end() ? english : std::string_view(found->second);
}

}  // namespace tesvon::batch
