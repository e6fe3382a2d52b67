#pragma once
// The whole content of a file, read once. Lines handed out by the reader are
// views into it, so they live as long as someone holds the FileBytes.

#include <cstddef>

namespace tesvon::platform {

// kPadding zero bytes follow the content, so block scans may read past it.
class FileBytes {
 public:
  static constexpr std::size_t kPadding = 64;

  // Throws std::bad_alloc when the memory cannot be had.
  explicit FileBytes(std::size_t capacity);
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  friend class LineFileReader;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  void* mapping_ = nullptr;  // large buffers come straight from the system
  std::size_t mappingSize_ = 0;
};

// Memory for a block of a large table or a write buffer, `bytes` long (a
// multiple of 2 MiB), straight from the system: on huge pages where the
// system has them, since a fault per 4 KiB of a table of millions of lines
// costs more than filling it. Throws std::bad_alloc when the memory cannot be had.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes);

}  // namespace tesvon::platform
