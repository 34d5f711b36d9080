#include "check/collect_input_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(CollectInputPathsTest, WalkTakesRecognisedFilesIncludingHiddenOnes) {
  write("data/a.vcf", "");
  write("data/.hidden.bed", "");
  write("data/sub/b.fq.gz", "");
  write("data/notes.txt", "plain prose without tabs\n");
  write("data/readme", "x\ty\tz\tw\n");  // three TABs: inferred as BED
  auto paths = collect_input_paths({"data"});
  ASSERT_TRUE(paths);
  EXPECT_EQ(*paths, (Paths{"data/.hidden.bed", "data/a.vcf", "data/readme", "data/sub/b.fq.gz"}));
}

TEST_F(CollectInputPathsTest, SortsComponentWiseAndRemovesDuplicates) {
  write("b.vcf", "");
  write("a.vcf", "");
  write("dir/x.vcf", "");
  write("dir-2/y.vcf", "");
  write("d/a.vcf", "");
  auto paths =
      collect_input_paths({"b.vcf", "dir-2", "a.vcf", "dir", "d/a.vcf", "d", "b.vcf", "./d/a.vcf"});
  ASSERT_TRUE(paths);
  EXPECT_EQ(*paths, (Paths{"./d/a.vcf", "a.vcf", "b.vcf", "d/a.vcf", "dir/x.vcf", "dir-2/y.vcf"}));
}

TEST_F(CollectInputPathsTest, ExplicitFilesAreTakenWhateverTheirName) {
  write("x.txt", "unknown content\n");
  auto paths = collect_input_paths({"x.txt"});
  ASSERT_TRUE(paths);
  EXPECT_EQ(*paths, Paths{"x.txt"});
}

TEST_F(CollectInputPathsTest, LinksAreFollowedAndLoopsCut) {
  write("data/real/a.bed", "");
  fs::create_directory_symlink("../data", "data/real/loop");  // a cycle back to the root
  fs::create_directory_symlink("real", "data/alias");         // a second way to the same files
  fs::create_symlink("/nonexistent/target.vcf", "data/broken.vcf");
  auto paths = collect_input_paths({"data"});
  ASSERT_TRUE(paths);
  EXPECT_EQ(*paths, (Paths{"data/alias/a.bed", "data/real/a.bed"}));
}

TEST_F(CollectInputPathsTest, NeitherFileNorDirectoryFailsTheRun) {
  write("a.vcf", "");
  ASSERT_EQ(::mkfifo("pipe.vcf", 0600), 0);
  fs::create_symlink("missing", "dangling.vcf");
  for (const char* bad : {"missing.vcf", "pipe.vcf", "dangling.vcf"}) {
    SCOPED_TRACE(bad);
    auto paths = collect_input_paths({"a.vcf", bad});
    ASSERT_FALSE(paths);
    EXPECT_EQ(paths.error().text, std::string("path '") + bad + "' does not exist");
  }
  auto invalid = collect_input_paths({"bad\xFFname"});
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().text, "path 'bad\xEF\xBF\xBDname' does not exist");
}

TEST_F(CollectInputPathsTest, DeepNestingIsWalked) {
  std::string dir = "deep";
  for (int i = 0; i < 200; ++i) dir += "/d";
  write(dir + "/leaf.sam", "");
  auto paths = collect_input_paths({"deep"});
  ASSERT_TRUE(paths);
  EXPECT_EQ(*paths, Paths{dir + "/leaf.sam"});
}

}  // namespace
}  // namespace seqvet
