#include <windows.h>

#include <new>

#include "platform/file_bytes.h"

namespace tesvon::platform {
namespace {

// Buffers from this size on come straight from VirtualAlloc, which hands
// back the pages whole when they are freed.
constexpr std::size_t kMapThreshold = std::size_t{8} << 20;

}  // namespace

FileBytes::FileBytes(std::size_t capacity) : capacity_(capacity) {
  const std::size_t total = capacity + kPadding;
  if (total < kMapThreshold) {
    data_ = new char[total];
    return;
  }
  mapping_ = ::VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (mapping_ == nullptr) throw std::bad_alloc();
  mappingSize_ = total;
  data_ = static_cast<char*>(mapping_);
}

FileBytes::~FileBytes() {
  if (mapping_ != nullptr)
    ::VirtualFree(mapping_, 0, MEM_RELEASE);
  else
    delete[] data_;
}

void* AllocateLargeBlock(std::size_t bytes) {
  void* block = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void FreeLargeBlock(void* block, std::size_t) { ::VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace tesvon::platform
