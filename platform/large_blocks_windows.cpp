/*
 * Takes large blocks from VirtualAlloc, reserved and committed at once; MEM_RELEASE frees the
 * whole reservation, so the size goes unused.
 */
#include <windows.h>

#include <new>

#include "platform/large_blocks.h"

namespace tesvon::platform {

void* AllocateLargeBlock(std::size_t bytes) {
  void* block = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void FreeLargeBlock(void* block, std::size_t) { ::VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace tesvon::platform
