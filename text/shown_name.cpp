#include "text/shown_name.h"

#include <cstddef>

namespace tesvon::text {
namespace {

// On Windows a backslash parts a path and never stands in a name, so it is
// shown as it is; elsewhere it is an ordinary character of a name and is
// doubled, so that it cannot be taken for the start of an escape.
#ifdef _WIN32
constexpr bool BackslashParts = true;
#else
constexpr bool BackslashParts = false;
#endif

// The length of the well-formed UTF-8 character at the start of `bytes`, or
// 0 when its first byte starts none (a stray byte, an overlong form, a
// surrogate, a code past U+10FFFF, a character cut short).
std::size_t Utf8CharacterLength(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char b = at(0);
  if (b < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range
  unsigned char high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  return length;
}

void AppendEscapedByte(std::string& out, unsigned char b) {
  constexpr char Hex[] = "0123456789ABCDEF";
  out += "\\x";
  out += Hex[b >> 4];
  out += Hex[b & 0x0F];
}

}  // namespace

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = Utf8CharacterLength(name.substr(i));
    const auto b = static_cast<unsigned char>(name[i]);
    if (length == 0) {
      AppendEscapedByte(shown, b);
      ++i;
      continue;
    }
    if (length == 2 && b == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0) {
      // U+0080 to U+009F, the second set of control characters.
      AppendEscapedByte(shown, b);
      AppendEscapedByte(shown, static_cast<unsigned char>(name[i + 1]));
      i += 2;
      continue;
    }
    if (length > 1 || (b >= 0x20 && b < 0x7F && b != '\\')) {
      shown.append(name.substr(i, length));
      i += length;
      continue;
    }
    switch (b) {
      case '\a':
        shown += "\\a";
        break;
      case '\b':
        shown += "\\b";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\v':
        shown += "\\v";
        break;
      case '\f':
        shown += "\\f";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\\':
        shown += BackslashParts ? "\\" : "\\\\";
        break;
      default:
        AppendEscapedByte(shown, b);
        break;
    }
    ++i;
  }
  return shown;
}

}  // namespace tesvon::text
