/*
 * Converts through iconv, opening a converter on each call. AppendCp932 writes straight into the
 * grown tail of `out`, putting "?" for each character iconv rejects and stepping past it;
 * AppendUtf8OfCp932 converts one character through a small buffer.
 */
#include <iconv.h>

#include <cerrno>

#include "platform/cp932_system.h"

namespace tesvon::platform {
namespace {

// Bytes of the UTF-8 character a lead byte starts; the text is well-formed.
std::size_t CharBytes(unsigned char lead) {
  // Lead bytes below 0xE0 start two bytes, below 0xF0 three, the rest four.
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

void AppendCp932(std::string_view utf8, std::string& out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: keep ASCII, mark everything else as unrepresentable.
    for (std::size_t i = 0; i < utf8.size(); i += CharBytes(static_cast<unsigned char>(utf8[i])))
      out += static_cast<unsigned char>(utf8[i]) < 0x80 ? utf8[i] : '?';
    return;
  }
  std::size_t used = out.size();
  // Room for the input's size plus 16; E2BIG doubles it.
  out.resize(used + utf8.size() + 16);
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char* dst = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    // iconv moved dst forward, so what it filled is read back from outLeft.
    used = out.size() - outLeft;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ: a character code page 932 lacks.
    if (used == out.size()) out.resize(out.size() * 2);
    out[used++] = '?';
    // `in` stops at the rejected character's lead byte.
    const std::size_t skip = CharBytes(static_cast<unsigned char>(*in));
    in += skip;
    inLeft -= skip;
  }
  iconv_close(cd);
  out.resize(used);
}

bool AppendUtf8OfCp932(std::string_view character, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char buffer[8];
  char* in = const_cast<char*>(character.data());
  std::size_t inLeft = character.size();
  char* dst = buffer;
  std::size_t outLeft = sizeof buffer;
  // Only when every byte was taken and some output came out.
  const bool converted = iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) &&
                         inLeft == 0 && dst != buffer;
  iconv_close(cd);
  if (converted) out.append(buffer, static_cast<std::size_t>(dst - buffer));
  return converted;
}

}  // namespace tesvon::platform
