#include "batch/catalogue.h"

#include <array>
#include <charconv>
#include <system_error>
#include <utility>

#include "text/well_formed_utf8.h"

namespace tesvon::batch {
namespace {

constexpr std::string_view FirstWord = "tesvon-catalogue";
constexpr std::string_view HexDigits = "0123456789ABCDEF";

std::string_view KindName(exporting::OutputKind kind) {
  switch (kind) {
    case exporting::OutputKind::Page:
      return "page";
    case exporting::OutputKind::ReverseText:
      return "text";
  }
  return "page";
}

bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

// ---- Writing

void AddEscaped(std::string& out, std::string_view field) {
  // What needs no escape goes out in runs: most fields are nothing else.
  std::size_t from = 0;
  std::size_t i = 0;
  while (i < field.size()) {
    const auto b = static_cast<unsigned char>(field[i]);
    if (b >= 0x80) {
      const std::size_t length = text::Utf8CharLength(field.substr(i));
      if (length != 0) {
        i += length;
        continue;
      }
    } else if (!IsControl(b) && b != '\\') {
      ++i;
      continue;
    }
    out.append(field.substr(from, i - from));
    out += '\\';
    switch (b) {
      case '\\':
        out += '\\';
        break;
      case '\t':
        out += 't';
        break;
      case '\r':
        out += 'r';
        break;
      case '\n':
        out += 'n';
        break;
      default:
        // A control character, or a byte that starts no well-formed UTF-8
        // character: the next byte is looked at afresh.
        out += 'x';
        out += HexDigits[b >> 4];
        out += HexDigits[b & 0xF];
    }
    from = ++i;
  }
  out.append(field.substr(from));
}

template <typename Number>
void AddNumber(std::string& out, Number number) {
  std::array<char, 24> digits;
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  out.append(digits.data(), static_cast<std::size_t>(result.ptr - digits.data()));
}

void AddStamp(std::string& out, const platform::FileStamp& stamp) {
  out += '\t';
  AddNumber(out, stamp.size);
  out += '\t';
  AddNumber(out, stamp.modified);
  out += '\t';
  AddNumber(out, stamp.changed);
}

void AddField(std::string& out, std::string_view field) {
  out += '\t';
  AddEscaped(out, field);
}

// ---- Reading

// A line's fields, split at each tab, as views into the catalogue's bytes.
struct Fields {
  // The most a record has: a log line.
  static constexpr std::size_t Most = 13;
  std::array<std::string_view, Most> at;
  // More than Most when the line has more fields than any record.
  std::size_t count = 0;

