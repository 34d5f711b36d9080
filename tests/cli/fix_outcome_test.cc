// End-to-end tests of what a fix leaves behind and what it says: nothing of a refused or failed
// fix, an untouched input when nothing needed a change, the file a symbolic link leads to, the
// diff of a repair, and names and colours on a terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

// Exercises seqvet by three routes: run_seqvet for plain calls, run_script and shell for pipes and
// outside tools, and a pseudo-terminal for what a user would see on screen. The tests compare
// whole messages, file contents and often the full list of names in a directory, which also
// exposes stray files that nobody thought to look for. That list is sorted because directory
// iteration has no fixed order. Tests built around bgzip, tabix or bcftools skip themselves when
// the tool is not installed.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Where a stream of the process under a pseudo-terminal goes.
struct Streams {
  std::string stdout_file;  // empty: the terminal
  std::string stderr_file;  // empty: the terminal
};

// Runs seqvet with `args` in `cwd` under a pseudo-terminal in raw mode (the bytes arrive as
// written), with the colour variables unset and `env` ("NAME=value") set. Returns what the
// terminal showed; streams redirected to files go there instead.
std::string run_with_terminal(std::vector<std::string> args, const fs::path& cwd,
                              const Streams& streams, const std::vector<std::string>& env = {}) {
  // The arguments are taken by value, so the program path can go in front and argv can point into
  // this copy.
  args.insert(args.begin(), SEQVET_BINARY);
  int master = -1;
  // The child starts with the terminal as its standard input, output and error; the parent reads
  // the other end through master.
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  // Returned as if it had been shown, so the caller's comparison fails and prints the reason.
  if (pid < 0) return "forkpty failed";
  if (pid == 0) {
    // Without raw mode the terminal would turn each newline into a carriage return and newline,
    // and the expected texts would not match.
    termios mode{};
    ::tcgetattr(0, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(0, TCSANOW, &mode);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    // Redirection comes after the chdir, so a relative file name would be taken from cwd. A stream
    // with an empty name stays on the terminal.
    for (const auto& [file, fd] : {std::pair{streams.stdout_file, 1}, {streams.stderr_file, 2}}) {
      if (file.empty()) continue;
      const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (opened < 0) ::_exit(127);
      ::dup2(opened, fd);
    }
    // Clearing comes before setting; the other way round, a NO_COLOR=1 passed in env would be
    // wiped out again. The clearing keeps the developer's own environment from deciding the
    // colours.
    for (const char* name : {"NO_COLOR", "CLICOLOR", "CLICOLOR_FORCE"}) ::unsetenv(name);
    // putenv stores the pointer itself and not a copy; the strings in env stay alive until execv
    // takes over.
    for (const std::string& setting : env) ::putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (;;) {
    // The terminal is drained before waitpid. A child with more output than the terminal buffers
    // would block on its write, and waiting for it first would hang both processes.
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      shown.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      // A signal interrupted the read before any data came, so it is tried again.
      continue;
    } else {
      break;  // EIO once the child has closed the terminal
    }
  }
  ::close(master);
  // Only reaps the child. The status is not returned, so callers judge by the text alone.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return shown;
}

// A FASTQ file whose records lose their alignment near the end, after more output than any
// buffer holds.
std::string misaligned_fastq() {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "@r" + std::to_string(i) + "\nACGTACGT\n+\nIIIIIIII\n";
  return text + "@late\nACGT\nIIII\n+\n";
}

TEST(FixOutcomeTest, FailedFixLeavesNoOutputAndAnExistingTargetAsItWas) {
  TempDir dir;
  dir.write("mis.fq", misaligned_fastq());
  dir.write("keep.fq", "precious\n");
  const std::string error =
      "Error: Failed to fix 'mis.fq': FASTQ records are misaligned at line 200003 (a line is "
      "missing or extra); fix only drops an incomplete final record\n";
  // Covers the default output name, an existing target and a new one. The runs share one
  // directory, so a file left by an earlier run would fail the later ones too.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"fix", "mis.fq"},
                                               {"fix", "mis.fq", "-o", "keep.fq"},
                                               {"fix", "mis.fq", "-o", "new.fq"}}) {
    SCOPED_TRACE(args.back());
    const auto result = run_seqvet(args, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error);
    // The exact list rules out mis.fixed.fq, new.fq and any temporary file at once.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"keep.fq", "mis.fq"}));
    EXPECT_EQ(dir.read("keep.fq"), "precious\n");
  }
}

