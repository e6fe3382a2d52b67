#pragma once
// Running out of memory on purpose: a limit on the address space that this
// process may still take, for as long as the object lives. It works for root
// too, unlike a limit that depends on rights.

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace tesvon::testing {

// AddressSanitizer reserves terabytes of address space for itself, so an
// address-space limit cannot be used under it. Windows has no such limit
// for a process on its own.
#if defined(_WIN32)
inline constexpr bool kAddressSpaceLimitWorks = false;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSpaceLimitWorks = false;
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif

#if defined(_WIN32)
// Tests check kAddressSpaceLimitWorks and skip before they get here.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::uint64_t) {
    throw std::runtime_error("no address-space limit on Windows");
  }
};
#else
// The address space this process holds now, in bytes.
inline std::uint64_t AddressSpaceInUse() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) throw std::runtime_error("no /proc/self/status");
  char line[256];
  unsigned long long kib = 0;
  bool found = false;
  while (!found && std::fgets(line, sizeof line, status) != nullptr)
    found = std::sscanf(line, "VmSize: %llu kB", &kib) == 1;
  std::fclose(status);
  if (!found) throw std::runtime_error("no VmSize in /proc/self/status");
  return kib * 1024;
}

class AddressSpaceLimit {
 public:
  // Lets the process take at most `headroom` more bytes of address space.
  explicit AddressSpaceLimit(std::uint64_t headroom) {
    ::getrlimit(RLIMIT_AS, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = AddressSpaceInUse() + headroom;
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
      throw std::runtime_error("setrlimit(RLIMIT_AS) failed");
  }
  ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

 private:
  rlimit saved_{};
};

#endif

}  // namespace tesvon::testing
