/*
 * Checks reference genomes opened from small files that each test writes into a directory of its
 * own. The same FASTA text is opened plain and as BGZF in blocks of 7 bytes, so that lookups, base
 * reads and MD5s must agree however the bytes are stored. The other tests cover an index beside
 * the file, the temporary directory made for htslib without one, refusals with their exact
 * messages, and lists of sizes that carry no bases.
 */
#include "genome/reference_genome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "input/gzip/stream_test_util.h"

namespace seqvet {
namespace {

namespace fs = std::filesystem;

// chr1 has 24 bases in lines of 10, 10 and 4, starting at byte 12 after its header line. The bases
// of chr2 start at byte 45: 12 + 11 + 11 + 5 up to the end of chr1, then 6 for the second header
// line. The index lines written below rely on these offsets.
constexpr std::string_view kFasta =
    ">chr1 first\nACGTACGTNN\nRYacgtACGT\nGGGG\n>chr2\nTTTTTTTTTT\n";

class ReferenceGenomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests running at the same time out of each other's
    // files; what an earlier process with the same id left behind is cleared first.
    dir_ = fs::temp_directory_path() /
           ("seqvet_genome_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, std::string_view bytes) {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // `text` as BGZF in blocks of `block` bytes, so that lines lie across blocks.
  static std::string bgzf(std::string_view text, std::size_t block) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += block)
      bytes += test_support::bgzf_block(text.substr(i, block));
    // An empty block ends a BGZF file; it adds no text.
    return bytes + test_support::bgzf_block("");
  }

