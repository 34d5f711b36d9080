#include "check/collect_input_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace seqvet {
namespace {

namespace fs = std::filesystem;

using Paths = std::vector<std::string>;
using Expansion = std::expected<std::vector<InputPath>, CheckError>;

// Texts of a result, '\0'-separated, to carry it from a child process back to the test.
void put(std::string& out, std::string_view field) {
  out += field;
  out += '\0';
}

std::string encode(const Expansion& result) {
  std::string out;
  if (!result) {
    put(out, "error");
    put(out, result.error().text);
    return out;
  }
  put(out, "ok");
  for (const InputPath& input : *result) {
    put(out, input.path);
    put(out, input.standard_input ? "stdin" : "path");
    put(out, input.open_error ? input.open_error->text : "");
    put(out, input.open_error ? std::to_string(input.open_error->errnum) : "");
  }
  return out;
}

Expansion decode(const std::string& bytes) {
  std::vector<std::string> fields;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find('\0', start);
    fields.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  if (fields.empty()) return std::unexpected(CheckError{"no result from the child process"});
  if (fields[0] == "error") return std::unexpected(CheckError{fields.at(1)});
  std::vector<InputPath> inputs;
  for (std::size_t i = 1; i + 3 < fields.size(); i += 4) {
    InputPath& input = inputs.emplace_back();
    input.path = fields[i];
    input.standard_input = fields[i + 1] == "stdin";
    if (!fields[i + 3].empty()) input.open_error = IoError{fields[i + 2], std::stoi(fields[i + 3])};
  }
  return inputs;
}

// Makes `count` directories named `level`, each inside the one before, below `top`, and returns
// the deepest open (-1 on failure). One level at a time through directory descriptors, since the
// whole path may be too long for a single call.
int open_nested(const fs::path& top, const std::string& level, int count) {
  int dir = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < count && dir >= 0; ++i) {
    const int next = ::mkdirat(dir, level.c_str(), 0755) == 0
                         ? ::openat(dir, level.c_str(), O_RDONLY | O_DIRECTORY)
                         : -1;
    ::close(dir);
    dir = next;
  }
  return dir;
}

class CollectInputPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("seqvet_walk_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes `bytes` to `relative` under the scratch directory, parents created.
  void write(const fs::path& relative, const std::string& bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  fs::path at(const fs::path& relative) const { return root_ / relative; }

  // collect_input_paths(arguments) run from the scratch directory, so that the arguments are
  // relative paths as typed in a shell. It runs in a child process that changes into the
  // directory: the working directory of the test process never changes.
  Expansion collect(const Paths& arguments, const PathExclusion& exclusion = {}) const {
    int fds[2];
    if (::pipe(fds) != 0) return std::unexpected(CheckError{"pipe failed"});
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      int status = 1;
      if (::chdir(root_.c_str()) == 0) {
        const std::string bytes = encode(collect_input_paths(arguments, exclusion));
        std::string_view rest = bytes;
        for (ssize_t n; !rest.empty() && (n = ::write(fds[1], rest.data(), rest.size())) > 0;) {
          rest.remove_prefix(static_cast<std::size_t>(n));
        }
        status = rest.empty() ? 0 : 1;
      }
      ::_exit(status);
    }
    ::close(fds[1]);
    std::string bytes;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
    ::close(fds[0]);
    int wstatus = 0;
    if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus) ||
        WEXITSTATUS(wstatus) != 0) {
      return std::unexpected(CheckError{"the child process failed"});
    }
    return decode(bytes);
  }

  fs::path root_;
};

// The paths of a successful expansion; every one of them openable.
Paths paths_of(const Expansion& result) {
  Paths paths;
  if (!result) {
    ADD_FAILURE() << result.error().text;
    return paths;
  }
  for (const auto& input : *result) {
    EXPECT_FALSE(input.open_error) << input.path;
    paths.push_back(input.path);
  }
  return paths;
}

TEST_F(CollectInputPathsTest, WalkTakesRecognisedFilesIncludingHiddenOnes) {
  write("data/a.vcf", "");
  write("data/.hidden.bed", "");
  write("data/sub/b.fq.gz", "");
  write("data/notes.txt", "plain prose without tabs\n");
  write("data/readme", "#chrom\tstart\tend\nchr1\t10\t20\tw\n");  // a BED record by content
  EXPECT_EQ(paths_of(collect({"data"})),
            (Paths{"data/.hidden.bed", "data/a.vcf", "data/readme", "data/sub/b.fq.gz"}));
}

