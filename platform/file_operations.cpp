/*
 * Supplies the FileOperations that go straight to the system: SystemOperations passes each call
 * unchanged to the os function of the same name (system_files.h) and returns its 0-or-errno
 * result. SystemFileOperations hands out the one instance of it, which serves wherever no wrapper
 * is put in between.
 */
#include "platform/file_operations.h"

#include "platform/system_files.h"

namespace tesvon::platform {
namespace {

// Final and without fields, so one instance can serve every caller.
class SystemOperations final : public FileOperations {
 public:
  int OpenFolder(const std::string& folder, SystemFile& handle) override {
    return os::OpenFolder(folder, handle);
  }
  void CloseFolder(SystemFile handle) override { os::CloseFolder(handle); }

  int CreateNew(SystemFile folder, const SystemPath& name, SystemFile& file) override {
    return os::CreateNew(folder, name, file);
  }
  int WriteAt(SystemFile file, const char* bytes, std::size_t size, std::uint64_t offset) override {
    return os::WriteAt(file, bytes, size, offset);
  }
  int WriteGatheredAt(SystemFile file, const std::string_view* stretches, std::size_t count,
                      std::uint64_t offset) override {
    return os::WriteGatheredAt(file, stretches, count, offset);
  }
  int CutTo(SystemFile file, std::uint64_t size) override { return os::CutTo(file, size); }
  int CloseFile(SystemFile file) override { return os::CloseFile(file); }
  int PutInPlace(SystemFile folder, const SystemPath& from, const SystemPath& to) override {
    return os::PutInPlace(folder, from, to);
  }
  void RemoveFile(SystemFile folder, const SystemPath& name) override {
    // os::RemoveFile takes the bare characters of the path, as RemoveFilesInProgress also calls it
    // with a fixed buffer from a signal handler.
    os::RemoveFile(folder, name.c_str());
  }

  int StatusOf(const std::string& path, FileStatus& status) override {
    return os::StatusOf(path, status);
  }
  int StatusOfOpen(SystemFile file, FileStatus& status) override {
    return os::StatusOfOpen(file, status);
  }
  int GiveOwner(SystemFile file, std::uint32_t owner, std::uint32_t group) override {
    return os::GiveOwner(file, owner, group);
  }
  int SetMode(SystemFile file, std::uint32_t mode) override { return os::SetMode(file, mode); }
  int ReadAcl(const std::string& path, Acl& acl) override { return os::ReadAcl(path, acl); }
  int ReadDefaultAcl(const std::string& folder, Acl& acl) override {
    return os::ReadDefaultAcl(folder, acl);
  }
  Acl OwnAcl(SystemFile file) override { return os::OwnAcl(file); }
  int SetAcl(SystemFile file, const Acl& acl) override { return os::SetAcl(file, acl); }
  std::uint32_t Umask() override { return os::Umask(); }
};

}  // namespace

// Only the first call builds the instance; C++ makes threads racing on that first call wait for it
// rather than build two.
FileOperations& SystemFileOperations() {
  // Holds no state, so every thread may use it at once; never destroyed, as
  // a thread may still be writing while the process ends.
  static SystemOperations* const Operations = new SystemOperations;
  return *Operations;
}

}  // namespace tesvon::platform
