#include "check/collect_input_paths.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace seqvet {
namespace {

namespace fs = std::filesystem;

class CollectInputPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("seqvet_walk_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_);
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root_);
  }
  static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  fs::path root_;
};

using Paths = std::vector<std::string>;

// The paths of a successful expansion; every one of them openable.
Paths paths_of(const std::expected<std::vector<InputPath>, CheckError>& result) {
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
  write("data/readme", "x\ty\tz\tw\n");  // three TABs: inferred as BED
  EXPECT_EQ(paths_of(collect_input_paths({"data"})),
            (Paths{"data/.hidden.bed", "data/a.vcf", "data/readme", "data/sub/b.fq.gz"}));
}

TEST_F(CollectInputPathsTest, SortsComponentWiseAndRemovesDuplicates) {
  write("b.vcf", "");
  write("a.vcf", "");
  write("dir/x.vcf", "");
  write("dir-2/y.vcf", "");
  write("d/a.vcf", "");
  EXPECT_EQ(paths_of(collect_input_paths(
                {"b.vcf", "dir-2", "a.vcf", "dir", "d/a.vcf", "d", "b.vcf", "./d/a.vcf"})),
            (Paths{"./d/a.vcf", "a.vcf", "b.vcf", "d/a.vcf", "dir/x.vcf", "dir-2/y.vcf"}));
}

TEST_F(CollectInputPathsTest, ExplicitFilesAreTakenWhateverTheirName) {
  write("x.txt", "unknown content\n");
  EXPECT_EQ(paths_of(collect_input_paths({"x.txt"})), Paths{"x.txt"});
}

TEST_F(CollectInputPathsTest, LinksAreFollowedAndLoopsCut) {
  write("data/real/a.bed", "");
  fs::create_directory_symlink("../data", "data/real/loop");  // a cycle back to the root
  fs::create_directory_symlink("real", "data/alias");         // a second way to the same files
  fs::create_symlink("/nonexistent/target.vcf", "data/broken.vcf");
  // data/alias and data/real are one directory, walked once at the first of its paths.
  EXPECT_EQ(paths_of(collect_input_paths({"data"})), Paths{"data/alias/a.bed"});
}

// Issue 12: eight directories that each link to the other seven. The walk visits each directory
// once, at its first path in path order, and reports the one file once.
TEST_F(CollectInputPathsTest, DirectoriesLinkingEachOtherAreWalkedOnce) {
  for (int i = 1; i <= 8; ++i) {
    fs::create_directories("mesh/d" + std::to_string(i));
    for (int j = 1; j <= 8; ++j) {
      if (i == j) continue;
      fs::create_directory_symlink("../d" + std::to_string(j),
                                   "mesh/d" + std::to_string(i) + "/to_d" + std::to_string(j));
    }
  }
  write("mesh/d8/x.vcf", "");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(paths_of(collect_input_paths({"mesh"})),
            Paths{"mesh/d1/to_d2/to_d3/to_d4/to_d5/to_d6/to_d7/to_d8/x.vcf"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The first path in path order wins whatever the order of the arguments: b/link reaches a/sub,
// and a/sub/f.vcf sorts first.
TEST_F(CollectInputPathsTest, FirstPathAcrossArgumentsWins) {
  write("a/sub/f.vcf", "");
  fs::create_directories("b");
  fs::create_directory_symlink("../a/sub", "b/link");
  for (const Paths& arguments : {Paths{"b", "a"}, Paths{"a", "b"}}) {
    EXPECT_EQ(paths_of(collect_input_paths(arguments)), Paths{"a/sub/f.vcf"});
  }
  // The same directory named twice is walked once; of equal paths the first argument's is kept.
  EXPECT_EQ(paths_of(collect_input_paths({"a//", "a"})), Paths{"a//sub/f.vcf"});
  EXPECT_EQ(paths_of(collect_input_paths({"a", "a//"})), Paths{"a/sub/f.vcf"});
}

TEST_F(CollectInputPathsTest, NeitherFileNorDirectoryFailsTheRun) {
  write("a.vcf", "");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "socket.vcf");
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  fs::create_symlink("missing", "dangling.vcf");
  for (const char* bad : {"missing.vcf", "socket.vcf", "dangling.vcf"}) {
    SCOPED_TRACE(bad);
    auto paths = collect_input_paths({"a.vcf", bad});
    ASSERT_FALSE(paths);
    EXPECT_EQ(paths.error().text, std::string("path '") + bad + "' does not exist");
  }
  auto invalid = collect_input_paths({"bad\xFFname"});
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().text, "path 'bad\xEF\xBF\xBDname' does not exist");
}

// Standard input, a FIFO and a character device named on the command line are inputs, read when
// checked; in a walked directory a FIFO is skipped without being opened (it would block).
TEST_F(CollectInputPathsTest, PipesAndDevicesNamedExplicitlyAreTaken) {
  write("d/a.vcf", "");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  ASSERT_EQ(::mkfifo("d/pipe.vcf", 0600), 0);
  fs::create_symlink("pipe", "link-to-pipe");
  auto paths = collect_input_paths({"pipe", "-", "/dev/null", "d", "link-to-pipe", "-"});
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
  fs::create_directory(deep);
  // Built one level at a time from inside: the whole path is too long for a single call.
  fs::current_path(deep);
  for (int i = 0; i < 16; ++i) {
    fs::create_directory(level);
    fs::current_path(level);
    deep += "/" + level;
  }
  ASSERT_LT(deep.size() + std::string("/near.vcf").size(), 4096u);
  write("near.vcf", "");
  const std::string far(100, 'x');
  write(far + ".vcf", "");
  write(far + ".txt", "");
  fs::create_directory(level);
  fs::create_directory_symlink("../../../../../../../../../../../../../../../..",
                               std::string(100, 'l'));  // back to "long", already walked
  fs::current_path(root_);

  const auto result = collect_input_paths({"long"});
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
  EXPECT_EQ(paths_of(collect_input_paths({"deep"})), Paths{dir + "/leaf.sam"});
}

}  // namespace
}  // namespace seqvet
