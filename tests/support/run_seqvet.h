#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace seqvet::test {

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs the built seqvet binary with `args` in `cwd`, with NO_COLOR=1 set and the colour variables
// of the caller's environment removed, plus `extra_env` ("NAME=value"; "NAME" alone unsets).
RunResult run_seqvet(const std::vector<std::string>& args,
                     const std::filesystem::path& cwd = std::filesystem::current_path(),
                     const std::vector<std::string>& extra_env = {},
                     const std::string& stdout_path = "");

// A fresh directory under the system temp dir, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to `relative` (parents created) and returns the full path.
  std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

// What a shell command printed on standard output, and its exit status (-1 when it did not exit).
struct Shell {
  int status = -1;
  std::string out;
};

// Runs `command` with sh in `dir` (the field's tools: samtools, bcftools, bgzip, tabix);
// standard error is discarded.
Shell shell(const std::filesystem::path& dir, const std::string& command);

// Runs `script` with `shell` (sh or bash) in `dir`, with $SEQVET the built binary, NO_COLOR=1 and
// the other colour variables unset; standard output and error are captured. Commands that could
// wait forever should run under `timeout`, so that a hang fails the test with status 124.
RunResult run_script(const TempDir& dir, const std::string& script,
                     const std::string& shell = "sh");

// Replaces the elapsed time of a text summary line (" in 0.02s") with " in X.XXs" and the JSON
// "elapsed_seconds" value with 0, so that outputs compare exactly.
std::string normalize_elapsed(std::string text);

// Contents of a file under tests/data.
std::string read_test_data(const std::string& relative);
std::filesystem::path test_data_path(const std::string& relative);

}  // namespace seqvet::test
