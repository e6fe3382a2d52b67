#pragma once
// The whole content of a file, read once. Lines handed out by the reader are
// views into it, so they live as long as someone holds the FileBytes.

#include <cstddef>

#include "text/line_scan.h"

namespace tesvon::platform {

// Padding zero bytes follow the content, so block scans may read past it.
// Small buffers come from the heap; from MapThreshold on, straight from the
// system (file_bytes_posix.cpp, file_bytes_windows.cpp), which hands the
// pages back whole when they are freed.
class FileBytes {
 public:
  static constexpr std::size_t Padding = text::LineScanPadding;
  static constexpr std::size_t MapThreshold = std::size_t{8} << 20;

  // Room for `capacity` bytes of content and the padding after them.
  // Throws std::bad_alloc when the memory cannot be had.
  explicit FileBytes(std::size_t capacity);
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  const char* Data() const { return data_; }
  // For the one who fills it; whoever gets the bytes to read gets them const.
  char* Data() { return data_; }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }
  // The content is now the first `size` bytes, and the Padding bytes after
  // them are zeros. REQUIRES: size <= Capacity().
  void SetSize(std::size_t size);

 private:
  // The system's half: `bytes` of fresh memory, the start of the buffer in
  // it, and what Unmap needs to give it back. Throws std::bad_alloc.
  static char* Map(std::size_t bytes, void*& mapping, std::size_t& mappingSize);
  static void Unmap(void* mapping, std::size_t mappingSize);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  void* mapping_ = nullptr;  // large buffers come straight from the system
  std::size_t mappingSize_ = 0;
};

}  // namespace tesvon::platform
