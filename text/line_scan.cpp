#include "text/line_scan.h"

namespace tesvon::text {

void LineScan::Start(const char* data, std::size_t size, std::size_t begin, std::size_t end,
                     Encoding encoding) {
  data_ = data;
  size_ = size;
  encoding_ = encoding;
  pos_ = begin;
  end_ = end;
  lastChars_ = 0;
  // The scan starts at the block that holds `begin`, with no character
  // carried in. The bytes before `begin` in that block may be taken apart
  // wrongly, but the line end just before `begin` is part of no character
  // in any encoding, and neither is a UTF-8 byte order mark a part of one
  // after it, so from `begin` on every boundary is right.
  block_ = begin & ~std::size_t{63};
  sjisScanner_ = sjis_blocks::BlockScanner();
  utf8Scanner_ = utf8_blocks::BlockScanner();
  eucJpScanner_ = eucjp_blocks::BlockScanner();
  if (begin < end) LoadBlock();
}

void LineScan::Clear() {
  data_ = nullptr;
  size_ = 0;
  encoding_ = Encoding::ShiftJis;
  pos_ = 0;
  end_ = 0;
}

void LineScan::LoadBlock() {
  // Blocks are read with the bytes after them that their characters depend
  // on: the padding after the content holds them at the end.
  const auto* p = reinterpret_cast<const unsigned char*>(data_) + block_;
  switch (encoding_) {
    case Encoding::Utf8:
      ends_ = utf8Scanner_.Scan(p, starts_).ends;
      break;
    case Encoding::EucJp:
      ends_ = eucJpScanner_.Scan(p, starts_).ends;
      break;
    case Encoding::ShiftJis:
      ends_ = sjisScanner_.Scan(p, starts_).ends;
      break;
  }
  const std::size_t left = size_ - block_;
  if (left < 64) {
    // The padding after the content is no part of any line.
    const std::uint64_t inside = (std::uint64_t{1} << left) - 1;
    ends_ &= inside;
    starts_ &= inside;
  }
}

std::string_view LineScan::ReadLine() {
  if (AtEnd()) {
    lastChars_ = 0;
    return {};
  }
  const char* base = data_;
  // A part ends just after a line end, so no line runs past it.
  const std::size_t size = end_;
  const std::size_t begin = pos_;
  // A CR LF at the end of a block moves the next line past that block.
  while (pos_ - block_ >= 64) {
    block_ += 64;
    LoadBlock();
  }
  std::uint64_t live = ~std::uint64_t{0} << (pos_ - block_);
  std::int64_t chars = 0;
  for (;;) {
    const std::uint64_t ends = ends_ & live;
    if (ends != 0) {
      const int at = std::countr_zero(ends);
      chars += CharsBefore(starts_, live, at);
      const std::size_t end = block_ + static_cast<std::size_t>(at);
      pos_ = AfterLineEnd(base, end, size);
      lastChars_ = chars;
      return {base + begin, end - begin};
    }
    chars += sjis_blocks::CountBits(starts_ & live);
    block_ += 64;
    if (block_ >= size) {
      pos_ = size;
      lastChars_ = chars;
      return {base + begin, size - begin};
    }
    LoadBlock();
    live = ~std::uint64_t{0};
  }
}

bool LineScan::SawStrayBytes() const {
  switch (encoding_) {
    case Encoding::Utf8:
      return utf8Scanner_.SawStrayBytes();
    case Encoding::EucJp:
      return eucJpScanner_.SawStrayBytes();
    case Encoding::ShiftJis:
      break;
  }
  return true;
}

}  // namespace tesvon::text
