#pragma once
// Large blocks of memory straight from the system, and the allocator that
// gives the tables that grow with a log their memory from them.

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

namespace tesvon::platform {

// The size of a huge page, which large blocks are made of.
inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

// Memory for a block of a large table or a write buffer, `bytes` long (a
// multiple of HugePageBytes), straight from the system: on huge pages where the
// system has them, since a fault per 4 KiB of a table of millions of lines
// costs more than filling it. Throws std::bad_alloc when the memory cannot be had.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes);

// An allocator for tables that grow with a log: from LargeTableBytes on, a
// table is whole huge pages from AllocateLargeBlock, as a large table filled
// through 4 KiB faults spends more on the faults than on the filling. (From
// that size on the heap hands out fresh pages anyway.)
template <typename T>
class LargeTableAllocator {
 public:
  using value_type = T;
  static constexpr std::size_t LargeTableBytes = std::size_t{128} << 10;

  LargeTableAllocator() = default;
  template <typename U>
  LargeTableAllocator(const LargeTableAllocator<U>&) {}  // NOLINT: converts as allocators do

  T* allocate(std::size_t n) {
    // Room for the rounding up to whole huge pages, too.
    if (n > (std::numeric_limits<std::size_t>::max() - HugePageBytes) / sizeof(T))
      throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < LargeTableBytes) return std::allocator<T>().allocate(n);
    return static_cast<T*>(AllocateLargeBlock(WholeHugePages(bytes)));
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < LargeTableBytes)
      std::allocator<T>().deallocate(p, n);
    else
      FreeLargeBlock(p, WholeHugePages(bytes));
  }

  template <typename U>
  bool operator==(const LargeTableAllocator<U>&) const {
    return true;
  }

 private:
  static std::size_t WholeHugePages(std::size_t bytes) {
    return (bytes + HugePageBytes - 1) & ~(HugePageBytes - 1);
  }
};

}  // namespace tesvon::platform
