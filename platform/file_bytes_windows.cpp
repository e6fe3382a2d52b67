/*
 * Large buffers are reserved and committed in one VirtualAlloc; MEM_RELEASE frees the whole region
 * with size 0, so mappingSize goes unused.
 */
#include <windows.h>

#include <new>

#include "platform/file_bytes.h"

namespace tesvon::platform {

char* FileBytes::Map(std::size_t bytes, void*& mapping, std::size_t& mappingSize) {
  mapping = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (mapping == nullptr) throw std::bad_alloc();
  mappingSize = bytes;
  return static_cast<char*>(mapping);
}

void FileBytes::Unmap(void* mapping, std::size_t) { ::VirtualFree(mapping, 0, MEM_RELEASE); }

}  // namespace tesvon::platform
