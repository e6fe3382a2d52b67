#include "platform/code_page.h"

#include "platform/cp932_system.h"
#include "text/text.h"
#include "text/well_formed_utf8.h"

namespace tesvon::platform {
namespace {

using text::CharBytesAt;
using text::Encoding;
using text::ForEachWellFormedRun;

// The JIS X 0208 row (1-94) of a Shift_JIS double-byte character whose
// first byte is `lead`, and its cell (1-94) from the second byte `trail`.
int JisRow(unsigned char lead, unsigned char trail) {
  const int first = lead <= 0x9F ? (lead - 0x81) * 2 + 1 : (lead - 0xC1) * 2 + 1;
  return trail >= 0x9F ? first + 1 : first;
}
int JisCell(unsigned char trail) {
  if (trail >= 0x9F) return trail - 0x9E;
  return trail - 0x40 + 1 - (trail >= 0x80 ? 1 : 0);
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Each run goes to the system's converter in one call.
  ForEachWellFormedRun(
      utf8, [&](std::string_view run) { AppendCp932(run, out); }, [&] { out += '?'; });
  return out;
}

std::string Utf8ToEucJp(std::string_view utf8) {
  // Through code page 932, whose characters in rows 1-8 and 16-84 of JIS X
  // 0208 are those of EUC-JP's two-byte set, at the same row and cell;
  // its own rows (NEC's and IBM's) have no place in EUC-JP. Code page 932
  // maps a few characters to other code points than JIS does (the wave
  // dash, the full-width tilde...), as browsers read EUC-JP too.
  const std::string cp932 = Utf8ToCp932(utf8);
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  for (std::size_t i = 0; i < cp932.size(); i += CharBytesAt(cp932, i)) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    if (CharBytesAt(cp932, i) == 2) {
      const auto trail = static_cast<unsigned char>(cp932[i + 1]);
      const int row = JisRow(b, trail);
      if ((row >= 1 && row <= 8) || (row >= 16 && row <= 84)) {
        out += static_cast<char>(0xA0 + row);
        out += static_cast<char>(0xA0 + JisCell(trail));
      } else {
        out += '?';
      }
    } else if (b >= 0xA1 && b <= 0xDF) {
      out += '\x8E';
      out += static_cast<char>(b);
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      out += '?';
    }
  }
  return out;
}

std::string Utf8ToEncoding(std::string_view utf8, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return text::WellFormedUtf8(utf8);
    case Encoding::EucJp:
      return Utf8ToEucJp(utf8);
    case Encoding::ShiftJis:
      break;
  }
  return Utf8ToCp932(utf8);
}

std::string Utf8FromEncoding(std::string_view bytes, Encoding encoding) {
  static constexpr std::string_view Replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  if (encoding == Encoding::Utf8) {
    ForEachWellFormedRun(
        bytes, [&](std::string_view run) { out += run; }, [&] { out += Replacement; });
    return out;
  }
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = CharBytesAt(bytes, i, encoding);
    const std::string_view character = bytes.substr(i, length);
    i += length;
    const auto b = static_cast<unsigned char>(character[0]);
    if (b < 0x80) {
      out += character[0];
      continue;
    }
    // EUC-JP goes through code page 932, which holds its half-width katakana
    // and the rows of JIS X 0208 at the same places; its JIS X 0212 set
    // (three bytes after 0x8F) has no place there.
    std::string cp932;
    if (encoding == Encoding::ShiftJis) {
      cp932 = character;
    } else if (length == 2 && b == 0x8E) {
      cp932 = character.substr(1);
    } else if (length == 2 && b >= 0xA1 && b <= 0xFE) {
      const int row = b - 0xA0;
      const int cell = static_cast<unsigned char>(character[1]) - 0xA0;
      const int lead = row <= 62 ? (row + 1) / 2 + 0x80 : (row + 1) / 2 + 0xC0;
      const int trail = row % 2 == 1 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
      cp932 = {static_cast<char>(lead), static_cast<char>(trail)};
    }
    if (cp932.empty() || !AppendUtf8OfCp932(cp932, out)) out += Replacement;
  }
  return out;
}

}  // namespace tesvon::platform
