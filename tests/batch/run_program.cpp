#include "tests/batch/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace tesvon::testing {
namespace {

class Pipe {
 public:
  Pipe() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  int read() const { return fds_[0]; }
  int write() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fds_[2] = {-1, -1};
};

// Reads both pipes to their end together, so that a child filling one of
// them never blocks while the other is being read.
void Drain(Pipe& out, Pipe& err, ProgramResult& result) {
  struct Source {
    Pipe* pipe;
    std::string* text;
  };
  Source sources[] = {{&out, &result.out}, {&err, &result.err}};
  int open = 2;
  while (open > 0) {
    pollfd fds[2];
    int n = 0;
    for (const Source& s : sources)
      if (s.pipe->read() >= 0) fds[n++] = {s.pipe->read(), POLLIN, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (Source& s : sources) {
      if (s.pipe->read() < 0) continue;
      for (int i = 0; i < n; ++i) {
        if (fds[i].fd != s.pipe->read() || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(s.pipe->read(), buffer, sizeof buffer);
        if (got > 0) {
          s.text->append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          s.pipe->CloseRead();
          --open;
        }
      }
    }
  }
}

}  // namespace

std::vector<std::string> ProgramResult::Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

ProgramResult RunProgram(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& workingFolder) {
  Pipe out;
  Pipe err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write(), 1);
  posix_spawn_file_actions_adddup2(&actions, err.write(), 2);
  posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  out.CloseWrite();
  err.CloseWrite();
  ProgramResult result;
  Drain(out, err, result);

  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  result.exited = WIFEXITED(wstatus);
  if (result.exited) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

}  // namespace tesvon::testing
