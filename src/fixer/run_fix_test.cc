#include "fixer/run_fix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

using testing::ScratchDir;

// Every file of the directory with its content, to prove a failed fix wrote nothing.
std::map<std::string, std::string> snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files[entry.path().filename().string()] = testing::read_file(entry.path().string());
  }
  return files;
}

bool has_temp_file(const ScratchDir& dir) {
  for (const auto& [name, content] : snapshot(dir)) {
    if (name.starts_with(".seqvet_tmp_")) return true;
  }
  return false;
}

struct RefusalCase {
  std::string name;
  std::string input;    // file name in the scratch directory
  std::string content;  // its bytes
  std::string output;   // "-o" relative to the scratch directory, or empty; "=" for the input
  bool in_place = false;
  std::string error;  // "{in}" stands for the input path
};

TEST(RunFixTest, RefusalsWriteNoFile) {
  const RefusalCase cases[] = {
      {"unknown format", "notes.txt", "hello\n", "", false,
       "refusing to fix '{in}': unknown or unsupported file format"},
      {"unknown format in place", "notes.txt", "hello\n", "", true,
       "refusing to fix '{in}': unknown or unsupported file format"},
      {"sam", "x.sam", "@HD\tVN:1.6\n", "", false,
       "fixing SAM files is not supported (re-alignment metadata would be lost)"},
      {"sam with existing output", "x.sam", "@HD\tVN:1.6\n", "out.sam", false,
       "fixing SAM files is not supported (re-alignment metadata would be lost)"},
      {"sam in place", "x.sam", "@HD\tVN:1.6\n", "", true,
       "fixing SAM files is not supported (re-alignment metadata would be lost)"},
      {"in place with output", "a.vcf", "chr1 1\n", "b.vcf", true,
       "--in-place cannot be combined with an explicit output path"},
      {"same path", "a.vcf", "chr1 1\n", "=", false,
       "output path refers to the input file; use --in-place to modify it atomically"},
      {"dot path", "a.vcf", "chr1 1\n", "./a.vcf", false,
       "output path refers to the input file; use --in-place to modify it atomically"},
      {"symbolic link", "a.vcf", "chr1 1\n", "link.vcf", false,
       "output path refers to the input file; use --in-place to modify it atomically"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string input = dir.write(c.input, c.content);
    dir.write("out.sam", "keep me\n");
    dir.write("b.vcf", "keep me too\n");
    ASSERT_EQ(::symlink(input.c_str(), dir.file("link.vcf").c_str()), 0);
    FixOptions options;
    options.in_place = c.in_place;
    if (c.output == "=") {
      options.output = input;
    } else if (c.output == "./a.vcf") {
      options.output = dir.path() + "/./a.vcf";
    } else if (!c.output.empty()) {
      options.output = dir.file(c.output);
    }
    const auto before = snapshot(dir);
    const auto result = run_fix(input, options);
    ASSERT_FALSE(result.has_value());
    std::string expected = c.error;
    if (const auto at = expected.find("{in}"); at != std::string::npos) {
      expected.replace(at, 4, input);
    }
    EXPECT_EQ(result.error().text, expected);
    EXPECT_EQ(snapshot(dir), before);
  }
}

TEST(RunFixTest, WritesDefaultOutputBesideInput) {
  ScratchDir dir;
  const std::string input = dir.write("calls.vcf", "#CHROM POS\r\nchr1 1\r\nchr1\t2\r\n");
  const auto stats = run_fix(input, FixOptions{});
  ASSERT_TRUE(stats.has_value()) << stats.error().text;
  EXPECT_EQ(stats->input_path, input);
  EXPECT_EQ(stats->output_path, dir.file("calls.fixed.vcf"));
  EXPECT_EQ(testing::read_file(dir.file("calls.fixed.vcf")), "#CHROM\tPOS\nchr1\t1\nchr1\t2\n");
  EXPECT_EQ(stats->lines_read, 3u);
  EXPECT_EQ(stats->delimiter_lines, 2u);
  EXPECT_EQ(stats->crlf_lines, 3u);
}

TEST(RunFixTest, FormatGivenOverridesNameAndContent) {
  ScratchDir dir;
  // Nothing in the name or the first line says BED; told so, its spaces become TABs.
  const std::string input = dir.write("regions.txt", "chr1 10 20\n");
  FixOptions options;
  options.format = FileFormat::Bed;
  options.output = dir.file("out.bed");
  const auto stats = run_fix(input, options);
  ASSERT_TRUE(stats.has_value()) << stats.error().text;
  EXPECT_EQ(testing::read_file(dir.file("out.bed")), "chr1\t10\t20\n");
  EXPECT_EQ(stats->delimiter_lines, 1u);
  // A format given still meets the refusals of that format.
  options.format = FileFormat::Sam;
  options.output = dir.file("out.sam");
  const auto sam = run_fix(input, options);
  ASSERT_FALSE(sam.has_value());
  EXPECT_EQ(sam.error().text,
            "fixing SAM files is not supported (re-alignment metadata would be lost)");
}

TEST(RunFixTest, InPlaceKeepsModeAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const std::string input = dir.write("a.vcf", "chr1 1\n");
  ASSERT_EQ(::chmod(input.c_str(), 0640), 0);
  FixOptions options;
  options.in_place = true;
  const auto stats = run_fix(input, options);
  ASSERT_TRUE(stats.has_value()) << stats.error().text;
  EXPECT_EQ(stats->output_path, input);
  EXPECT_EQ(testing::read_file(input), "chr1\t1\n");
  struct stat status {};
  ASSERT_EQ(::stat(input.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_FALSE(has_temp_file(dir));
}

TEST(RunFixTest, InPlaceFailureLeavesInputUnchanged) {
  ScratchDir dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "chr1 " + std::to_string(i * 7919 % 100003) + "\n";
  const std::string whole = testing::read_file(dir.write_gzip("whole.vcf.gz", text));
  const std::string input = dir.write("cut.vcf.gz", whole.substr(0, whole.size() / 2));
  const std::string before = testing::read_file(input);
  FixOptions options;
  options.in_place = true;
  const auto result = run_fix(input, options);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(testing::read_file(input), before);
  EXPECT_FALSE(has_temp_file(dir));
}

TEST(RunFixTest, MissingInputFailsWithSystemText) {
  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place);
    ScratchDir dir;
    FixOptions options;
    options.in_place = in_place;
    const auto result = run_fix(dir.file("gone.vcf"), options);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text, "No such file or directory (os error 2)");
    EXPECT_TRUE(snapshot(dir).empty());
  }
}

