#pragma once
// Character operations on byte strings in a log's encoding: Shift_JIS
// (code page 932), UTF-8 or EUC-JP.
//
// Log text is never decoded: it stays the file's own bytes, so that every
// byte, including ones the encoding cannot decode, reaches the outputs
// unchanged. Characters are counted on the encoding's boundaries; in
// Shift_JIS:
//   - a lead byte (0x81-0x9F, 0xE0-0xFC) followed by a trail byte
//     (0x40-0x7E, 0x80-0xFC) is one character of two bytes;
//   - every other byte is one character by itself (ASCII, half-width
//     katakana, a lead byte at the end or before a non-trail byte, ...).
// UTF-8 and EUC-JP: text/utf8_blocks.h and text/eucjp_blocks.h. In
// every encoding a byte that starts no valid character is one character.
// Positions are 1-based character positions. Every operation accepts any
// bytes and never reads outside the given view. The encoding is Shift_JIS
// where none is given.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/encoding.h"
#include "text/eucjp_blocks.h"
#include "text/sjis_blocks.h"
#include "text/sjis_bytes.h"
#include "text/utf8_blocks.h"

namespace tesvon::text {

// Number of bytes of the character that starts at t[i]; REQUIRES i < t.size().
inline std::size_t CharBytesAt(std::string_view t, std::size_t i) {
  return (IsLeadByte(static_cast<unsigned char>(t[i])) && i + 1 < t.size() &&
          IsTrailByte(static_cast<unsigned char>(t[i + 1])))
             ? 2
             : 1;
}

// The same in `encoding`.
inline std::size_t CharBytesAt(std::string_view t, std::size_t i, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return utf8_blocks::CharBytesAt(t, i);
    case Encoding::EucJp:
      return eucjp_blocks::CharBytesAt(t, i);
    case Encoding::ShiftJis:
      break;
  }
  return CharBytesAt(t, i);
}

// Number of characters of t; 0 for empty text.
std::int64_t CharCount(std::string_view t, Encoding encoding = Encoding::ShiftJis);

// Byte offset of the start of character `n` (0-based count of characters to
// skip) or t.size() when t has n characters or fewer.
std::size_t SkipChars(std::string_view t, std::int64_t n, Encoding encoding = Encoding::ShiftJis);

// Calls piece(bytes) for consecutive pieces of t of n characters each (the
// last one shorter), in order, in one walk over t. Joined, the pieces give t
// back. Nothing is called for empty text. `chars` is t's CharCount, known
// beforehand: the walk ends at the last cut. `classify` is the block
// classifier, for a caller that cuts many lines; Select finds a set bit of
// a mask (NthBit, or NthBitPdep in a function built for it). REQUIRES: n >= 1.
template <int (*Select)(std::uint64_t, int) = sjis_blocks::NthBit, typename Piece>
void ForEachPiece(std::string_view t, std::int64_t n, std::int64_t chars, Piece piece,
                  sjis_blocks::Classifier classify = sjis_blocks::BestClassifier());
// The same with the block scanner of an encoding (sjis_blocks::BlockScanner,
// utf8_blocks::BlockScanner or eucjp_blocks::BlockScanner), fresh.
template <int (*Select)(std::uint64_t, int), typename Scanner, typename Piece>
void ForEachPieceWith(Scanner scanner, std::string_view t, std::int64_t n, std::int64_t chars,
                      Piece piece);

// At most n characters of t from position start (>= 1) on; empty when start
// lies beyond the end or n <= 0. The result views t's bytes.
std::string_view SliceChars(std::string_view t, std::int64_t start, std::int64_t n,
                            Encoding encoding = Encoding::ShiftJis);

// The first n characters of t, or all of t when it is shorter.
std::string_view LeftChars(std::string_view t, std::int64_t n,
                           Encoding encoding = Encoding::ShiftJis);

// 1-based character position of the first occurrence of key in t, or 0.
// A match starts and ends on character boundaries of t: the trail byte of a
// double-byte character is never the start of a match, even when it has the
// value of an ASCII character such as "\" or "[". An empty key gives 0.
std::int64_t FindText(std::string_view t, std::string_view key,
                      Encoding encoding = Encoding::ShiftJis);

// Whether `bytes` occur anywhere in t, on character boundaries or not; an
// empty `bytes` always does. Fast on long texts without them.
bool HoldsBytes(std::string_view t, std::string_view bytes);

// UTF-8 text whose every byte that is not part of a well-formed sequence
// has become "?". (The conversions to and from code page 932, which ask the
// system, are in platform/code_page.h.)
std::string WellFormedUtf8(std::string_view utf8);

// The definition of ForEachPiece, which callers instantiate.
template <int (*Select)(std::uint64_t, int), typename Piece>
void ForEachPiece(std::string_view t, std::int64_t n, std::int64_t chars, Piece piece,
                  sjis_blocks::Classifier classify) {
  ForEachPieceWith<Select>(sjis_blocks::BlockScanner(classify), t, n, chars, piece);
}

template <int (*Select)(std::uint64_t, int), typename Scanner, typename Piece>
void ForEachPieceWith(Scanner scanner, std::string_view t, std::int64_t n, std::int64_t chars,
                      Piece piece) {
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t size = t.size();
  // A block is read together with the bytes after it that its characters
  // depend on; near the end they are copied, padded, instead.
  constexpr std::size_t Whole = 64 + Scanner::Lookahead;
  std::size_t pieceStart = 0;
  // Characters still to pass before the current piece is full.
  std::int64_t left = n;
  // Characters from the current piece's start to the end of t: once they
  // fit one piece, the rest is the last piece, and its bytes need no walk.
  std::int64_t rest = chars;
  for (std::size_t block = 0; block < size && rest > n; block += 64) {
    std::uint64_t starts = block + Whole <= size
                               ? scanner.CharStarts(p + block)
                               : scanner.TailCharStarts(p + block, std::min(size - block, Whole));
    int here = sjis_blocks::CountBits(starts);
    // A piece ends where character n + 1 of it would start.
    while (here > left) {
      const int at = Select(starts, static_cast<int>(left));
      const std::size_t cut = block + static_cast<std::size_t>(at);
      piece(t.substr(pieceStart, cut - pieceStart));
      pieceStart = cut;
      rest -= n;
      if (rest <= n) break;
      // Drop the bits up to and including the new piece's first character.
      starts &= ~std::uint64_t{0} << at << 1;
      here -= static_cast<int>(left) + 1;
      left = n - 1;
    }
    left -= here;
  }
  if (pieceStart < size) piece(t.substr(pieceStart));
}

}  // namespace tesvon::text
