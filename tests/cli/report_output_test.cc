// End-to-end tests of where the check report goes: a pipe closed by its reader and a terminal
// (issue 18).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

int reap(pid_t pid) {
  int wstatus = 0;
  if (::waitpid(pid, &wstatus, 0) != pid) return -1;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// The number of write calls a process made, read while it is a zombie (exited, not yet reaped).
long write_calls_of_exited(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) return -1;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = -1;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return -1;
}

// Runs seqvet with `args` in `cwd`, its standard output a pipe whose reader closes it after the
// first line, as `| head -1` does.
struct HeadResult {
  int status = -1;
  std::string first_line;
  double seconds_after_close = 0;  // from the close to the exit
  long write_calls = -1;
};

HeadResult run_into_head(std::vector<std::string> args, const fs::path& cwd,
                         const fs::path& stderr_path) {
  args.insert(args.begin(), SEQVET_BINARY);
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    const int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0) ::_exit(127);
    ::dup2(err, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::setenv("NO_COLOR", "1", 1);
    ::execv(args[0].c_str(), argv_of(args).data());
    ::_exit(127);
  }
  ::close(fds[1]);
  HeadResult result;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') result.first_line += c;
  ::close(fds[0]);
  const auto closed = std::chrono::steady_clock::now();
  result.write_calls = write_calls_of_exited(pid);
  result.seconds_after_close =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
  result.status = reap(pid);
  return result;
}

// Runs seqvet with `args` in `cwd` with a pseudo-terminal as standard output (standard error
// discarded), in raw mode so that the bytes arrive as written. Returns what it wrote.
std::string run_on_terminal(std::vector<std::string> args, const fs::path& cwd) {
  args.insert(args.begin(), SEQVET_BINARY);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return "forkpty failed";
  if (pid == 0) {
    termios mode{};
    ::tcgetattr(0, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(0, TCSANOW, &mode);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::setenv("NO_COLOR", "1", 1);
    ::execv(args[0].c_str(), argv_of(args).data());
    ::_exit(127);
  }
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed the terminal
    }
  }
  ::close(master);
  reap(pid);
  return out;
}

// A closed pipe stops the report at its first failed write, silently, with the status of the
// findings. The report here is about 12 MB; while the reader takes one line, the pipe fills (64
// KiB, 16 writes of 4 KiB), so a report that kept going would make thousands of write calls more
// than the run of a one-finding report (whose count includes what a sanitizer runtime writes).
TEST(ReportOutputTest, ClosedPipeStopsTheReport) {
  TempDir dir;
  std::string many;
  const std::string name(60, 'n');
  for (int i = 0; i < 60000; ++i) {
    many += "chr1\t" + std::to_string(i) + "\t" + std::to_string(i + 1) + "\t" + name + "\t0\t*\n";
  }
  dir.write("many.bed", many);
  dir.write("bad.bed", "chr1\t5\t1\n");
  for (const char* format : {"text", "compact", "json"}) {
    SCOPED_TRACE(format);
    const HeadResult head =
        run_into_head({"check", "--output-format", format, "bad.bed", "many.bed"}, dir.path(),
                      dir.path() / "stderr");
    EXPECT_EQ(head.status, 1);
    EXPECT_EQ(head.first_line,
              std::string(format) == "text"
                  ? "error[BED005]: Inverted interval: chromStart (5) > chromEnd (1)"
              : std::string(format) == "json"
                  ? "{"
                  : "bad.bed:1:6: [EBED005] Inverted interval: chromStart (5) > chromEnd (1)");
    const HeadResult small = run_into_head({"check", "--output-format", format, "bad.bed"},
                                           dir.path(), dir.path() / "stderr.small");
    ASSERT_GE(small.write_calls, 1);
    EXPECT_LT(head.write_calls, small.write_calls + 40);
    EXPECT_LT(head.seconds_after_close, 1.0);
    EXPECT_EQ(dir.read("stderr"), "");
  }
}

// Control characters from file contents and names reach a terminal escaped; a file gets the
// bytes as they are.
TEST(ReportOutputTest, TerminalSeesControlCharactersEscaped) {
  TempDir dir;
  dir.write("t\x1b]0;x\x07.bed", "chr1\x1b[2J\t5\t1\n");
  const std::vector<std::string> args = {"check", "t\x1b]0;x\x07.bed"};
  const std::string escaped_block =
      "error[BED005]: Inverted interval: chromStart (5) > chromEnd (1)\n"
      "  --> t\\x1b]0;x\\x07.bed:1:";
  const std::string terminal = run_on_terminal(args, dir.path());
  EXPECT_NE(terminal.find(escaped_block), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("  1 | chr1\\x1b[2J\t5\t1\n"), std::string::npos) << terminal;
  EXPECT_EQ(terminal.find('\x1b'), std::string::npos) << terminal;

  const auto file = run_seqvet(args, dir.path());
  EXPECT_NE(file.out.find("  --> t\x1b]0;x\x07.bed:1:"), std::string::npos) << file.out;
  EXPECT_NE(file.out.find("  1 | chr1\x1b[2J\t5\t1\n"), std::string::npos) << file.out;

  // Compact output escapes every control on a terminal, and line breaks everywhere.
  dir.write("n\nl.bed", "chr1\t5\t1\n");
  const auto compact = run_seqvet({"check", "--output-format", "compact", "n\nl.bed"}, dir.path());
  EXPECT_EQ(compact.out,
            "n\\x0al.bed:1:6: [EBED005] Inverted interval: chromStart (5) > chromEnd (1)\n");
  const std::string compact_terminal =
      run_on_terminal({"check", "--output-format", "compact", "t\x1b]0;x\x07.bed"}, dir.path());
  EXPECT_EQ(compact_terminal.find('\x1b'), std::string::npos) << compact_terminal;
  EXPECT_TRUE(compact_terminal.starts_with("t\\x1b]0;x\\x07.bed:1:")) << compact_terminal;
}

}  // namespace
}  // namespace seqvet::test
