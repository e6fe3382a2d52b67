#include "platform/file_bytes.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/large_blocks.h"

namespace tesvon::platform {

char* FileBytes::Map(std::size_t bytes, void*& mapping, std::size_t& mappingSize) {
  constexpr std::uintptr_t HugePage = HugePageBytes;
  // A large log is read into fresh memory; on huge pages the kernel fills it
  // with a few hundred faults instead of a fault per 4 KiB. The advice covers
  // whole huge pages, the last one too: a tail short of a huge page would
  // still be filled 4 KiB at a time, and on some virtual machines each such
  // fault costs as much as filling a huge page.
  const std::size_t whole = (bytes + HugePage - 1) & ~(HugePage - 1);
  mappingSize = whole + HugePage;
  mapping =
      ::mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    mapping = nullptr;
    throw std::bad_alloc();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  const std::uintptr_t aligned = (start + HugePage - 1) & ~(HugePage - 1);
  char* data = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
  ::madvise(data, whole, MADV_HUGEPAGE);
#endif
  return data;
}

void FileBytes::Unmap(void* mapping, std::size_t mappingSize) { ::munmap(mapping, mappingSize); }

}  // namespace tesvon::platform
