#include "tests/batch/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace tesvon::testing {
namespace {

using Clock = std::chrono::steady_clock;

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reads both pipes to their end together, so that a child filling one of
// them never blocks while the other is being read. Returns false when the
// deadline passed first.
bool Drain(int& out, int& err, ProgramResult& result, Clock::time_point deadline,
           bool hasDeadline) {
  struct Source {
    int* fd;
    std::string* text;
  };
  Source sources[] = {{&out, &result.out}, {&err, &result.err}};
  while (out >= 0 || err >= 0) {
    pollfd fds[2];
    int n = 0;
    for (const Source& s : sources)
      if (*s.fd >= 0) fds[n++] = {*s.fd, POLLIN, 0};
    int wait = -1;
    if (hasDeadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(left.count());
    }
    const int ready = ::poll(fds, static_cast<nfds_t>(n), wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (Source& s : sources) {
      for (int i = 0; i < n; ++i) {
        if (*s.fd < 0 || fds[i].fd != *s.fd || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(*s.fd, buffer, sizeof buffer);
        if (got > 0)
          s.text->append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
          Close(*s.fd);
      }
    }
  }
  return true;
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

RunningProgram::~RunningProgram() {
  Close(out_);
  Close(err_);
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &wstatus_, 0);
  }
}

bool RunningProgram::Running() {
  if (ended_) return false;
  const pid_t got = ::waitpid(pid_, &wstatus_, WNOHANG);
  if (got == pid_) ended_ = true;
  return !ended_;
}

ProgramResult RunningProgram::Wait() {
  ProgramResult result;
  const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds_);
  if (!Drain(out_, err_, result, deadline, timeoutSeconds_ > 0)) {
    result.timedOut = true;
    if (!ended_) ::kill(pid_, SIGKILL);
    Close(out_);
    Close(err_);
  }
  while (!ended_) {
    if (::waitpid(pid_, &wstatus_, 0) == pid_) {
      ended_ = true;
    } else if (errno != EINTR) {
      throw std::runtime_error("waitpid failed");
    }
  }
  result.exited = WIFEXITED(wstatus_);
  if (result.exited) result.status = WEXITSTATUS(wstatus_);
  if (WIFSIGNALED(wstatus_)) result.signal = WTERMSIG(wstatus_);
  return result;
}

std::unique_ptr<RunningProgram> StartProgram(const std::string& program,
                                             const std::vector<std::string>& args,
                                             const std::string& workingFolder,
                                             const RunOptions& options) {
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // Under an address-space limit the program runs with one malloc heap.
  // Each further thread's heap reserves 64 MiB of address space, at a
  // moment that differs from run to run, so with several heaps the limit
  // would fall in a different step now and then (about one run in 25).
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    bool replaced = false;
    for (std::string_view name :
         {"MALLOC_ARENA_MAX=", "LANG=", "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="})
      replaced = replaced || variable.starts_with(name);
    if (!replaced) environment.push_back(*entry);
  }
  if (options.addressSpace != 0) environment.push_back("MALLOC_ARENA_MAX=1");
  environment.push_back("LANG=" + options.lang);
  if (!options.lcAll.empty()) environment.push_back("LC_ALL=" + options.lcAll);
  if (!options.lcMessages.empty()) environment.push_back("LC_MESSAGES=" + options.lcMessages);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    const int none = ::open("/dev/null", O_RDONLY);
    const int stdoutFd =
        options.standardOutput.empty() ? out[1] : ::open(options.standardOutput.c_str(), O_WRONLY);
    if (none < 0 || stdoutFd < 0 || ::dup2(none, 0) < 0 || ::dup2(stdoutFd, 1) < 0 ||
        ::dup2(err[1], 2) < 0 || ::chdir(workingFolder.c_str()) != 0)
      ::_exit(127);
    if (options.closeStandardOutput) ::close(1);
    if (options.closeStandardError) ::close(2);
    if (options.addressSpace != 0) {
      rlimit limit{};
      ::getrlimit(RLIMIT_AS, &limit);
      limit.rlim_cur = options.addressSpace;
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    if (options.lowPriority && ::setpriority(PRIO_PROCESS, 0, 19) != 0) ::_exit(127);
    // No core file from a signal that dumps one (SIGXFSZ): the tests look
    // at the folders the program ran in.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (options.fileSizeLimit != 0) {
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = options.fileSizeLimit;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    // The program starts with the signals' usual actions, whatever this
    // process does with them; an ignored one stays ignored across exec.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &action, nullptr);
    if (options.ignoreFileSizeSignal) action.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &action, nullptr);
    // Root reads any file whatever its mode; without these two rights from
    // the program's start on, a mode binds it as it binds any user.
    if (options.boundByModes &&
        (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
         ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0) &&
        ::geteuid() == 0)
      ::_exit(127);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error("cannot start " + program);
  }
  return std::make_unique<RunningProgram>(pid, out[0], err[0], options.timeoutSeconds);
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingFolder, const RunOptions& options) {
  return StartProgram(program, args, workingFolder, options)->Wait();
}

}  // namespace tesvon::testing
