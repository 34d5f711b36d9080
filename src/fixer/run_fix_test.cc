/*
 * Runs run_fix on small files in a scratch directory and checks both what it returns and what it
 * leaves on disk. A test writes its inputs, sets FixOptions, calls run_fix, then compares the
 * error text or the stats with the resulting bytes, modes, links or inode. Where nothing may be
 * written, a snapshot taken after the set-up must equal one taken after the call. The in-place
 * tests look for leftover names with has_temp_file instead. The set-up relies on POSIX calls and
 * on Linux devices such as /dev/full.
 */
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
  // Keyed by name, so two snapshots compare equal whatever order the directory lists its entries
  // in. An added, removed or rewritten file makes them differ; a changed mode or time does not.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files[entry.path().filename().string()] = testing::read_file(entry.path().string());
  }
  return files;
}

// By the names alone: a FIFO among the files must not be read.
bool has_temp_file(const ScratchDir& dir) {
  // Looks at the top level of the directory only, without descending into subdirectories.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with(".seqvet_tmp_")) return true;
  }
  return false;
}

// The rows below fill the fields by position, so the order of the fields must match the order in
// the table.
struct RefusalCase {
  std::string name;
  std::string input;    // file name in the scratch directory
  std::string content;  // its bytes
  std::string output;   // "-o" relative to the scratch directory, or empty; "=" for the input
  bool in_place = false;
  std::string error;  // "{in}" stands for the input path
};

// Each row gets its own directory, so no row sees files left by another.
TEST(RunFixTest, RefusalsWriteNoFile) {
  const RefusalCase cases[] = {
      {"unknown format", "notes.txt", "hello\n", "", false,
       "refusing to fix '{in}': unknown or unsupported file format; name the format with --format "
       "(-f): vcf, fastq, fasta, bed, gff3 or gtf"},
      {"unknown format in place", "notes.txt", "hello\n", "", true,
       "refusing to fix '{in}': unknown or unsupported file format; name the format with --format "
       "(-f): vcf, fastq, fasta, bed, gff3 or gtf"},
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
    // These two exist in every row, so a refusal that came after opening the output would show as
    // lost content and not merely as a new file.
    dir.write("out.sam", "keep me\n");
    dir.write("b.vcf", "keep me too\n");
    // The link leads to the input of the row, so "link.vcf" as output is the input under another
    // name.
    ASSERT_EQ(::symlink(input.c_str(), dir.file("link.vcf").c_str()), 0);
    FixOptions options;
    options.in_place = c.in_place;
    if (c.output == "=") {
      options.output = input;
    } else if (c.output == "./a.vcf") {
      // Names the same file as the input by a different string, so comparing the two path texts
      // would not find the match.
      options.output = dir.path() + "/./a.vcf";
    } else if (!c.output.empty()) {
      options.output = dir.file(c.output);
    }
    // Taken after all set-up writes, so any difference later comes from run_fix.
    const auto before = snapshot(dir);
    const auto result = run_fix(input, options);
    ASSERT_FALSE(result.has_value());
    std::string expected = c.error;
    // The scratch path is known only at run time, so the four characters of "{in}" are replaced
    // here. Messages without the mark are compared as they stand.
    if (const auto at = expected.find("{in}"); at != std::string::npos) {
      expected.replace(at, 4, input);
    }
    EXPECT_EQ(result.error().text, expected);
    EXPECT_EQ(snapshot(dir), before);
  }
}

