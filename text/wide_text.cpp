/*
 * Turns UTF-16 or UTF-32 text, in either byte order, into UTF-8. WideFormOfMark reads the form
 * from a byte order mark. Utf8FromWide walks the bytes one unit at a time through Unit, pairs
 * UTF-16 surrogates and encodes each character with AppendUtf8.
 */
#include "text/wide_text.h"

#include <cstdint>

namespace tesvon::text {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Encodes one code point in 1 to 4 bytes chosen by its range; for example, 0x3042 gives E3 81 82.
// Its callers pass no surrogate and nothing past 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Assembles `size` bytes from `at` into one value. Big-endian reads them in order and
// little-endian reads them backwards, so bytes 41 00 read little-endian give 0x0041.
std::uint32_t Unit(std::string_view bytes, std::size_t at, std::size_t size, bool bigEndian) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[at + (bigEndian ? i : size - 1 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

bool IsHighSurrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::optional<WideForm> WideFormOfMark(std::string_view bytes) {
  // The UTF-32 marks are built with an explicit length of 4, because a literal holding NULs would
  // otherwise end at its first zero byte.
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return WideForm::Utf32Le;
  if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return WideForm::Utf32Be;
  if (bytes.starts_with("\xFF\xFE")) return WideForm::Utf16Le;
  if (bytes.starts_with("\xFE\xFF")) return WideForm::Utf16Be;
  return std::nullopt;
}

std::size_t WideMarkSize(WideForm form) {
  return form == WideForm::Utf16Le || form == WideForm::Utf16Be ? 2 : 4;
}

std::string Utf8FromWide(std::string_view bytes, WideForm form) {
  const bool bigEndian = form == WideForm::Utf16Be || form == WideForm::Utf32Be;
  // The mark's size is also the size of one unit in this form.
  const std::size_t size = WideMarkSize(form);
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  for (; at + size <= bytes.size(); at += size) {
    std::uint32_t unit = Unit(bytes, at, size, bigEndian);
    if (size == 4) {
      AppendUtf8(out, unit > 0x10FFFF || IsHighSurrogate(unit) || IsLowSurrogate(unit)
                          ? Replacement
                          : static_cast<char32_t>(unit));
      continue;
    }
    // A high surrogate followed by a low one is one character. D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600, and the extra 2 bytes are skipped.
    if (IsHighSurrogate(unit) && at + 4 <= bytes.size()) {
      const std::uint32_t low = Unit(bytes, at + 2, 2, bigEndian);
      if (IsLowSurrogate(low)) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    // A high surrogate with no low one after it, or a lone low one, becomes U+FFFD, and the next
    // unit is read on its own.
    AppendUtf8(out, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? Replacement
                                                                  : static_cast<char32_t>(unit));
  }
  if (at < bytes.size()) AppendUtf8(out, Replacement);
  return out;
}

}  // namespace tesvon::text