TEST(RunFixTest, GzipInputGivesGzipOutputWhateverItsName) {
  const std::string header("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
  ScratchDir dir;
  const std::string input = dir.write_gzip("a.vcf.gz", "##fileformat=VCFv4.2\r\nchr1 5\r\n");
  const std::string expected = "##fileformat=VCFv4.2\nchr1\t5\n";

  const auto by_default = run_fix(input, FixOptions{});
  ASSERT_TRUE(by_default.has_value()) << by_default.error().text;
  EXPECT_EQ(by_default->output_path, dir.file("a.vcf.fixed.gz"));
  const std::string compressed = testing::read_file(dir.file("a.vcf.fixed.gz"));
  EXPECT_EQ(compressed.substr(0, 10), header);
  EXPECT_EQ(testing::gunzip(compressed), expected);

  FixOptions options;
  options.output = dir.file("plain.vcf");
  ASSERT_TRUE(run_fix(input, options).has_value());
  EXPECT_EQ(testing::gunzip(testing::read_file(dir.file("plain.vcf"))), expected);
}

TEST(RunFixTest, UnwritableOutputFailsWithSystemText) {
  ScratchDir dir;
  const std::string input = dir.write("a.fa", ">s\nACGT\n");
  FixOptions options;
  options.output = "/dev/full";
  const auto result = run_fix(input, options);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text, "No space left on device (os error 28)");
}

}  // namespace
}  // namespace seqvet