// All three lines end in CRLF, which gives crlf_lines 3. The first two separate their fields by a
// space and the third already has a TAB, which gives delimiter_lines 2. The default name puts
// ".fixed" before the extension.
TEST(RunFixTest, WritesDefaultOutputBesideInput) {
  ScratchDir dir;
  const std::string input = dir.write("calls.vcf", "#CHROM POS\r\nchr1 1\r\nchr1\t2\r\n");
  const auto stats = run_fix(input, FixOptions{});
  // The streamed text is evaluated only when the assertion fails, so error() is not called on a
  // result that holds a value.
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
  // Only the format and the output change between the two calls below; the input file is the same.
  FixOptions options;
  options.format = FileFormat::Bed;
  options.output = dir.file("out.bed");
  const auto stats = run_fix(input, options);
  ASSERT_TRUE(stats.has_value()) << stats.error().text;
  EXPECT_EQ(testing::read_file(dir.file("out.bed")), "chr1\t10\t20\n");
  EXPECT_EQ(stats->delimiter_lines, 1u);
  // A format given still meets the refusals of that format.
  options.format = FileFormat::Sam;
  // The refusal has to come from options.format, since neither the input's name nor its content
  // suggests SAM.
  options.output = dir.file("out.sam");
  const auto sam = run_fix(input, options);
  ASSERT_FALSE(sam.has_value());
  EXPECT_EQ(sam.error().text,
            "fixing SAM files is not supported (re-alignment metadata would be lost)");
}

// An atomic rename puts a new file in the place of the old one, so the mode survives only if it is
// carried over to the new file.
TEST(RunFixTest, InPlaceKeepsModeAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const std::string input = dir.write("a.vcf", "chr1 1\n");
  // Set explicitly because the mode of a newly written file depends on the umask of the process
  // running the tests.
  ASSERT_EQ(::chmod(input.c_str(), 0640), 0);
  FixOptions options;
  options.in_place = true;
  const auto stats = run_fix(input, options);
  ASSERT_TRUE(stats.has_value()) << stats.error().text;
  EXPECT_EQ(stats->output_path, input);
  EXPECT_EQ(testing::read_file(input), "chr1\t1\n");
  struct stat status {};
  ASSERT_EQ(::stat(input.c_str(), &status), 0);
  // The mask drops the file type bits and keeps the permissions with the setuid, setgid and sticky
  // bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_FALSE(has_temp_file(dir));
}

// The input is a gzip file cut in half, so the failure lies in the data and not in opening the
// file.
TEST(RunFixTest, InPlaceFailureLeavesInputUnchanged) {
  ScratchDir dir;
  std::string text;
  // The multiplication scatters the positions so that the text does not shrink to almost nothing
  // when compressed: i = 12 gives 95028 and i = 13 gives 102947 - 100003 = 2944.
  for (int i = 0; i < 20000; ++i) text += "chr1 " + std::to_string(i * 7919 % 100003) + "\n";
  const std::string whole = testing::read_file(dir.write_gzip("whole.vcf.gz", text));
  // The end of the compressed stream is missing, so decompression cannot finish properly.
  const std::string input = dir.write("cut.vcf.gz", whole.substr(0, whole.size() / 2));
  const std::string before = testing::read_file(input);
  FixOptions options;
  options.in_place = true;
  const auto result = run_fix(input, options);
  ASSERT_FALSE(result.has_value());
  // Compares the compressed bytes as they lie on disk, not the text inside them.
  EXPECT_EQ(testing::read_file(input), before);
  EXPECT_FALSE(has_temp_file(dir));
}

// Error 2 is ENOENT on Linux. Both modes must report it in the same words, with no hint of a
// refusal.
TEST(RunFixTest, MissingInputFailsWithSystemText) {
  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place);
    ScratchDir dir;
    FixOptions options;
    options.in_place = in_place;
    const auto result = run_fix(dir.file("gone.vcf"), options);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text, "No such file or directory (os error 2)");
    // The directory started empty, so an output or temporary file created before the input was
    // opened would show here.
    EXPECT_TRUE(snapshot(dir).empty());
  }
}