  static std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(ReferenceGenomeTest, PlainAndBgzfGiveTheSameContigsBasesAndMd5s) {
  for (const std::string& path : {write("ref.fa", kFasta), write("ref.fa.gz", bgzf(kFasta, 7))}) {
    SCOPED_TRACE(path);
    auto genome = ReferenceGenome::open_fasta(path);
    ASSERT_TRUE(genome) << genome.error();
    ASSERT_EQ((*genome)->contigs().size(), 2u);
    const FastaIndexEntry* chr1 = (*genome)->find("chr1");
    ASSERT_NE(chr1, nullptr);
    EXPECT_EQ(chr1->length, 24u);
    EXPECT_EQ((*genome)->find("chr3"), nullptr);
    ReferenceGenome::Reader reader(**genome);
    EXPECT_EQ(reader.bases(*chr1, 0, 4), "ACGT");
    // Bases 8 to 13 are bytes 20, 21 and 23 to 26 of the text, with the line end at 22 left out.
    // In blocks of 7 they also span two blocks, bytes 14 to 20 and 21 to 27.
    EXPECT_EQ(reader.bases(*chr1, 8, 6), "NNRYac");  // across a line end
    EXPECT_EQ(reader.bases(*chr1, 23, 1), "G");
    EXPECT_EQ(reader.bases(*chr1, 0, 24), "ACGTACGTNNRYacgtACGTGGGG");
    // The MD5s samtools dict and @SQ M5 give these sequences.
    EXPECT_EQ((*genome)->md5(*chr1), "1d861b61e9c7898ac8119ac75278169a");
    EXPECT_EQ((*genome)->md5(*(*genome)->find("chr2")), "820c922e12cfa860eb181d6269c77e63");
  }
  // Nothing was written beside the files.
  EXPECT_EQ(files_in(dir_), (std::vector<std::string>{"ref.fa", "ref.fa.gz"}));
}

TEST_F(ReferenceGenomeTest, AnIndexBesideTheFileIsUsedAndChecked) {
  const std::string path = write("ref.fa", kFasta);
  write("ref.fa.fai", "chr1\t24\t12\t10\t11\nchr2\t10\t45\t10\t11\n");
  auto genome = ReferenceGenome::open_fasta(path);
  ASSERT_TRUE(genome) << genome.error();
  EXPECT_EQ((*genome)->htslib_path(), path);  // htslib finds the index too
  EXPECT_EQ((*genome)->find("chr2")->length, 10u);

  write("other.fa", ">chr1\nACGT\n");
  // other.fa has only 11 bytes, while the copied index puts the bases of chr1 at byte 12.
  fs::copy_file(dir_ / "ref.fa.fai", dir_ / "other.fa.fai");
  const auto stale = ReferenceGenome::open_fasta((dir_ / "other.fa").string());
  ASSERT_FALSE(stale);
  EXPECT_NE(stale.error().find("the index belongs to another file"), std::string::npos);
}

TEST_F(ReferenceGenomeTest, HtslibGetsIndexesInAPrivateDirectoryThatIsRemoved) {
  const std::string path = write("ref.fa.gz", bgzf(kFasta, 16));
  std::string htslib_path;
  {
    auto genome = ReferenceGenome::open_fasta(path);
    ASSERT_TRUE(genome) << genome.error();
    // Copied, because the accessor returns a reference into the genome, which is gone when the
    // path is checked after this scope.
    htslib_path = (*genome)->htslib_path();
    ASSERT_FALSE(htslib_path.empty());
    EXPECT_NE(fs::path(htslib_path).parent_path(), dir_);
    EXPECT_TRUE(fs::is_symlink(htslib_path));
    std::ifstream fai(htslib_path + ".fai");
    std::string first;
    std::getline(fai, first);
    EXPECT_EQ(first, "chr1\t24\t12\t10\t11");
    EXPECT_TRUE(fs::exists(htslib_path + ".gzi"));
  }
  EXPECT_FALSE(fs::exists(fs::path(htslib_path).parent_path()));
  EXPECT_EQ(files_in(dir_), std::vector<std::string>{"ref.fa.gz"});
}

TEST_F(ReferenceGenomeTest, RefusesWhatCannotBeReadAtRandom) {
  // The first file has no extra field to give a block size, the second keeps a block's header but
  // not all the bytes it announces, and in the third a line is longer than the one before it, so
  // offsets cannot be computed from a line length.
  const struct {
    std::string name;
    std::string bytes;
    std::string failure;
  } cases[] = {
      {"plain.fa.gz", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10) + "xxxx",
       "it is compressed with gzip but not BGZF, so it cannot be read at random: compress it with "
       "bgzip"},
      {"cut.fa.gz", bgzf(kFasta, 100).substr(0, 30), "the BGZF block at byte 0 is cut short"},
      {"ragged.fa", ">a\nAC\nACGT\n",
       "it cannot be indexed: line 3 of sequence 'a' differs in length from the lines before it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto genome = ReferenceGenome::open_fasta(write(c.name, c.bytes));
    ASSERT_FALSE(genome);
    EXPECT_EQ(genome.error(), c.failure);
  }
  EXPECT_FALSE(ReferenceGenome::open_fasta((dir_ / "missing.fa").string()));
}

TEST_F(ReferenceGenomeTest, SizesGiveNamesAndLengthsOnly) {
  auto sizes = ReferenceGenome::open_sizes(write("g.sizes", "chr1\t248956422\nchrM\t16569\n"));
  ASSERT_TRUE(sizes) << sizes.error();
  EXPECT_FALSE((*sizes)->has_sequences());
  EXPECT_EQ((*sizes)->find("chrM")->length, 16569u);
  EXPECT_TRUE((*sizes)->htslib_path().empty());
  // A .fai serves as well.
  auto fai = ReferenceGenome::open_sizes(write("g.fai", "chr1\t24\t12\t10\t11\n"));
  ASSERT_TRUE(fai);
  EXPECT_EQ((*fai)->find("chr1")->length, 24u);
  const auto bad = ReferenceGenome::open_sizes(write("bad.sizes", "chr1\t10\nchr2 20\n"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "line 2 is not a contig name and its length separated by a TAB");
}

}  // namespace
}  // namespace seqvet
