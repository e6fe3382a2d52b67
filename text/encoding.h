#pragma once
// The encodings a log may be saved in. A log's text is never decoded: the
// encoding only says where its characters begin and end, and in which
// encoding the page's own words and its title are written.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tesvon::text {

enum class Encoding : std::uint8_t {
  // Code page 932: the forum's own, and what a log without documents is
  // taken for.
  ShiftJis,
  Utf8,
  EucJp,
};

// A UTF-8 log may begin with this mark, which belongs to no line.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// How many bytes of `bytes` the byte order mark takes when it is read in
// `encoding`: 3 for a UTF-8 log that begins with the mark, else 0.
inline std::size_t ByteOrderMarkBytes(std::string_view bytes, Encoding encoding) {
  return encoding == Encoding::Utf8 && bytes.substr(0, 3) == Utf8ByteOrderMark ? 3 : 0;
}

}  // namespace tesvon::text