TEST(RunFixTest, GzipInputGivesGzipOutputWhateverItsName) {
  // The length is passed because the literal contains NUL bytes; without it the string would end
  // at the first one.
  const std::string header("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
  ScratchDir dir;
  const std::string input = dir.write_gzip("a.vcf.gz", "##fileformat=VCFv4.2\r\nchr1 5\r\n");
  const std::string expected = "##fileformat=VCFv4.2\nchr1\t5\n";

  const auto by_default = run_fix(input, FixOptions{});
  ASSERT_TRUE(by_default.has_value()) << by_default.error().text;
  // Only the last extension counts for the default name: ".fixed" goes before ".gz" and after
  // ".vcf".
  EXPECT_EQ(by_default->output_path, dir.file("a.vcf.fixed.gz"));
  const std::string compressed = testing::read_file(dir.file("a.vcf.fixed.gz"));
  EXPECT_EQ(compressed.substr(0, 10), header);
  EXPECT_EQ(testing::gunzip(compressed), expected);

  FixOptions options;
  // The name has no ".gz", yet the output must still be gzip: compression follows the input and
  // not the output name.
  options.output = dir.file("plain.vcf");
  ASSERT_TRUE(run_fix(input, options).has_value());
  EXPECT_EQ(testing::gunzip(testing::read_file(dir.file("plain.vcf"))), expected);
}

TEST(RunFixTest, UnwritableOutputFailsWithSystemText) {
  ScratchDir dir;
  const std::string input = dir.write("a.fa", ">s\nACGT\n");
  FixOptions options;
  // On Linux every write to this device fails with ENOSPC, error 28, while opening it succeeds.
  // That reaches the write error path without filling a disk.
  options.output = "/dev/full";
  const auto result = run_fix(input, options);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text, "No space left on device (os error 28)");
}

// A FASTQ file whose records lose their alignment near the end: fix refuses it after most of the
// output would have been written.
std::string misaligned_fastq() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "@r" + std::to_string(i) + "\nACGT\n+\nIIII\n";
  return text + "@late\nACGT\nIIII\n+\n";
}

// The rows cover a target that does not exist yet, under the default or a given name, and one that
// does and must keep its content.
TEST(RunFixTest, FailedFixLeavesTheOutputTargetAsItWasAndNoPartialFile) {
  struct Case {
    const char* name;
    const char* output;  // empty: the default name
    // Null means that no such file exists before the run.
    const char* existing;
  };
  const Case cases[] = {
      {"default output", "", nullptr},
      {"new output", "out.fq", nullptr},
      {"existing output", "keep.fq", "precious\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string input = dir.write("mis.fq", misaligned_fastq());
    if (c.existing != nullptr) dir.write(c.output, c.existing);
    const auto before = snapshot(dir);
    FixOptions options;
    // For the empty name the option keeps its initial value, which makes run_fix choose the
    // default name.
    if (*c.output != '\0') options.output = dir.file(c.output);
    const auto result = run_fix(input, options);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text,
              "FASTQ records are misaligned at line 80003 (a line is missing or extra); fix only "
              "drops an incomplete final record");
    // One comparison covers the whole promise: no new output, no leftover temporary file, and
    // "precious" still in keep.fq.
    EXPECT_EQ(snapshot(dir), before);
  }
}

