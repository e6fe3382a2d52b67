#pragma once
// Runs a program the way a shell script would and keeps what it said.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tesvon::testing {

struct ProgramResult {
  bool exited = false;    // false when a signal ended it
  int status = -1;        // the exit status, when it exited
  int signal = 0;         // the signal, when it did not
  bool timedOut = false;  // killed by RunProgram after RunOptions::timeoutSeconds
  std::string out;
  std::string err;

  // The lines of out or err, without their "\n".
  static std::vector<std::string> Lines(const std::string& text);
  std::vector<std::string> OutLines() const { return Lines(out); }
  std::vector<std::string> ErrLines() const { return Lines(err); }
};

struct RunOptions {
  // The most address space the program may take, in bytes (RLIMIT_AS, set
  // in the child, so it binds root too); 0 for no limit. A limited program
  // runs with one malloc heap (MALLOC_ARENA_MAX=1), so that the limit binds
  // in the same step every time.
  std::uint64_t addressSpace = 0;
  // The program is killed when it runs longer; 0 for no limit.
  int timeoutSeconds = 0;
  // A file opened for writing as standard output instead of the pipe that
  // keeps it (ProgramResult::out is then empty); "" for the pipe.
  std::string standardOutput;
  // The locale the program runs under, as LANG; LC_ALL, LC_MESSAGES and
  // LANGUAGE are removed, so that what it says does not depend on the
  // locale of whoever runs the tests.
  std::string lang = "C.UTF-8";
  // LC_ALL and LC_MESSAGES, which come before LANG; "" leaves them out.
  std::string lcAll;
  std::string lcMessages;
  // The standard output or standard error left closed, as `>&-` and `2>&-`
  // leave them.
  bool closeStandardOutput = false;
  bool closeStandardError = false;
  // The largest file the program may write, in bytes (RLIMIT_FSIZE); 0 for
  // no limit. With `ignoreFileSizeSignal` the program starts with SIGXFSZ
  // ignored, so that a write past the limit fails with EFBIG instead of
  // ending it.
  std::uint64_t fileSizeLimit = 0;
  bool ignoreFileSizeSignal = false;
  // The program runs without the rights that let root read and enter any
  // file and folder, so that a folder's mode shuts it out even when the
  // tests run as root.
  bool boundByModes = false;
  // The program runs at the lowest priority (nice 19), so that a test that
  // watches it work gets a processor the moment it asks for one, even when
  // the program's threads keep every core busy.
  bool lowPriority = false;
};

// A program started by StartProgram, until Wait() has collected it.
class RunningProgram {
 public:
  RunningProgram(pid_t pid, int out, int err, int timeoutSeconds)
      : pid_(pid), out_(out), err_(err), timeoutSeconds_(timeoutSeconds) {}
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  // True while the program has not ended; it is collected when it has.
  bool Running();
  // Reads what it writes until it ends, and collects it.
  ProgramResult Wait();

 private:
  pid_t pid_;
  int out_;
  int err_;
  int timeoutSeconds_;
  bool ended_ = false;
  int wstatus_ = 0;
};

// Starts `program` with `args` in the folder `workingFolder`, with empty
// standard input and its two output streams kept. Throws when it cannot be
// started.
std::unique_ptr<RunningProgram> StartProgram(const std::string& program,
                                             const std::vector<std::string>& args,
                                             const std::string& workingFolder,
                                             const RunOptions& options = {});

// StartProgram, then Wait.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingFolder, const RunOptions& options = {});

}  // namespace tesvon::testing
