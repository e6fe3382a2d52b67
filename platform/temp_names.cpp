#include "platform/temp_names.h"

#include <charconv>
#include <cstdio>
#include <random>

namespace tesvon::platform {
namespace {

// Temporary files are named ".<output name>.tesvon-<process id>-<random>"
// beside their output, so that a leftover says what it was for and who made
// it.
constexpr std::string_view TempMark = ".tesvon-";
// A leftover of a process that was ended outright (SIGKILL, Task Manager, a
// crash, a power cut) is removed by a later export of the same output once
// it is this old and its process is gone. The age keeps files alone that a
// process of the same number on another machine sharing the folder may
// still be writing.
constexpr std::int64_t LeftoverAge = 24 * 60 * 60;

}  // namespace

std::string TempPrefix(std::string_view base) {
  constexpr std::size_t BaseRoom = 255 - 1 - TempMark.size() - 30;
  if (base.size() > BaseRoom) {
    std::size_t cut = BaseRoom;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base = base.substr(0, cut);
  }
  std::string prefix = ".";
  prefix += base;
  prefix += TempMark;
  return prefix;
}

std::string NewTempName(const std::string& prefix) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, "%llu-%016llx",
                static_cast<unsigned long long>(os::ProcessId()),
                static_cast<unsigned long long>(random()));
  return prefix + suffix;
}

void RemoveLeftovers(const std::string& folder, os::File held, const std::string& prefix) {
  const std::uint64_t self = os::ProcessId();
  for (const os::FolderFile& file : os::FilesStartingWith(folder, prefix)) {
    const std::string_view rest = std::string_view(file.name).substr(prefix.size());
    std::uint64_t process = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), process);
    if (ec != std::errc() || end == rest.data() || end == rest.data() + rest.size() ||
        *end != '-' || process == 0 || process == self)
      continue;
    if (file.ageSeconds < LeftoverAge || os::ProcessRuns(process)) continue;
    os::RemoveFile(held, os::NameIn(folder, file.name).c_str());
  }
}

}  // namespace tesvon::platform