// A new file gets 0666 less the umask: 0666 & ~027 = 0640. A replaced file keeps its own 0604,
// which the same umask would have cut to 0600, so the two rules give different results here.
TEST(RunFixTest, OutputFileGetsTheModeOfANewFileOrOfTheFileItReplaces) {
  ScratchDir dir;
  const std::string input = dir.write("a.bed", "chr1 1 2\n");
  const std::string existing = dir.write("old.bed", "old\n");
  ASSERT_EQ(::chmod(existing.c_str(), 0604), 0);
  // The umask belongs to the whole process. It is restored before the first assertion on the
  // results, because a failing ASSERT returns from the test and would leave the mask set for later
  // tests.
  const mode_t mask = ::umask(027);
  FixOptions options;
  options.output = dir.file("new.bed");
  const auto made = run_fix(input, options);
  options.output = existing;
  const auto replaced = run_fix(input, options);
  ::umask(mask);
  // Checked only now, with the old umask back in force.
  ASSERT_TRUE(made.has_value()) << made.error().text;
  ASSERT_TRUE(replaced.has_value()) << replaced.error().text;
  for (const auto& [name, mode] : {std::pair{"new.bed", 0640u}, {"old.bed", 0604u}}) {
    SCOPED_TRACE(name);
    struct stat status {};
    ASSERT_EQ(::stat(dir.file(name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(testing::read_file(dir.file(name)), "chr1\t1\t2\n");
  }
  EXPECT_FALSE(has_temp_file(dir));
}

TEST(RunFixTest, OutputThroughASymbolicLinkReplacesTheFileItLeadsTo) {
  ScratchDir dir;
  const std::string input = dir.write("a.bed", "chr1 1 2\n");
  ASSERT_EQ(::mkdir(dir.file("store").c_str(), 0755), 0);
  dir.write("store/out.bed", "old\n");
  // The link text is relative, so it resolves from the directory that holds the link and not from
  // the working directory.
  ASSERT_EQ(::symlink("store/out.bed", dir.file("out.bed").c_str()), 0);
  FixOptions options;
  options.output = dir.file("out.bed");
  ASSERT_TRUE(run_fix(input, options).has_value());
  struct stat status {};
  // lstat looks at the link itself where stat would follow it. A rename onto the link's own name
  // would have left a regular file here.
  ASSERT_EQ(::lstat(dir.file("out.bed").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  // Read by its real path, so the check does not depend on the link.
  EXPECT_EQ(testing::read_file(dir.file("store/out.bed")), "chr1\t1\t2\n");
}

// Each is refused before it is opened: a FIFO without a writer would otherwise hang the test.
TEST(RunFixTest, InPlaceRefusesWhatIsNotARegularFile) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo.vcf").c_str(), 0600), 0);
  // A link is judged by what it leads to, while the message names the path the caller gave.
  ASSERT_EQ(::symlink("fifo.vcf", dir.file("link.vcf").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("dir.vcf").c_str(), 0755), 0);
  // Linking to /dev/null gives a character device in the scratch directory without the privilege
  // that creating one needs.
  ASSERT_EQ(::symlink("/dev/null", dir.file("null.vcf").c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"fifo.vcf", "a pipe or FIFO"},
      {"link.vcf", "a pipe or FIFO"},
      {"dir.vcf", "a directory"},
      {"null.vcf", "a character device"},
  };
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    FixOptions options;
    options.in_place = true;
    const auto result = run_fix(dir.file(name), options);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text, "--in-place can only replace a regular file, and '" +
                                       dir.file(name) + "' is " + kind);
  }
  struct stat status {};
  // The refusal must leave the link in place as well.
  ASSERT_EQ(::lstat(dir.file("link.vcf").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_FALSE(has_temp_file(dir));
}

// The rename has to happen at the file the link leads to; at the link's own name it would replace
// the link and leave the real file unrepaired.
TEST(RunFixTest, InPlaceThroughASymbolicLinkFixesTheFileItLeadsTo) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("store").c_str(), 0755), 0);
  const std::string target = dir.write("store/calls.vcf", "chr1 1\n");
  ASSERT_EQ(::symlink("store/calls.vcf", dir.file("calls.vcf").c_str()), 0);
  FixOptions options;
  options.in_place = true;
  const auto stats = run_fix(dir.file("calls.vcf"), options);
  ASSERT_TRUE(stats.has_value()) << stats.error().text;
  // The stats report both names: output_path is the file that was replaced, link_path the link the
  // caller gave.
  EXPECT_EQ(stats->output_path, dir.path() + "/store/calls.vcf");
  EXPECT_EQ(stats->link_path, dir.file("calls.vcf"));
  struct stat status {};
  ASSERT_EQ(::lstat(dir.file("calls.vcf").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(testing::read_file(target), "chr1\t1\n");
  EXPECT_FALSE(has_temp_file(dir));
}

// A file that needs no repair must not even be replaced by an identical copy.
TEST(RunFixTest, NothingToRepairLeavesTheInputUntouchedInPlace) {
  ScratchDir dir;
  const std::string input = dir.write("a.bed", "chr1\t1\t2\n");
  struct stat before {};
  ASSERT_EQ(::stat(input.c_str(), &before), 0);
  FixOptions options;
  options.in_place = true;
  const auto stats = run_fix(input, options);
  ASSERT_TRUE(stats.has_value()) << stats.error().text;
  EXPECT_TRUE(stats->unchanged);
  struct stat after {};
  ASSERT_EQ(::stat(input.c_str(), &after), 0);
  // A rename would bring a new inode, and rewriting the same bytes in place would move the
  // modification time. Checking both rules out either way.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_FALSE(has_temp_file(dir));

  // The same content compressed: the decompressed text decides.
  const std::string gz = dir.write_gzip("b.bed.gz", "chr1\t1\t2\n");
  const std::string gz_before = testing::read_file(gz);
  const auto gz_stats = run_fix(gz, options);
  ASSERT_TRUE(gz_stats.has_value()) << gz_stats.error().text;
  EXPECT_TRUE(gz_stats->unchanged);
  // Compressing the same text again could give other bytes, so the gzip file has to stay exactly
  // as it was.
  EXPECT_EQ(testing::read_file(gz), gz_before);
}

// The counterpart of the test above: a difference in any byte, even a single missing LF, must
// clear `unchanged` and reach the file.
TEST(RunFixTest, AnyDifferenceCountsAsAChange) {
  const std::pair<std::string, std::string> cases[] = {
      {"a.bed", "chr1\t1\t2"},                       // a line end added
      {"a.bed", "chr1\t1\t2\n\n"},                   // a blank line dropped
      {"a.fa", ">s\r\nAC\r\n"},                      // line ends converted
      {"a.fq", "@r\nAC\n+\nII\n@s\n"},               // an incomplete record dropped
      {"a.bed", "chr1\t5\t6\n#late\nchr1\t7\t8\n"},  // sorted: a header moves up
      {"a.bed", "chr1\t5\t6\nchr1\t1\t2\n"},         // sorted: records move
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(content);
    ScratchDir dir;
    const std::string input = dir.write(name, content);
    FixOptions options;
    options.in_place = true;
    // Needed by the last two rows, whose lines are well formed and merely out of order. The other
    // rows run with it too and must still succeed.
    options.sort = true;
    const auto stats = run_fix(input, options);
    ASSERT_TRUE(stats.has_value()) << stats.error().text;
    EXPECT_FALSE(stats->unchanged);
    EXPECT_NE(testing::read_file(input), content);
  }
}

// Both header lines name the input, as no output file exists. The hunk spans two lines on each
// side: the first is removed and added again with TABs, the second needs no repair and appears as
// context after a leading space.
TEST(RunFixTest, DiffShowsTheRepairAndWritesNoFile) {
  ScratchDir dir;
  const std::string input = dir.write("a.bed", "chr1 1 2\nchr1\t3\t4\n");
  const auto before = snapshot(dir);
  FixOptions options;
  options.diff = true;
  const auto stats = run_fix(input, options);
  ASSERT_TRUE(stats.has_value()) << stats.error().text;
  EXPECT_FALSE(stats->unchanged);
  EXPECT_EQ(stats->diff, "--- " + input + "\n+++ " + input +
                             "\n@@ -1,2 +1,2 @@\n-chr1 1 2\n+chr1\t1\t2\n chr1\t3\t4\n");
  EXPECT_EQ(snapshot(dir), before);

  // Written after the comparison above, since the new file would change the snapshot.
  const std::string clean = dir.write("clean.bed", "chr1\t1\t2\n");
  const auto nothing = run_fix(clean, options);
  ASSERT_TRUE(nothing.has_value()) << nothing.error().text;
  EXPECT_TRUE(nothing->unchanged);
  EXPECT_EQ(nothing->diff, "");

  // `diff` is still set, so this asks for both at once and must be refused.
  options.in_place = true;
  const auto refused = run_fix(input, options);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text,
            "--diff writes no file and cannot be combined with --in-place or --output");
}

}  // namespace
}  // namespace seqvet
