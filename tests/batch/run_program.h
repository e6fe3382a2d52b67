#pragma once
// Runs a program the way a shell script would and keeps what it said.

#include <string>
#include <vector>

namespace tesvon::testing {

struct ProgramResult {
  bool exited = false;  // false when a signal ended it
  int status = -1;      // the exit status, when it exited
  int signal = 0;       // the signal, when it did not
  std::string out;
  std::string err;

  // The lines of out or err, without their "\n".
  static std::vector<std::string> Lines(const std::string& text);
  std::vector<std::string> OutLines() const { return Lines(out); }
  std::vector<std::string> ErrLines() const { return Lines(err); }
};

// Starts `program` with `args` in the folder `workingFolder`, with empty
// standard input, and waits for it. Throws when it cannot be started.
ProgramResult RunProgram(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& workingFolder);

}  // namespace tesvon::testing
