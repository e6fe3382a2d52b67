#include "platform/large_blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tesvon::platform {
namespace {

constexpr std::uintptr_t HugePage = HugePageBytes;

}  // namespace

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
  return ::operator new (bytes, std::align_val_t{HugePage});
#else
  // Mapped with a huge page to spare, then trimmed to an aligned start, so
  // that the block is whole huge pages.
  const std::size_t mapped = bytes + HugePage;
  void* mapping =
      ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
  if (aligned > start) ::munmap(mapping, aligned - start);
  const std::size_t tail = HugePage - (aligned - start);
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
  ::operator delete (block, std::align_val_t{HugePage});
#else
  ::munmap(block, bytes);
#endif
}

}  // namespace tesvon::platform