TEST(FixOutcomeTest, InPlaceRefusesAPipeBehindALink) {
  TempDir dir;
  // The link resolves to the standard input of whichever process opens it, here the pipe from
  // printf. The timeout keeps a fix that waits for more input from hanging the test. The status is
  // saved first because the check of the link would overwrite it.
  const auto result = run_script(dir,
                                 "ln -s /proc/self/fd/0 in.vcf\n"
                                 "printf 'chr1 1 . A G . . .\\n' | timeout 30 \"$SEQVET\" fix -i "
                                 "in.vcf --format vcf\n"
                                 "status=$?\n"
                                 "[ -L in.vcf ] || echo 'in.vcf is no longer a link'\n"
                                 "exit $status\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: Failed to fix 'in.vcf': --in-place can only replace a regular file, and "
            "'in.vcf' is a pipe or FIFO\n");
  // Besides the script's own files, only the link.
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"in.vcf", "run.err", "run.out", "run.sh"}));
}

TEST(FixOutcomeTest, InPlaceThroughALinkFixesItsTargetAndKeepsTheLink) {
  TempDir dir;
  dir.write("store/calls.vcf", "chr1 1 . A G . . .\n");
  // The link's target is relative to the directory that holds the link, not to the working
  // directory.
  fs::create_symlink("store/calls.vcf", dir.path() / "calls.vcf");
  const auto result = run_seqvet({"fix", "-i", "calls.vcf"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "✔ Fixed: Successfully fixed 'calls.vcf'\n"
            "  Output written to: store/calls.vcf (the file the symbolic link 'calls.vcf' leads "
            "to; the link is kept)\n"
            "  - Fixed delimiters on 1 lines\n");
  // Looks at the link itself. A fix that renamed its result onto the name it was given would leave
  // a regular file here and the old data in store.
  EXPECT_TRUE(fs::is_symlink(dir.path() / "calls.vcf"));
  EXPECT_EQ(dir.read("store/calls.vcf"), "chr1\t1\t.\tA\tG\t.\t.\t.\n");
  // The directory of the real file must hold nothing else, such as a temporary file left beside
  // it.
  EXPECT_EQ(names_in(dir.path() / "store"), std::vector<std::string>{"calls.vcf"});
}

TEST(FixOutcomeTest, NothingToChangeLeavesTheFileItsTimesAndItsIndex) {
  if (shell(fs::temp_directory_path(), "command -v bgzip && command -v tabix").status != 0) {
    GTEST_SKIP() << "bgzip or tabix missing";
  }
  TempDir dir;
  dir.write("r.bed", "chr1\t10\t20\nchr1\t50\t60\n");
  // bgzip replaces r.bed with r.bed.gz and tabix then writes the index. The touch has to come
  // last, since both steps set new times. The old date makes any later rewrite stand out.
  ASSERT_EQ(shell(dir.path(),
                  "bgzip r.bed && tabix -p bed r.bed.gz && touch -d @1000000000 "
                  "r.bed.gz r.bed.gz.tbi")
                .status,
            0);
  // The compressed bytes are compared, not the text inside, because packing the same text again
  // may give different bytes.
  const std::string data = dir.read("r.bed.gz");
  const std::string index = dir.read("r.bed.gz.tbi");
  const auto result = run_seqvet({"fix", "-i", "r.bed.gz"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "✔ No changes needed for 'r.bed.gz'\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.read("r.bed.gz"), data);
  EXPECT_EQ(dir.read("r.bed.gz.tbi"), index);
  for (const char* name : {"r.bed.gz", "r.bed.gz.tbi"}) {
    struct stat status {};
    ASSERT_EQ(::stat((dir.path() / name).c_str(), &status), 0);
    // Equal bytes alone would not reveal a rewrite with the same content. A newer data file would
    // also make tools regard the index as out of date.
    EXPECT_EQ(status.st_mtim.tv_sec, 1000000000) << name;
  }
}

TEST(FixOutcomeTest, SummaryNamesWhatAnOptionWouldRepair) {
  TempDir dir;
  dir.write("calls.vcf",
            "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
            "chr2\t5\t.\tA\tG\t.\t.\t.\nchr1\t9\t.\tA\tG\t.\t.\t.\n1\t3\t.\tA\tG\t.\t.\t.\n");
  dir.write("seq.fa", ">s\nAC GT\nAC\tGT\n");
  // Run without options, the fix still succeeds and writes its output; what it left alone appears
  // as notes. The records at chr1:9 and 1:3 both belong before chr2:5, which gives the count of 2.
  auto result = run_seqvet({"fix", "calls.vcf"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "✔ No changes needed for 'calls.vcf'\n"
            "  Output written to: calls.fixed.vcf\n"
            "  Note: 2 records are out of order: add --sort\n"
            "  Note: contig names mix the UCSC ('chr1') and Ensembl ('1') styles: add --chr-style "
            "ucsc or --chr-style ensembl\n");
  // With both options the notes turn into counted repairs. Just the record named "1" needs a new
  // name, hence 1 line.
  result =
      run_seqvet({"fix", "--sort", "--chr-style", "ucsc", "calls.vcf", "-o", "s.vcf"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "✔ Fixed: Successfully fixed 'calls.vcf'\n"
            "  Output written to: s.vcf\n"
            "  - Standardized chromosome names on 1 lines\n"
            "  - Sorted 2 records that were out of order\n");
  // One sequence line holds a space and the other a tab, so both count. The output is written with
  // them unchanged because --clean-fasta was not given.
  result = run_seqvet({"fix", "seq.fa"}, dir.path());
  EXPECT_EQ(result.out,
            "✔ No changes needed for 'seq.fa'\n"
            "  Output written to: seq.fixed.fa\n"
            "  Note: 2 sequence lines contain spaces or tabs: add --clean-fasta\n");
}

TEST(FixOutcomeTest, DiffShowsTheRepairWritesNothingAndSetsTheStatus) {
  TempDir dir;
  std::string text = "track name=x\n";
  for (int i = 0; i < 40; ++i)
    text += "chr1\t" + std::to_string(i * 10) + "\t" + std::to_string(i * 10 + 5) + "\n";
  // The tabs of record 10 become spaces. Both versions are 13 bytes long, so the rest of the text
  // keeps its place.
  text.replace(text.find("chr1\t100\t105\n"), 13, "chr1 100 105\n");
  text += "\n";
  dir.write("r.bed", text);
  dir.write("clean.bed", "chr1\t1\t2\n");
  // Listed before the run, so that a file created by --diff would show as a difference.
  const auto before = names_in(dir.path());

  auto result = run_seqvet({"fix", "--diff", "r.bed"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "--- r.bed\n+++ r.bed\n"
            "@@ -9,7 +9,7 @@\n chr1\t70\t75\n chr1\t80\t85\n chr1\t90\t95\n-chr1 100 105\n"
            "+chr1\t100\t105\n chr1\t110\t115\n chr1\t120\t125\n chr1\t130\t135\n"
            "@@ -39,4 +39,3 @@\n chr1\t370\t375\n chr1\t380\t385\n chr1\t390\t395\n-\n");
  EXPECT_EQ(names_in(dir.path()), before);

  // The same hunks as diff makes of the input and the fixed file; patch applies them.
  ASSERT_EQ(run_seqvet({"fix", "r.bed", "-o", "fixed.bed"}, dir.path()).status, 0);
  // The two heading lines are cut off on both sides, since diff puts file times and the second
  // file's name there.
  const Shell gnu = shell(dir.path(), "diff -u r.bed fixed.bed | tail -n +3");
  EXPECT_EQ(gnu.out, result.out.substr(std::string("--- r.bed\n+++ r.bed\n").size()));
  dir.write("r.patch", result.out);
  if (shell(dir.path(), "command -v patch").status == 0) {
    // The input is named on the command line because both headings say r.bed, and -o keeps r.bed
    // itself unpatched.
    EXPECT_EQ(shell(dir.path(), "patch -s -o patched.bed r.bed r.patch").status, 0);
    EXPECT_EQ(dir.read("patched.bed"), dir.read("fixed.bed"));
  }

  // As with diff, status 0 and no output mean no difference, while 1 above meant that there was
  // one.
  result = run_seqvet({"fix", "--diff", "clean.bed"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");

  // Standard input needs no output path for a diff.
  const auto piped =
      run_script(dir, "printf 'chr1 1 2\\n' | timeout 30 \"$SEQVET\" fix --diff -f bed -\n");
  EXPECT_EQ(piped.status, 1) << piped.err;
  // Standard input appears under the name "-", and a hunk of one line leaves out its count, so the
  // range is plain "-1 +1".
  EXPECT_EQ(piped.out, "--- -\n+++ -\n@@ -1 +1 @@\n-chr1 1 2\n+chr1\t1\t2\n");
}

TEST(FixOutcomeTest, RenamedContigsMatchTheHeaderForBcftools) {
  if (shell(fs::temp_directory_path(), "command -v bcftools").status != 0) {
    GTEST_SKIP() << "bcftools missing";
  }
  TempDir dir;
  dir.write("calls.vcf",
            "##fileformat=VCFv4.2\n##contig=<ID=1,length=1000>\n##contig=<ID=MT,length=16569>\n"
            "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
            "1\t5\t.\tA\tG\t.\tPASS\t.\nMT\t7\t.\tC\tT\t.\tPASS\t.\n");
  // Four lines change: the two contig declarations and the two records. Contig 1 becomes chr1,
  // while MT becomes chrM and not chrMT.
  const auto result =
      run_seqvet({"fix", "--chr-style", "ucsc", "calls.vcf", "-o", "ucsc.vcf"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "✔ Fixed: Successfully fixed 'calls.vcf'\n"
            "  Output written to: ucsc.vcf\n"
            "  - Standardized chromosome names on 4 lines\n");
  // bcftools warns on standard error about a record whose contig the header does not declare, so
  // the empty error text below shows that both were renamed alike.
  const auto bcftools = run_script(dir, "bcftools view -H ucsc.vcf\n");
  EXPECT_EQ(bcftools.status, 0);
  EXPECT_EQ(bcftools.err, "");
  EXPECT_EQ(bcftools.out, "chr1\t5\t.\tA\tG\t.\tPASS\t.\nchrM\t7\t.\tC\tT\t.\tPASS\t.\n");
  // Read from the file itself, because -H leaves the header out of what bcftools prints.
  EXPECT_NE(dir.read("ucsc.vcf").find("##contig=<ID=chrM,length=16569>\n"), std::string::npos);
}

// A name with an OSC 8 link and a clear-screen sequence reaches a terminal escaped in every
// line that shows it.
TEST(FixOutcomeTest, NamesReachATerminalEscaped) {
  TempDir dir;
  const std::string name = "a\x1b]8;;http://x\x07\x1b[2J.vcf";
  // The doubled backslashes make this the visible form: the single escape byte of the raw name is
  // expected as the four characters \x1b.
  const std::string escaped = "a\\x1b]8;;http://x\\x07\\x1b[2J.vcf";
  dir.write(name, "chr1 1 . A G . . .\n");
  dir.write("mis.fq", "@r\nAC\nII\n+\n");
  // With colour off, seqvet has no escape sequences of its own to print, so an escape byte on the
  // terminal could only come from the name.
  const std::vector<std::string> no_color = {"NO_COLOR=1"};

  std::string shown = run_with_terminal({"fix", name, "-o", "out.vcf"}, dir.path(), {}, no_color);
  EXPECT_EQ(shown, "✔ Fixed: Successfully fixed '" + escaped +
                       "'\n  Output written to: out.vcf\n  - Fixed delimiters on 1 lines\n");
  // The parent directory does not exist, so this reaches the failure line, a different message
  // from the summary above.
  shown = run_with_terminal({"fix", name, "-o", "nodir/out.vcf"}, dir.path(), {}, no_color);
  EXPECT_EQ(shown, "Error: Failed to fix '" + escaped +
                       "': cannot create 'nodir/out.vcf': No such file or directory (os error "
                       "2)\n");
  shown = run_with_terminal({"check", "gone" + name}, dir.path(), {}, no_color);
  EXPECT_EQ(shown, "Error: Failed to check files: path 'gone" + escaped + "' does not exist\n");

  // In a file the line stays one line, whatever the name holds.
  const auto logged = run_seqvet({"fix", "x\ny.vcf"}, dir.path());
  // An unescaped newline would split the error in two, and the second part could pass for a
  // separate log entry.
  EXPECT_EQ(logged.err,
            "Error: Failed to fix 'x\\x0ay.vcf': No such file or directory (os error 2)\n");
}

// Each stream decides its colour by whether it is a terminal itself.
TEST(FixOutcomeTest, StandardErrorColourFollowsStandardError) {
  TempDir dir;
  const std::string err_file = (dir.path() / "err.txt").string();
  const std::string out_file = (dir.path() / "out.txt").string();
  // Standard output is the terminal and standard error a file. If the colour followed standard
  // output, the file would contain escape sequences.
  const std::string shown = run_with_terminal({"check", "nope.vcf"}, dir.path(),
                                              {.stdout_file = "", .stderr_file = err_file});
  EXPECT_EQ(shown, "");
  EXPECT_EQ(dir.read("err.txt"), "Error: Failed to check files: path 'nope.vcf' does not exist\n");

  // The reverse case: the error goes to the terminal and is coloured although standard output is a
  // file.
  const std::string on_terminal = run_with_terminal({"check", "nope.vcf"}, dir.path(),
                                                    {.stdout_file = out_file, .stderr_file = ""});
  EXPECT_EQ(on_terminal,
            "\x1b[1;31mError:\x1b[0m Failed to check files: path 'nope.vcf' does not exist\n");
}

}  // namespace
}  // namespace seqvet::test
