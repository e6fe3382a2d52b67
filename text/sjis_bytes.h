#pragma once
// The byte classes of Shift_JIS (code page 932): which bytes may begin a
// character of two bytes and which may end one. Both the character
// operations and the block scanner are built on them.

namespace tesvon::text {

inline constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

inline constexpr bool IsTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

}  // namespace tesvon::text