  std::string_view operator[](std::size_t i) const { return at[i]; }
};

Fields SplitFields(std::string_view line) {
  Fields fields;
  std::size_t start = 0;
  for (;;) {
    if (fields.count == Fields::Most) {
      ++fields.count;
      return fields;
    }
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.at[fields.count++] = line.substr(start);
      return fields;
    }
    fields.at[fields.count++] = line.substr(start, tab - start);
    start = tab + 1;
  }
}

// The whole field as a decimal number of that type: no sign but a "-" where
// the type has one, no space, nothing beyond the type's range.
template <typename Number>
bool ReadNumber(std::string_view field, Number& number) {
  const char* end = field.data() + field.size();
  const auto result = std::from_chars(field.data(), end, number);
  return result.ec == std::errc{} && result.ptr == end;
}

bool ReadCount(std::string_view field, std::int64_t& count) {
  return ReadNumber(field, count) && count >= 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The field's bytes with its escapes undone. A raw control character is
// refused with a wrong escape: the writer escapes every one, so one found
// raw (a CR from a line end turned into CRLF) means the file was changed by
// something else.
bool Unescape(std::string_view field, std::string& out) {
  out.clear();
  std::size_t i = 0;
  for (;;) {
    const std::size_t from = i;
    while (i < field.size() && field[i] != '\\' && !IsControl(static_cast<unsigned char>(field[i])))
      ++i;
    if (from == 0 && i == field.size()) {
      out.assign(field);
      return true;
    }
    out.append(field.substr(from, i - from));
    if (i == field.size()) return true;
    if (field[i] != '\\' || i + 1 == field.size()) return false;
    switch (field[i + 1]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 'x': {
        if (i + 4 > field.size()) return false;
        const int high = HexValue(field[i + 2]);
        const int low = HexValue(field[i + 3]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return false;
    }
    i += 2;
  }
}

bool ReadKind(std::string_view field, exporting::OutputKind& kind) {
  for (const exporting::OutputKind each : exporting::OutputKinds) {
    if (field == KindName(each)) {
      kind = each;
      return true;
    }
  }
  return false;
}

// Calls part(text) for each part of `path` between the separators, the
// empty ones too; stops at the first for which it returns false.
template <typename Part>
bool EachPart(std::string_view path, std::string_view separators, Part part) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find_first_of(separators, start);
    if (!part(path.substr(start, end == std::string_view::npos ? path.npos : end - start)))
      return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// A path below a folder, "/" between its parts, read the same on every
// system: no "\" (a separator on Windows), no ":" (a drive there), no NUL
// (where the system would end the name), no empty part (a leading "/"
// makes one), no "." or "..". With `parentsFirst`, ".." parts may come
// before all others.
bool IsPathBelow(std::string_view path, bool parentsFirst) {
  if (path.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) return false;
  bool parents = parentsFirst;
  return EachPart(path, "/", [&](std::string_view part) {
    if (parents && part == "..") return true;
    parents = false;
    return !part.empty() && part != "." && part != "..";
  });
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// An absolute path of either system, whichever reads it: a catalogue made
// on Linux is read by the Windows build and back. "/..." on POSIX; a drive
// "X:\" or "X:/", or a share "\\server..." on Windows. No ".." part by
// either system's separators, so that the path says where it leads as it
// stands.
bool IsAbsolutePath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  const bool posix = path.starts_with('/');
  const bool drive = path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' &&
                     (path[2] == '\\' || path[2] == '/');
  const bool share =
      path.size() >= 3 && path.starts_with("\\\\") && path[2] != '\\' && path[2] != '/';
  if (!posix && !drive && !share) return false;
  return EachPart(path, "/\\", [](std::string_view part) { return part != ".."; });
}

}  // namespace

std::string FormatCatalogue(const Catalogue& catalogue) {
  std::string out;
  out.reserve(64 + 96 * catalogue.folders.size() + 256 * catalogue.logs.size());
  out += FirstWord;
  out += '\t';
  AddNumber(out, CatalogueVersion);
  out += '\n';
  for (const CatalogueFolder& folder : catalogue.folders) {
    out += "folder";
    AddField(out, folder.absolute);
    AddField(out, folder.relative);
    out += '\n';
  }
  for (const CatalogueLog& log : catalogue.logs) {
    out += "log\t";
    AddNumber(out, log.folder);
    AddField(out, log.path);
    AddStamp(out, log.stamp);
    AddField(out, log.toolVersion);
    out += '\t';
    AddNumber(out, log.row.documents);
    out += '\t';
    AddNumber(out, log.row.lines);
    AddField(out, log.row.encoding);
    AddField(out, log.row.firstDate);
    AddField(out, log.row.lastDate);
    AddField(out, log.row.firstTitle);
    out += '\n';
    for (const CatalogueOutput& output : log.outputs) {
      out += "output\t";
      out += KindName(output.kind);
      AddField(out, output.shape);
      AddStamp(out, output.stamp);
      out += '\n';
    }
  }
  if (catalogue.index) {
    out += "index";
    AddField(out, catalogue.index->path);
    AddStamp(out, catalogue.index->stamp);
    out += '\n';
  }
  out += "end\t";
  AddNumber(out, catalogue.logs.size());
  out += '\n';
  return out;
}

CatalogueRead ParseCatalogue(std::string_view bytes) {
  CatalogueRead read;
  Catalogue& catalogue = read.catalogue;
  std::size_t lineNumber = 0;
  const auto problem = [&](CatalogueProblem found, std::size_t line) {
    read.problem = found;
    read.line = line;
    return std::move(read);
  };
  const auto stamp = [](const Fields& fields, std::size_t first, platform::FileStamp& into) {
    return ReadNumber(fields[first], into.size) && ReadNumber(fields[first + 1], into.modified) &&
           ReadNumber(fields[first + 2], into.changed);
  };

  // Room for every log at once: each would otherwise be moved each time
  // the list grows, and a large archive holds a hundred thousand.
  constexpr std::string_view LogStart = "\nlog\t";
  std::size_t logLines = 0;
  for (std::size_t found = bytes.find(LogStart); found != std::string_view::npos;
       found = bytes.find(LogStart, found + 1))
    ++logLines;
  catalogue.logs.reserve(logLines);

  std::size_t at = 0;
  for (;;) {
    // Every catalogue ends with its end line and a line feed: bytes that
    // stop anywhere else were cut short.
    if (at == bytes.size()) return problem(CatalogueProblem::Truncated, lineNumber + 1);
    const std::size_t feed = bytes.find('\n', at);
    ++lineNumber;
    if (feed == std::string_view::npos) return problem(CatalogueProblem::Truncated, lineNumber);
    const std::string_view line = bytes.substr(at, feed - at);
    at = feed + 1;
    if (line.ends_with('\r')) return problem(CatalogueProblem::Corrupt, lineNumber);
    const Fields fields = SplitFields(line);
    const std::string_view word = fields[0];

    if (lineNumber == 1) {
      // A newer version may give its first line more fields: its number
      // alone says the file is not for this build.
      int version = 0;
      if (word != FirstWord || fields.count < 2 || !ReadNumber(fields[1], version) || version < 1)
        return problem(CatalogueProblem::Corrupt, lineNumber);
      if (version > CatalogueVersion) return problem(CatalogueProblem::Newer, lineNumber);
      if (fields.count != 2) return problem(CatalogueProblem::Corrupt, lineNumber);
      continue;
    }

    const auto corrupt = [&] { return problem(CatalogueProblem::Corrupt, lineNumber); };
    const auto outside = [&] { return problem(CatalogueProblem::OutsideArchive, lineNumber); };
    if (word == "output") {
      if (fields.count != 6 || catalogue.logs.empty()) return corrupt();
      CatalogueOutput& output = catalogue.logs.back().outputs.emplace_back();
      if (!ReadKind(fields[1], output.kind) || !Unescape(fields[2], output.shape) ||
          !stamp(fields, 3, output.stamp))
        return corrupt();
    } else if (word == "log") {
      if (fields.count != 13) return corrupt();
      CatalogueLog& log = catalogue.logs.emplace_back();
      std::uint64_t folder = 0;
      if (!ReadNumber(fields[1], folder) || folder > catalogue.folders.size()) return corrupt();
      log.folder = static_cast<std::size_t>(folder);
      if (!Unescape(fields[2], log.path) || !stamp(fields, 3, log.stamp) ||
          !Unescape(fields[6], log.toolVersion) || !ReadCount(fields[7], log.row.documents) ||
          !ReadCount(fields[8], log.row.lines) || !Unescape(fields[9], log.row.encoding) ||
          !Unescape(fields[10], log.row.firstDate) || !Unescape(fields[11], log.row.lastDate) ||
          !Unescape(fields[12], log.row.firstTitle))
        return corrupt();
      if (log.folder == 0 ? !IsAbsolutePath(log.path) : !IsPathBelow(log.path, false))
        return outside();
    } else if (word == "folder") {
      if (fields.count != 3) return corrupt();
      CatalogueFolder& folder = catalogue.folders.emplace_back();
      if (!Unescape(fields[1], folder.absolute) || !Unescape(fields[2], folder.relative))
        return corrupt();
      if (!IsAbsolutePath(folder.absolute) ||
          (!folder.relative.empty() && !IsPathBelow(folder.relative, true)))
        return outside();
    } else if (word == "index") {
      if (fields.count != 5 || catalogue.index) return corrupt();
      CatalogueIndex& index = catalogue.index.emplace();
      if (!Unescape(fields[1], index.path) || !stamp(fields, 2, index.stamp)) return corrupt();
      if (!IsPathBelow(index.path, true)) return outside();
    } else if (word == "end") {
      std::uint64_t logs = 0;
      if (fields.count != 2 || !ReadNumber(fields[1], logs)) return corrupt();
      // A count that differs says lines went missing (or were added) on the way.
      if (logs != catalogue.logs.size()) return problem(CatalogueProblem::Truncated, lineNumber);
      if (at != bytes.size()) return problem(CatalogueProblem::Corrupt, lineNumber + 1);
      return read;
    } else {
      return corrupt();
    }
  }
}

}  // namespace tesvon::batch
