#include "platform/line_file_reader.h"

#include "platform/file_errors.h"
#include "platform/system_files.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

namespace tesvon::platform {
namespace {

// read() moves at most about 2 GiB per call on Linux, ReadFile at most 4 GiB.
constexpr std::size_t MaxReadChunk = std::size_t{1} << 30;

// Files from this size on are read in two halves at once on a machine with a
// second core. Most of reading a large file is the kernel giving the buffer
// fresh pages, zeroing them and copying into them, and each core does that
// for the pages it touches.
constexpr std::size_t TwoHalvesFrom = std::size_t{8} << 20;
// The halves meet on a huge-page boundary, so no page is filled by both.
constexpr std::size_t HalfAlign = std::size_t{2} << 20;
// A listener hears about a half in stretches of a huge page: small enough
// to be in the cache still when it is told, large enough that the telling
// costs nothing.
constexpr std::size_t Stretch = std::size_t{2} << 20;

}  // namespace

int LineFileReader::ReadRangeAt(std::intptr_t file, char* into, std::size_t count,
                                std::uint64_t offset, std::size_t& got) {
  got = 0;
  while (got < count) {
    std::size_t n = 0;
    if (const int error =
            os::ReadSomeAt(file, into + got, std::min(count - got, MaxReadChunk), offset + got, n);
        error != 0)
      return error;
    if (n == 0) break;
    got += n;
  }
  return 0;
}

int LineFileReader::ReadHalf(std::intptr_t file, const std::shared_ptr<FileBytes>& bytes,
                             std::size_t begin, std::size_t count, int half, ReadListener* listener,
                             std::size_t& got) {
  if (listener == nullptr) return ReadRangeAt(file, bytes->Data() + begin, count, begin, got);
  got = 0;
  const std::shared_ptr<const FileBytes> shown = bytes;
  while (got < count) {
    const std::size_t want = std::min(count - got, Stretch);
    std::size_t n = 0;
    if (const int error = ReadRangeAt(file, bytes->Data() + begin + got, want, begin + got, n);
        error != 0)
      return error;
    if (n > 0) listener->Arrived(half, shown, begin + got, begin + got + n);
    got += n;
    if (n < want) break;  // the end of the file
  }
  return 0;
}

bool LineFileReader::Open(const std::string& path, ReadListener* listener) {
  Close();
  error_ = 0;
  os::File file = 0;
  std::uint64_t size = 0;
  if ((error_ = os::OpenToRead(path, file, size)) != 0) return false;
  // One byte more than the size, so that the read that finds the end needs
  // no larger buffer; files whose size the system does not know (those under
  // /proc say 0) start small and grow.
  const std::size_t capacity = size > 0 ? static_cast<std::size_t>(size) + 1 : std::size_t{1} << 16;
  try {
    ReadAll(file, capacity, listener);
  } catch (const std::bad_alloc&) {
    error_ = ENOMEM;
  }
  os::CloseFile(file);
  if (error_ != 0) {
    bytes_.reset();
    return false;
  }
  Start();
  return true;
}

void LineFileReader::OpenPart(std::shared_ptr<const FileBytes> bytes, std::size_t begin,
                              std::size_t end, text::Encoding encoding) {
  Close();
  error_ = 0;
  bytes_ = std::move(bytes);
  scan_.Start(bytes_->Data(), bytes_->Size(), begin, end, encoding);
}

void LineFileReader::ReadAll(std::intptr_t file, std::size_t capacity, ReadListener* listener) {
  // A UTF-16 file is refused on its first two bytes, before a buffer for
  // the whole of it is sought.
  unsigned char mark[2] = {};
  std::size_t marked = 0;
  if ((error_ = ReadRangeAt(file, reinterpret_cast<char*>(mark), 2, 0, marked)) != 0) return;
  if (marked == 2 &&
      ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF))) {
    error_ = Utf16File;
    return;
  }
  // A read at an offset may have moved the file's position on some systems.
  if ((error_ = os::SeekTo(file, 0)) != 0) return;
  auto bytes = std::make_shared<FileBytes>(capacity);
  // The size the system gave, one byte less than the capacity.
  const std::size_t expected = capacity - 1;
  if (expected >= TwoHalvesFrom && std::thread::hardware_concurrency() > 1) {
    const std::size_t half = (expected / 2) & ~(HalfAlign - 1);
    std::size_t firstGot = 0;
    std::size_t secondGot = 0;
    int secondError = 0;
    std::thread helper;
    try {
      // Until the halves are read, the buffer holds the size the system
      // gave, so that a listener's walk over lines knows where they may end.
      bytes->SetSize(expected);
      if (listener != nullptr) listener->Halves(half);
      helper = std::thread([&] {
        secondError = ReadHalf(file, bytes, half, expected - half, 1, listener, secondGot);
      });
    } catch (const std::system_error&) {
      // No thread to be had: the file is read from its start as usual.
      bytes->SetSize(0);
    }
    if (helper.joinable()) {
      error_ = ReadHalf(file, bytes, 0, half, 0, listener, firstGot);
      helper.join();
      if (error_ == 0) error_ = secondError;
      if (error_ != 0) return;
      // A file cut short while it was read ends where its first half ended;
      // whatever the second half got lies past that end.
      bytes->SetSize(firstGot < half ? firstGot : half + secondGot);
      // The rest, if the file grew, and the read that finds its end follow
      // as for any file.
      if ((error_ = os::SeekTo(file, bytes->Size())) != 0) return;
    }
  }
  for (;;) {
    if (bytes->Size() == bytes->Capacity()) {
      auto bigger = std::make_shared<FileBytes>(bytes->Capacity() * 2);
      std::memcpy(bigger->Data(), bytes->Data(), bytes->Size());
      bigger->SetSize(bytes->Size());
      bytes = std::move(bigger);
    }
    const std::size_t room = std::min(bytes->Capacity() - bytes->Size(), MaxReadChunk);
    std::size_t got = 0;
    if ((error_ = os::ReadSome(file, bytes->Data() + bytes->Size(), room, got)) != 0) return;
    if (got == 0) break;
    bytes->SetSize(bytes->Size() + got);
  }
  bytes_ = std::move(bytes);
}

void LineFileReader::Close() {
  bytes_.reset();
  scan_.Clear();
}

}  // namespace tesvon::platform
