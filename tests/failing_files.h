#pragma once
// File operations that fail where a test says: every operation that can
// fail is passed on to the system's and counted, on every thread, and the
// `failAt`-th of them (1 for the first; 0 for none) fails with `error`
// instead, as a full disk, a lost network share or a folder made read-only
// would make it fail.

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

#include "platform/file_operations.h"

namespace tesvon::testing {

// The operations every file written makes, whatever it replaces: a sweep
// that makes each operation fail in turn makes each of these fail, unless
// the writer made one past the seam.
inline const std::set<std::string> OperationsOfEveryFile = {
    "open folder",
    "create",
    "write",
    "cut",
    "close",
    "rename",
#ifndef _WIN32
    // The replaced file's rights, given to the new one.
    "stat",
    "fstat",
    "read acl",
    "chmod",
#endif
};

class FailingFiles final : public platform::FileOperations {
 public:
  FailingFiles(std::uint64_t failAt, int error) : failAt_(failAt), error_(error) {}

  // The operations counted so far, the failed one included.
  std::uint64_t Counted() const { return counted_.load(); }
  // The name of the operation that was made to fail ("create", "write",
  // ...), or "" while none was.
  std::string Failed() const { return failed_.load(); }

  int OpenFolder(const std::string& folder, platform::SystemFile& handle) override {
    if (const int error = Fault("open folder")) return error;
    return system_.OpenFolder(folder, handle);
  }
  void CloseFolder(platform::SystemFile handle) override { system_.CloseFolder(handle); }

  int CreateNew(platform::SystemFile folder, const platform::SystemPath& name,
                platform::SystemFile& file) override {
    if (const int error = Fault("create")) return error;
    return system_.CreateNew(folder, name, file);
  }
  int WriteAt(platform::SystemFile file, const char* bytes, std::size_t size,
              std::uint64_t offset) override {
    if (const int error = Fault("write")) return error;
    return system_.WriteAt(file, bytes, size, offset);
  }
  int WriteGatheredAt(platform::SystemFile file, const std::string_view* stretches,
                      std::size_t count, std::uint64_t offset) override {
    if (const int error = Fault("write")) return error;
    return system_.WriteGatheredAt(file, stretches, count, offset);
  }
  int CutTo(platform::SystemFile file, std::uint64_t size) override {
    if (const int error = Fault("cut")) return error;
    return system_.CutTo(file, size);
  }
  int CloseFile(platform::SystemFile file) override {
    // A close that fails lets go of the file all the same, as close() does.
    const int error = Fault("close");
    const int closed = system_.CloseFile(file);
    return error != 0 ? error : closed;
  }
  int PutInPlace(platform::SystemFile folder, const platform::SystemPath& from,
                 const platform::SystemPath& to) override {
    if (const int error = Fault("rename")) return error;
    return system_.PutInPlace(folder, from, to);
  }
  void RemoveFile(platform::SystemFile folder, const platform::SystemPath& name) override {
    system_.RemoveFile(folder, name);
  }

  int StatusOf(const std::string& path, platform::FileStatus& status) override {
    if (const int error = Fault("stat")) return error;
    return system_.StatusOf(path, status);
  }
  int StatusOfOpen(platform::SystemFile file, platform::FileStatus& status) override {
    if (const int error = Fault("fstat")) return error;
    return system_.StatusOfOpen(file, status);
  }
  int GiveOwner(platform::SystemFile file, std::uint32_t owner, std::uint32_t group) override {
    if (const int error = Fault("chown")) return error;
    return system_.GiveOwner(file, owner, group);
  }
  int SetMode(platform::SystemFile file, std::uint32_t mode) override {
    if (const int error = Fault("chmod")) return error;
    return system_.SetMode(file, mode);
  }
  int ReadAcl(const std::string& path, platform::Acl& acl) override {
    if (const int error = Fault("read acl")) return error;
    return system_.ReadAcl(path, acl);
  }
  int ReadDefaultAcl(const std::string& folder, platform::Acl& acl) override {
    if (const int error = Fault("read default acl")) return error;
    return system_.ReadDefaultAcl(folder, acl);
  }
  platform::Acl OwnAcl(platform::SystemFile file) override { return system_.OwnAcl(file); }
  int SetAcl(platform::SystemFile file, const platform::Acl& acl) override {
    if (const int error = Fault("acl")) return error;
    return system_.SetAcl(file, acl);
  }
  std::uint32_t Umask() override { return system_.Umask(); }

 private:
  // 0, or the error the operation `name` is to fail with.
  int Fault(const char* name) {
    if (counted_.fetch_add(1) + 1 != failAt_) return 0;
    failed_.store(name);
    return error_;
  }

  platform::FileOperations& system_ = platform::SystemFileOperations();
  const std::uint64_t failAt_;
  const int error_;
  std::atomic<std::uint64_t> counted_{0};
  std::atomic<const char*> failed_{""};
};

}  // namespace tesvon::testing
