/*
 * Runs the seqvet binary or shell commands for the tests and hands back their exit status and
 * output. run_seqvet starts the binary directly, with an environment it builds itself, while
 * run_script and shell go through a shell. The first two capture output in files, which are read
 * once the process has ended; shell reads a pipe. TempDir holds those files and the tests' inputs,
 * and deletes them when it goes out of scope. normalize_elapsed evens out the timings, so that
 * reports can be compared as text.
 */
#include "support/run_seqvet.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace seqvet::test {
namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

RunResult run_seqvet(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                     const std::vector<std::string>& extra_env, const std::string& stdout_path) {
  // Kept apart from `cwd`, so the captured files do not turn up in a directory under test. It is
  // removed on return, after both files have been read.
  TempDir io;
  const auto out_path = stdout_path.empty() ? (io.path() / "stdout").string() : stdout_path;
  const auto err_path = (io.path() / "stderr").string();

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("NO_COLOR=", 0) == 0 || entry.rfind("CLICOLOR=", 0) == 0 ||
        entry.rfind("CLICOLOR_FORCE=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("NO_COLOR=1");
  // Any earlier entry of the same name goes first, so the new value is the only one. This has to
  // follow the NO_COLOR line above: "NO_COLOR" alone then removes it.
  for (const auto& extra : extra_env) {
    const auto eq = extra.find('=');
    const std::string name = extra.substr(0, eq);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    if (eq != std::string::npos) env.push_back(extra);
  }

  // argv and envp point into these strings, so the vectors must be complete before the pointers
  // are taken and must outlive the fork.
  std::vector<std::string> argv_storage;
  argv_storage.push_back(SEQVET_BINARY);
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Leaving by _exit keeps the child from running the test program's exit handlers or flushing
    // its copied buffers. A failed setup or execve shows up as status 127.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int devnull = open("/dev/null", O_RDONLY);
    // Opened after the chdir, so a relative `stdout_path` is resolved against `cwd`.
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (devnull < 0 || out < 0 || err < 0) _exit(127);
    dup2(devnull, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  RunResult result;
  // A run killed by SIGSEGV (11) gives 139.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  // With a `stdout_path` from the caller, `out` stays empty and the output is left in that file.
  if (stdout_path.empty()) result.out = slurp(out_path);
  result.err = slurp(err_path);
  return result;
}

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() /
                     ("seqvet_test_" + std::to_string(rd()) + std::to_string(getpid()));
    std::error_code ec;
    // Creation returns false for a name that already exists, so a directory is never shared;
    // another number is then tried.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore write permission on anything a test locked, so that removal succeeds.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Changing permissions follows links and could alter a file outside the tree. A locked
    // directory is unlocked when visited, before the next increment descends into it.
    if (!it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& bytes) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full;
}

std::string TempDir::read(const std::string& relative) const { return slurp(path_ / relative); }

Shell shell(const std::filesystem::path& dir, const std::string& command) {
  Shell result;
  FILE* pipe = ::popen(("cd '" + dir.string() + "' && " + command + " 2>/dev/null").c_str(), "r");
  // The default status of -1 then tells the caller that nothing ran.
  if (pipe == nullptr) return result;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    result.out.append(chunk, n);
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

RunResult run_script(const TempDir& dir, const std::string& script, const std::string& shell) {
  // run.sh, run.out and run.err stay in `dir`, where the script itself can see them; a second run
  // in the same directory overwrites them.
  dir.write("run.sh", script);
  const std::string command = "cd '" + dir.path().string() +
                              "' && env -u CLICOLOR -u CLICOLOR_FORCE NO_COLOR=1 SEQVET='" +
                              SEQVET_BINARY + "' " + shell + " run.sh >run.out 2>run.err";
  const int status = std::system(command.c_str());
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = dir.read("run.out");
  result.err = dir.read("run.err");
  return result;
}

std::string normalize_elapsed(std::string text) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // " in 1.23s" in a text summary line.
    if (text.compare(i, 4, " in ") == 0) {
      std::size_t j = i + 4;
      const std::size_t digits = j;
      while (j < text.size() && is_digit(text[j])) ++j;
      // Needs at least one digit, then exactly two decimals and an "s": " in 12.34s" is replaced,
      // " in 3 files" is copied as it stands. The bound on j + 3 covers the furthest character
      // read.
      if (j > digits && j + 3 < text.size() && text[j] == '.' && is_digit(text[j + 1]) &&
          is_digit(text[j + 2]) && text[j + 3] == 's') {
        out += " in X.XXs";
        i = j + 4;
        continue;
      }
    }
    // "elapsed_seconds": <value> up to the end of its line in a JSON report.
    constexpr std::string_view kElapsed = "\"elapsed_seconds\": ";
    if (text.compare(i, kElapsed.size(), kElapsed) == 0 && i + kElapsed.size() < text.size() &&
        text[i + kElapsed.size()] != '\n') {
      out += "\"elapsed_seconds\": 0";
      // Everything up to the newline goes, a trailing comma included, and the newline itself is
      // copied by the next pass.
      i = text.find('\n', i + kElapsed.size());
      if (i == std::string::npos) i = text.size();
      continue;
    }
    out += text[i++];
  }
  return out;
}

std::filesystem::path test_data_path(const std::string& relative) {
  return std::filesystem::path(SEQVET_TEST_DATA) / relative;
}

std::string read_test_data(const std::string& relative) { return slurp(test_data_path(relative)); }

}  // namespace seqvet::test
