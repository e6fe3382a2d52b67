/*
 * Buffers below MapThreshold come from the heap, larger ones from Map; the destructor tells the
 * two apart by mapping_.
 */
#include "platform/file_bytes.h"

#include <cstring>

namespace tesvon::platform {

FileBytes::FileBytes(std::size_t capacity) : capacity_(capacity) {
  const std::size_t total = capacity + Padding;
  if (total < MapThreshold)
    data_ = new char[total];
  else
    data_ = Map(total, mapping_, mappingSize_);
}

FileBytes::~FileBytes() {
  if (mapping_ != nullptr)
    Unmap(mapping_, mappingSize_);
  else
    delete[] data_;
}

void FileBytes::SetSize(std::size_t size) {
  size_ = size;
  // Zeroes the padding after the content even when the size shrinks.
  std::memset(data_ + size_, 0, Padding);
}

}  // namespace tesvon::platform
