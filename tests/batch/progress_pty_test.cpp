// The progress line of tesvon-batch, seen on a pseudo-terminal as a person
// at a terminal would see it. POSIX only: the rest of the batch tests run
// anywhere.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/batch/batch_fixtures.h"

extern char** environ;

namespace tesvon::testing {
namespace {

struct TerminalRun {
  int status = -1;
  std::string out;       // standard output, a pipe
  std::string terminal;  // everything written to standard error, a terminal
};

// Runs the tool with standard error on a pseudo-terminal of `columns`
// columns (raw, so bytes arrive as written) and standard output on a pipe.
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::string& folder,
                          unsigned short columns = 200) {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  termios mode{};
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(slave, TCSANOW, &mode);
  int outPipe[2];
  if (::pipe(outPipe) != 0) throw std::runtime_error("pipe");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv = {const_cast<char*>(TESVON_BATCH_PROGRAM)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, TESVON_BATCH_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(slave);
  if (spawned != 0) throw std::runtime_error("cannot start tesvon-batch");

  TerminalRun run;
  // The terminal ends with an error (EIO) once the last holder of its other
  // side is gone; the pipe with its end of file.
  int fds[2] = {outPipe[0], master};
  std::string* texts[2] = {&run.out, &run.terminal};
  int open = 2;
  while (open > 0) {
    pollfd polls[2];
    int n = 0;
    int which[2];
    for (int i = 0; i < 2; ++i)
      if (fds[i] >= 0) {
        polls[n] = {fds[i], POLLIN, 0};
        which[n++] = i;
      }
    if (::poll(polls, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    for (int k = 0; k < n; ++k) {
      if (polls[k].revents == 0) continue;
      const int i = which[k];
      char buffer[4096];
      const ssize_t got = ::read(fds[i], buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i]);
        fds[i] = -1;
        --open;
      }
    }
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return run;
}

// What the terminal shows, taken apart: the progress lines drawn, and the
// lines that stay (the failures).
struct Screen {
  std::vector<std::string> progress;
  std::vector<std::string> lines;
  bool endsErased = false;
};

constexpr std::string_view kErase = "\r\x1b[K";

Screen Parse(const std::string& terminal) {
  Screen screen;
  std::size_t at = 0;
  while (at <= terminal.size()) {
    std::size_t end = terminal.find(kErase, at);
    if (end == std::string::npos) end = terminal.size();
    std::string segment = terminal.substr(at, end - at);
    // Whole lines first, then at most one progress line without a line end.
    std::size_t newline;
    while ((newline = segment.find('\n')) != std::string::npos) {
      screen.lines.push_back(segment.substr(0, newline));
      segment.erase(0, newline + 1);
    }
    if (!segment.empty()) screen.progress.push_back(segment);
    if (end == terminal.size()) break;
    at = end + kErase.size();
  }
  screen.endsErased = terminal.ends_with(kErase);
  return screen;
}

class Progress : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.path().string(); }
  void WriteLog(const std::string& name) {
    WriteFile(dir_.File(name), SampleLog::Make("P").Bytes());
  }

 private:
  TempDir dir_{kAwkwardFolder};
};

TEST_F(Progress, ShownOnATerminalForSeveralLogsAndErasedAtTheEnd) {
  // A folder counts as the files found below it.
  const std::vector<std::string> args0 = {"a.log", "b b.log", "missing.log", "tree"};
  const std::vector<std::string> tried = {"a.log", "b b.log", "missing.log", "tree/x/ログ.log",
                                          "tree/y.log"};
  for (const std::string& log : tried) {
    if (log == "missing.log") continue;
    std::filesystem::create_directories(std::filesystem::path(Folder()) / "tree" / "x");
    WriteLog(log);
  }

  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    std::vector<std::string> args = {"--text", "-j", jobs};
    args.insert(args.end(), args0.begin(), args0.end());
    const ProgramResult plain = RunBatch(args, Folder());
    const TerminalRun run = RunOnTerminal(args, Folder());

    EXPECT_EQ(run.status, plain.status);
    EXPECT_EQ(run.out, plain.out);
    const Screen screen = Parse(run.terminal);
    // The failure stays on the screen as it would in a file; the progress
    // line goes away.
    EXPECT_EQ(screen.lines, plain.ErrLines());
    EXPECT_TRUE(screen.endsErased) << run.terminal;
    ASSERT_FALSE(screen.progress.empty()) << run.terminal;
    // "[k/5] FILE" for the k-th file tried, k growing; the last is shown last.
    std::size_t last = 0;
    for (const std::string& line : screen.progress) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(line, match, std::regex(R"(\[([1-5])/5\] (.*))"))) << line;
      const std::size_t k = std::stoul(match[1]);
      EXPECT_GE(k, last);
      EXPECT_EQ(match[2], tried[k - 1]);
      last = k;
    }
    EXPECT_EQ(screen.progress.back(), "[5/5] tree/y.log");
  }
}

TEST_F(Progress, AbsentForOneLogAndWhenStandardErrorIsNoTerminal) {
  WriteLog("a.log");
  WriteLog("b.log");
  const TerminalRun one = RunOnTerminal({"--text", "a.log"}, Folder());
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.terminal, "");

  const ProgramResult piped = RunBatch({"--text", "a.log", "b.log"}, Folder());
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
}

TEST_F(Progress, ALongPathIsCutAtItsStartToFitTheTerminal) {
  // 29 columns at most: "[2/2] ...", then as much of the path's end as
  // fits, counted as the terminal draws it. A line one column too wide
  // wraps, and erasing it leaves its first row on the screen.
  const std::string smile = "\U0001F600";
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"とても長い名前のログファイル_" + std::string(40, 'x') + ".log",
       "[2/2] ..." + std::string(16, 'x') + ".log"},
      {"絵文字" + smile + smile + smile + smile + smile + smile + smile + smile + smile + smile +
           ".log",
       "[2/2] ..." + smile + smile + smile + smile + smile + smile + smile + smile + ".log"},
      {"記号○①※─○①※─○①※─○①※─.log", "[2/2] ...○①※─○①※─.log"},
  };
  WriteLog("a.log");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLog(c.name);
    const TerminalRun run = RunOnTerminal({"--text", "a.log", c.name}, Folder(), 30);
    EXPECT_EQ(run.status, 0);
    const Screen screen = Parse(run.terminal);
    ASSERT_FALSE(screen.progress.empty()) << run.terminal;
    EXPECT_EQ(screen.progress.back(), c.shown);
  }
}

}  // namespace
}  // namespace tesvon::testing