TEST_F(CollectInputPathsTest, WalkLeavesOutIndexesAndTablesThatAreNotBed) {
  write("ref/genome.fa", ">chr1\nACGT\n");
  write("ref/genome.fa.fai", "chr1\t4\t6\t4\t5\n");
  write("ref/genome.dict", "@HD\tVN:1.6\n@SQ\tSN:chr1\tLN:4\n");
  write("ref/calls.vcf.gz.tbi", "");
  write("ref/calls.vcf.gz.csi", "");
  write("ref/reads.bam.bai", "");
  write("ref/reads.cram.crai", "chr1\t1\t4\t100\t5\t20\n");
  write("ref/chrom.sizes", "chr1\t4\n");
  write("ref/counts.tsv", "gene\tsample1\tsample2\nBRCA1\t10\t5\n");  // an end before start
  write("ref/regions.txt", "track name=x\nchr1\t0\t4\n");             // BED after a track line
  EXPECT_EQ(paths_of(collect({"ref"})), (Paths{"ref/genome.fa"}));
  // A file named on the command line is checked whatever its name.
  EXPECT_EQ(paths_of(collect({"ref/genome.fa.fai"})), (Paths{"ref/genome.fa.fai"}));
}

TEST_F(CollectInputPathsTest, ExcludedPathsAreNotWalked) {
  write("data/a.vcf", "");
  write("data/tmp.vcf", "");
  write("data/legacy/b.bed", "");
  write("data/legacy/sub/c.bed", "");
  write("data/sub/legacy/d.bed", "");
  write("data/sub/e.bed", "");
  const auto collect_excluding = [&](const std::vector<std::string>& patterns) {
    return paths_of(collect({"data"}, PathExclusion(patterns)));
  };
  EXPECT_EQ(collect_excluding({"tmp.vcf", "legacy/**"}),
            (Paths{"data/a.vcf", "data/sub/e.bed", "data/sub/legacy/d.bed"}));
  // A name without '/' matches at any depth; a directory pattern prunes the whole subtree.
  EXPECT_EQ(collect_excluding({"legacy/", "*.vcf"}), (Paths{"data/sub/e.bed"}));
  EXPECT_EQ(collect_excluding({"**/legacy/*.bed"}),
            (Paths{"data/a.vcf", "data/legacy/sub/c.bed", "data/sub/e.bed", "data/tmp.vcf"}));
}

TEST_F(CollectInputPathsTest, SortsComponentWiseAndRemovesDuplicates) {
  write("b.vcf", "");
  write("a.vcf", "");
  write("dir/x.vcf", "");
  write("dir-2/y.vcf", "");
  write("d/a.vcf", "");
  EXPECT_EQ(
      paths_of(collect({"b.vcf", "dir-2", "a.vcf", "dir", "d/a.vcf", "d", "b.vcf", "./d/a.vcf"})),
      (Paths{"./d/a.vcf", "a.vcf", "b.vcf", "d/a.vcf", "dir/x.vcf", "dir-2/y.vcf"}));
}

TEST_F(CollectInputPathsTest, ExplicitFilesAreTakenWhateverTheirName) {
  write("x.txt", "unknown content\n");
  EXPECT_EQ(paths_of(collect({"x.txt"})), Paths{"x.txt"});
}

TEST_F(CollectInputPathsTest, LinksAreFollowedAndLoopsCut) {
  write("data/real/a.bed", "");
  fs::create_directory_symlink("../data", at("data/real/loop"));  // a cycle back to the root
  fs::create_directory_symlink("real", at("data/alias"));         // a second way to the same files
  fs::create_symlink("/nonexistent/target.vcf", at("data/broken.vcf"));
  // data/alias and data/real are one directory, walked once at the first of its paths.
  EXPECT_EQ(paths_of(collect({"data"})), Paths{"data/alias/a.bed"});
}

