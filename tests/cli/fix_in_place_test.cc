// End-to-end tests of `seqvet fix --in-place` under adverse conditions: a signal, a change of the
// input, a file with owner, ACL and attributes, too little memory. The input always survives.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

// Runs the built seqvet program in child processes on files in a TempDir and judges it by exit
// status, message and the bytes left on disk. The signal and changed-input tests start a fix, poll
// the directory until a file with the .seqvet_tmp_ prefix shows that work is under way, interfere,
// and then reap the child. The same directory search afterwards proves that no temporary file was
// left, so it has to come after the wait for the child. Inputs are large to keep that window open.
std::optional<fs::path> temp_file_in(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(".seqvet_tmp_")) return entry.path();
  }
  return std::nullopt;
}

// A BED file of `records` unsorted records, large enough that a sorting fix takes a while.
std::string unsorted_bed(int records) {
  std::string text;
  // The longest line, such as "chr22 1000002 1000012" with its newline, takes 22 bytes, so 24 per
  // record keeps the string from growing again.
  text.reserve(static_cast<std::size_t>(records) * 24);
  for (int i = 0; i < records; ++i) {
    // The stride scatters the starts: record 126 begins at 997794 and record 127 wraps round to
    // 5710. The product passes 11 billion for the last of 1500000 records, hence the long long
    // factor.
    const long long start = (i * 7919LL) % 1000003;
    // Spaces in place of tabs give the fix something to change on every line, even when it runs
    // without --sort.
    text += "chr" + std::to_string(i % 22 + 1) + " " + std::to_string(start) + " " +
            std::to_string(start + 10) + "\n";
  }
  return text;
}

// Starts seqvet in `cwd` with its output discarded; `memory_limit` bytes of address space if set.
pid_t spawn_seqvet(const std::vector<std::string>& args, const fs::path& cwd,
                   std::optional<rlim_t> memory_limit = std::nullopt) {
  // Owns the argument strings that argv points into. It must be complete before the pointers are
  // taken, since a later insertion could move the strings.
  std::vector<std::string> storage = {SEQVET_BINARY};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // _exit ends the forked copy without running the test process's exit handlers or flushing its
    // inherited stdio buffers a second time.
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    // Set after the fork, so the test process keeps its own limit; the new limit carries over into
    // the program started by execv.
    if (memory_limit) {
      const rlimit limit{*memory_limit, *memory_limit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits up to 20 s for the in-place fix to create its temporary file and, with `written`, to
// have written to it (by then it has opened its input).
bool wait_for_temp_file(const fs::path& dir, bool written = false) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const auto temp = temp_file_in(dir)) {
      std::error_code ec;
      if (!written || fs::file_size(*temp, ec) > 0) return true;
    }
    // A short pause, so the caller gets to act while the fix is still running.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Blocks until the child ends and reaps it. Death by a signal is folded into one number the way
// shells do it, so SIGINT (2) gives 130, and a plain exit with 130 looks the same.
int exit_status(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FixInPlaceTest, SignalRemovesTheTemporaryFileAndLeavesTheInput) {
  const std::string text = unsorted_bed(1500000);
  // Expected statuses are 130, 143 and 129. The input text is built once, but each signal gets a
  // fresh directory, so leftovers of one round cannot affect the next.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    dir.write("big.bed", text);
    const pid_t pid = spawn_seqvet({"fix", "-i", "--sort", "big.bed"}, dir.path());
    ASSERT_TRUE(wait_for_temp_file(dir.path()));
    ASSERT_EQ(::kill(pid, sig), 0);
    EXPECT_EQ(exit_status(pid), 128 + sig);
    EXPECT_FALSE(temp_file_in(dir.path()).has_value());
    // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print two texts of tens of
    // megabytes.
    EXPECT_TRUE(dir.read("big.bed") == text) << "the input changed";
  }
}

TEST(FixInPlaceTest, InputChangedDuringTheFixIsNotReplaced) {
  TempDir dir;
  const std::string text = unsorted_bed(1500000);
  dir.write("big.bed", text);
  // run_seqvet returns after the program has ended, so a forked copy of the test calls it while
  // the parent alters the input. An assertion failing in the copy would not reach the parent,
  // hence the verdict travels as an exit status.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child runs the fix with its standard error kept, through the usual helper.
    const auto result = run_seqvet({"fix", "-i", "big.bed"}, dir.path());
    const bool expected =
        result.status == 1 && result.out.empty() &&
        result.err ==
            "Error: Failed to fix 'big.bed': the input changed while it was being fixed (its size "
            "or modification time differs from when the fix began); it was left as it is\n";
    ::_exit(expected ? 0 : 1);
  }
  // Waits for written output, not just for the file's name: a line appended before the fix looked
  // at its input would simply be part of that input.
  ASSERT_TRUE(wait_for_temp_file(dir.path(), true));
  {
    // Appending nine bytes changes the size, so the change shows even where the modification time
    // is too coarse to differ.
    const int fd = ::open((dir.path() / "big.bed").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "chr1 5 6\n", 9), 9);
    ::close(fd);
  }
  // Zero here means that the child saw the expected failure, not that the fix succeeded.
  EXPECT_EQ(exit_status(pid), 0) << "fix did not fail with the expected message";
  EXPECT_FALSE(temp_file_in(dir.path()).has_value());
  EXPECT_TRUE(dir.read("big.bed") == text + "chr1 5 6\n") << "the appended line was lost";
}

