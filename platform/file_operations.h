#pragma once
// The file operations LineFileWriter makes, behind an interface: the
// system's own, or in a test a wrapper that passes them on and makes a
// chosen one fail, as a full disk, a lost network share or a folder made
// read-only would, so that the test can show what every failure leaves
// behind. Each is one step of the system's (system_files.h, where each is
// described); those that can fail return 0 or an errno value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_rights.h"

namespace tesvon::platform {

// An open file or folder: a descriptor, or a HANDLE on Windows.
using SystemFile = std::intptr_t;

// A path as the system's calls take it: the UTF-8 bytes on POSIX, UTF-16 on
// Windows. Kept in this form where it must be used without converting, as
// by a signal handler.
#ifdef _WIN32
using PathChar = wchar_t;
#else
using PathChar = char;
#endif
using SystemPath = std::basic_string<PathChar>;

// What the rights of a POSIX file are made of.
struct FileStatus {
  bool regular = false;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;  // the 07777 bits
};

// For GiveOwner: the owner or group stays as it is.
inline constexpr std::uint32_t UnchangedId = 0xFFFFFFFF;

class FileOperations {
 public:
  virtual ~FileOperations() = default;

  // The folder the file is made, put in place and removed in.
  virtual int OpenFolder(const std::string& folder, SystemFile& handle) = 0;
  virtual void CloseFolder(SystemFile handle) = 0;

  // The file itself.
  virtual int CreateNew(SystemFile folder, const SystemPath& name, SystemFile& file) = 0;
  virtual int WriteAt(SystemFile file, const char* bytes, std::size_t size,
                      std::uint64_t offset) = 0;
  virtual int WriteGatheredAt(SystemFile file, const std::string_view* stretches, std::size_t count,
                              std::uint64_t offset) = 0;
  virtual int CutTo(SystemFile file, std::uint64_t size) = 0;
  virtual int CloseFile(SystemFile file) = 0;
  virtual int PutInPlace(SystemFile folder, const SystemPath& from, const SystemPath& to) = 0;
  virtual void RemoveFile(SystemFile folder, const SystemPath& name) = 0;

  // Its rights, on POSIX (GiveRights, file_rights.h).
  virtual int StatusOf(const std::string& path, FileStatus& status) = 0;
  virtual int StatusOfOpen(SystemFile file, FileStatus& status) = 0;
  virtual int GiveOwner(SystemFile file, std::uint32_t owner, std::uint32_t group) = 0;
  virtual int SetMode(SystemFile file, std::uint32_t mode) = 0;
  virtual int ReadAcl(const std::string& path, Acl& acl) = 0;
  virtual int ReadDefaultAcl(const std::string& folder, Acl& acl) = 0;
  virtual Acl OwnAcl(SystemFile file) = 0;
  virtual int SetAcl(SystemFile file, const Acl& acl) = 0;
  virtual std::uint32_t Umask() = 0;
};

// The system's file operations, for any thread.
FileOperations& SystemFileOperations();

}  // namespace tesvon::platform