// Issue 12: eight directories that each link to the other seven. The walk visits each directory
// once, at its first path in path order, and reports the one file once.
TEST_F(CollectInputPathsTest, DirectoriesLinkingEachOtherAreWalkedOnce) {
  for (int i = 1; i <= 8; ++i) {
    fs::create_directories(at("mesh/d" + std::to_string(i)));
    for (int j = 1; j <= 8; ++j) {
      if (i == j) continue;
      fs::create_directory_symlink("../d" + std::to_string(j),
                                   at("mesh/d" + std::to_string(i) + "/to_d" + std::to_string(j)));
    }
  }
  write("mesh/d8/x.vcf", "");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(paths_of(collect({"mesh"})),
            Paths{"mesh/d1/to_d2/to_d3/to_d4/to_d5/to_d6/to_d7/to_d8/x.vcf"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The first path in path order wins whatever the order of the arguments: b/link reaches a/sub,
// and a/sub/f.vcf sorts first.
TEST_F(CollectInputPathsTest, FirstPathAcrossArgumentsWins) {
  write("a/sub/f.vcf", "");
  fs::create_directories(at("b"));
  fs::create_directory_symlink("../a/sub", at("b/link"));
  for (const Paths& arguments : {Paths{"b", "a"}, Paths{"a", "b"}}) {
    EXPECT_EQ(paths_of(collect(arguments)), Paths{"a/sub/f.vcf"});
  }
  // The same directory named twice is walked once; of equal paths the first argument's is kept.
  EXPECT_EQ(paths_of(collect({"a//", "a"})), Paths{"a//sub/f.vcf"});
  EXPECT_EQ(paths_of(collect({"a", "a//"})), Paths{"a/sub/f.vcf"});
}

TEST_F(CollectInputPathsTest, NeitherFileNorDirectoryFailsTheRun) {
  write("a.vcf", "");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = at("socket.vcf");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  fs::create_symlink("missing", at("dangling.vcf"));
  for (const char* bad : {"missing.vcf", "socket.vcf", "dangling.vcf"}) {
    SCOPED_TRACE(bad);
    auto paths = collect({"a.vcf", bad});
    ASSERT_FALSE(paths);
    EXPECT_EQ(paths.error().text, std::string("path '") + bad + "' does not exist");
  }
  auto invalid = collect({"bad\xFFname"});
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().text, "path 'bad\xEF\xBF\xBDname' does not exist");
}

// Standard input, a FIFO and a character device named on the command line are inputs, read when
// checked; in a walked directory a FIFO is skipped without being opened (it would block).
TEST_F(CollectInputPathsTest, PipesAndDevicesNamedExplicitlyAreTaken) {
  write("d/a.vcf", "");
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(at("d/pipe.vcf").c_str(), 0600), 0);
  fs::create_symlink("pipe", at("link-to-pipe"));
  auto paths = collect({"pipe", "-", "/dev/null", "d", "link-to-pipe", "-"});
  ASSERT_TRUE(paths);
  std::vector<std::pair<std::string, bool>> got;
  for (const InputPath& p : *paths) got.emplace_back(p.path, p.standard_input);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{{"/dev/null", false},
                                                            {"-", true},
                                                            {"d/a.vcf", false},
                                                            {"link-to-pipe", false},
                                                            {"pipe", false}}));
}

// Issue 18: an entry whose path is too long to open is kept with the system's reason, not skipped;
// a directory that is also reachable at a shorter path is not.
TEST_F(CollectInputPathsTest, PathsTooLongToOpenAreKeptWithTheirError) {
  const std::string level(250, 'd');
  std::string deep = "long";
  fs::create_directory(at(deep));
  const int dir = open_nested(at(deep), level, 16);
  ASSERT_GE(dir, 0);
  for (int i = 0; i < 16; ++i) deep += "/" + level;
  ASSERT_LT(deep.size() + std::string("/near.vcf").size(), 4096u);
  const std::string far(100, 'x');
  bool made = true;
  for (const std::string& name : {std::string("near.vcf"), far + ".vcf", far + ".txt"}) {
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    made = made && fd >= 0;
    ::close(fd);
  }
  made = made && ::mkdirat(dir, level.c_str(), 0755) == 0;
  made = made && ::symlinkat("../../../../../../../../../../../../../../../..", dir,
                             std::string(100, 'l').c_str()) == 0;  // back to "long", already walked
  ::close(dir);
  ASSERT_TRUE(made) << std::strerror(errno);

  const auto result = collect({"long"});
  ASSERT_TRUE(result);
  struct Expected {
    std::string path;
    bool too_long;
  };
  const Expected expected[] = {{deep + "/" + level, true},
                               {deep + "/near.vcf", false},
                               {deep + "/" + far + ".txt", true},
                               {deep + "/" + far + ".vcf", true}};
  ASSERT_EQ(result->size(), std::size(expected));
  for (std::size_t i = 0; i < result->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*result)[i].path, expected[i].path);
    ASSERT_EQ((*result)[i].open_error.has_value(), expected[i].too_long);
    if (expected[i].too_long) {
      EXPECT_EQ((*result)[i].open_error->text, "File name too long (os error 36)");
    }
  }
}

TEST_F(CollectInputPathsTest, DeepNestingIsWalked) {
  std::string dir = "deep";
  for (int i = 0; i < 200; ++i) dir += "/d";
  write(dir + "/leaf.sam", "");
  EXPECT_EQ(paths_of(collect({"deep"})), Paths{dir + "/leaf.sam"});
}

}  // namespace
}  // namespace seqvet