std::string attribute(const fs::path& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (size < 0) return "<none>";
  value.resize(static_cast<std::size_t>(size));
  return value;
}

TEST(FixInPlaceTest, ReplacementKeepsOwnerModeAclAndAttributes) {
  TempDir dir;
  const fs::path file = dir.write("calls.vcf", "chr1 1 . A G . PASS .\n");
  const bool root = ::geteuid() == 0;
  // Giving a file to another owner takes privileges, so without root the owner comparison below
  // covers just the current user's own ids.
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const bool has_xattr = ::setxattr(file.c_str(), "user.origin", "lab-7", 5, 0) == 0;
  const bool has_acl =
      std::system(("setfacl -m u:65534:rw '" + file.string() + "' 2>/dev/null").c_str()) == 0;
  // Taken after the ACL is set, because setfacl recomputes the mask and the mask shows up as the
  // group bits: 0640 then reads as 0660.
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const std::string acl_before = attribute(file, "system.posix_acl_access");

  const auto result = run_seqvet({"fix", "-i", "calls.vcf"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.read("calls.vcf"), "chr1\t1\t.\tA\tG\t.\tPASS\t.\n");
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // A new inode proves that another file took the name. Had the old one been rewritten, its owner,
  // mode and attributes would have stayed anyway and the checks below would prove nothing.
  EXPECT_NE(after.st_ino, before.st_ino) << "not replaced";
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (has_xattr) {
    EXPECT_EQ(attribute(file, "user.origin"), "lab-7");
  }
  if (has_acl) {
    EXPECT_EQ(attribute(file, "system.posix_acl_access"), acl_before);
  }
  // Comes last so that the checks that were possible have already run; the skip reports which
  // parts were covered.
  if (!root || !has_xattr || !has_acl) {
    GTEST_SKIP() << "checked only mode" << (root ? ", owner" : "") << (has_xattr ? ", xattr" : "")
                 << (has_acl ? ", ACL" : "");
  }
}

TEST(FixInPlaceTest, OutOfMemoryIsAnOrdinaryFailure) {
  constexpr rlim_t kLimit = 80 << 20;
  TempDir dir;
  // Too little for the program to start at all (sanitizer builds reserve far more): no test.
  if (exit_status(spawn_seqvet({"--version"}, dir.path(), kLimit)) != 0) {
    GTEST_SKIP() << "seqvet does not start within " << kLimit << " bytes";
  }
  // Short records cost far more in the sort buffer than in the file.
  std::string text;
  // Starts run down from 1500000 to 1, so the whole file is in reverse order. At 12 bytes a line
  // or less it stays below 18 million bytes, far under the limit of 83886080, so the file's size
  // alone does not exhaust the memory.
  for (int i = 0; i < 1500000; ++i) text += "c\t" + std::to_string(1500000 - i) + "\t1\n";
  dir.write("big.bed", text);
  const fs::path err = dir.path() / "err.txt";
  // Forked by hand because the message has to be captured under the memory limit, and spawn_seqvet
  // does not redirect standard error.
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_AS, &limit);
    ::execl(SEQVET_BINARY, SEQVET_BINARY, "fix", "-i", "--sort", "big.bed", nullptr);
    ::_exit(127);
  }
  // An allocation failure that escaped as an uncaught exception would abort the program and give
  // 134.
  EXPECT_EQ(exit_status(pid), 1);
  EXPECT_EQ(dir.read("err.txt"), "Error: Failed to fix 'big.bed': out of memory\n");
  EXPECT_FALSE(temp_file_in(dir.path()).has_value());
  EXPECT_TRUE(dir.read("big.bed") == text);
}

}  // namespace
}  // namespace seqvet::test
