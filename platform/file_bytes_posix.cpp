#include "platform/file_bytes.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tesvon::platform {
namespace {

// Buffers from this size on are mapped directly and aligned to huge pages.
constexpr std::size_t kMapThreshold = std::size_t{8} << 20;
constexpr std::uintptr_t kHugePage = kHugePageBytes;

}  // namespace

FileBytes::FileBytes(std::size_t capacity) : capacity_(capacity) {
  const std::size_t total = capacity + kPadding;
  if (total < kMapThreshold) {
    data_ = new char[total];
    return;
  }
  // A large log is read into fresh memory; on huge pages the kernel fills it
  // with a few hundred faults instead of a fault per 4 KiB. The advice covers
  // whole huge pages, the last one too: a tail short of a huge page would
  // still be filled 4 KiB at a time, and on some virtual machines each such
  // fault costs as much as filling a huge page.
  const std::size_t whole = (total + kHugePage - 1) & ~(kHugePage - 1);
  mappingSize_ = whole + kHugePage;
  mapping_ =
      ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) {
    mapping_ = nullptr;
    throw std::bad_alloc();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  data_ = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
  ::madvise(data_, whole, MADV_HUGEPAGE);
#endif
}

FileBytes::~FileBytes() {
  if (mapping_ != nullptr)
    ::munmap(mapping_, mappingSize_);
  else
    delete[] data_;
}

// Under AddressSanitizer large blocks come from the heap instead, where it
// guards their edges: a write past the end of a write buffer or a table is
// found there, not in whatever mapping lies next.
#if defined(__SANITIZE_ADDRESS__)
#define TESVON_LARGE_BLOCKS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESVON_LARGE_BLOCKS_ON_HEAP 1
#endif
#endif

void* AllocateLargeBlock(std::size_t bytes) {
#if defined(TESVON_LARGE_BLOCKS_ON_HEAP)
  return ::operator new (bytes, std::align_val_t{kHugePage});
#else
  // Mapped with a huge page to spare, then trimmed to an aligned start, so
  // that the block is whole huge pages.
  const std::size_t mapped = bytes + kHugePage;
  void* mapping =
      ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(mapping, aligned - start);
  const std::size_t tail = kHugePage - (aligned - start);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
#endif
}

void FreeLargeBlock(void* block, [[maybe_unused]] std::size_t bytes) {
#if defined(TESVON_LARGE_BLOCKS_ON_HEAP)
  ::operator delete (block, std::align_val_t{kHugePage});
#else
  ::munmap(block, bytes);
#endif
}

}  // namespace tesvon::platform
