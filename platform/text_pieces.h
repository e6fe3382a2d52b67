#pragma once
// ForEachPiece, a template kept out of text.h's interface listing.

#include "platform/sjis_blocks.h"

namespace tesvon::platform {

template <typename Piece>
void ForEachPiece(std::string_view t, std::int64_t n, Piece piece) {
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t size = t.size();
  sjis_blocks::BlockScanner scanner;
  std::size_t pieceStart = 0;
  // Characters still to pass before the current piece is full.
  std::int64_t left = n;
  for (std::size_t block = 0; block < size; block += 64) {
    std::uint64_t starts = block + 64 <= size
                               ? scanner.CharStarts(p + block)
                               : scanner.TailCharStarts(p + block, size - block);
    int here = sjis_blocks::CountBits(starts);
    // A piece ends where character n + 1 of it would start.
    while (here > left) {
      const int at = sjis_blocks::NthBit(starts, static_cast<int>(left));
      const std::size_t cut = block + static_cast<std::size_t>(at);
      piece(t.substr(pieceStart, cut - pieceStart));
      pieceStart = cut;
      // Drop the bits up to and including the new piece's first character.
      starts &= ~std::uint64_t{0} << at << 1;
      here -= static_cast<int>(left) + 1;
      left = n - 1;
    }
    left -= here;
  }
  if (pieceStart < size) piece(t.substr(pieceStart));
}

}  // namespace tesvon::platform
