// End-to-end tests of the report formats for CI systems (SARIF, GitHub workflow commands), the
// per-rule statistics and the version text.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

// A final newline adds no empty last entry, and a last line without a newline is still returned,
// so the size equals the number of lines printed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rule codes of a compact report, in order.
std::vector<std::string> codes_of(const std::string& compact) {
  std::vector<std::string> codes;
  for (const std::string& line : lines_of(compact)) {
    // Skips the three characters `: [` and the severity letter. In `calls.vcf:4:6: [WVCF004]` open
    // is 13 and the bracket closes at 23, so 23 - 13 - 4 = 6 characters from position 17 give
    // VCF004. Each line must be a finding, and a path must not contain `: [` itself.
    const std::size_t open = line.find(": [");
    codes.push_back(line.substr(open + 4, line.find(']', open) - open - 4));
  }
  return codes;
}

// Files with findings of many rules, names that need encoding, a file that cannot be read to its
// end and a file outside the directory the run starts in.
void make_tree(const TempDir& dir) {
  fs::create_directories(dir.path() / "work");
  fs::copy(fs::path(SEQVET_SOURCE_DIR) / "examples", dir.path() / "work/examples",
           fs::copy_options::recursive);
  dir.write("work/odd, name: 100%.bed", "chr1  1  2\n");
  // One line with two faults: the start is greater than the end, and it ends in CR LF.
  dir.write("work/n\xffme.bed", "chr1\t5\t2\r\n");
  // The length is given because the bytes include zeros, at which a plain C string would end. They
  // are a complete gzip header with no data behind it, so reading fails after the header.
  dir.write("work/cut.vcf.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10));
  dir.write("outside/x.bed", "chr1\t-1\t2\n");
}

// Relative to `work`, where the runs start. Their order matters: findings of different formats are
// compared position by position.
const std::vector<std::string> kInputs = {"examples", "odd, name: 100%.bed", "n\xffme.bed",
                                          "cut.vcf.gz", "../outside/x.bed"};

// Shared by the runs so that the formats differ in nothing but the option, which makes the compact
// report a reference for the others.
std::vector<std::string> check_args(const std::string& format) {
  std::vector<std::string> args = {"check", "--output-format", format};
  args.insert(args.end(), kInputs.begin(), kInputs.end());
  return args;
}

// The compact report says which findings to expect; the SARIF log must hold the same ones in the
// same order. Checks by the schema and by the multitool follow, and both need tools that may be
// absent.
TEST(CiFormatsCliTest, SarifLogIsValidAgainstTheSchemaAndHoldsEveryFinding) {
  TempDir dir;
  make_tree(dir);
  const fs::path work = dir.path() / "work";
  const auto compact = run_seqvet(check_args("compact"), work);
  // Standard output goes to a file beside `work`, where the validators below read it and where it
  // cannot become an input of the check.
  const auto sarif = run_seqvet(check_args("sarif"), work, {}, (dir.path() / "log.sarif").string());
  EXPECT_EQ(sarif.status, compact.status);
  EXPECT_EQ(sarif.status, 1);
  EXPECT_EQ(sarif.err, "");

  const std::string validator = (fs::path(SEQVET_BUILD_DIR) / "sarif-validator").string();
  const auto installed = run_script(dir,
                                    std::string("'") + SEQVET_SOURCE_DIR +
                                        "/tools/install_sarif_validator.sh' '" + validator + "'",
                                    "bash");
  // Without the tools the test is skipped, not passed. Statuses and standard error have been
  // compared by then; the checks of the log's content have not.
  if (installed.status != 0) {
    GTEST_SKIP() << "the SARIF log was NOT validated: neither the SARIF multitool (npm) nor "
                    "python3-jsonschema with the SARIF schema could be installed: "
                 << installed.err;
  }
  const std::string tool = validator + "/node_modules/@microsoft/sarif-multitool-linux";
  const auto validated =
      run_script(dir, std::string("'") + SEQVET_SOURCE_DIR + "/tests/support/validate_sarif.py' '" +
                          tool + "/sarif-2.1.0.json' log.sarif");
  ASSERT_EQ(validated.status, 0) << validated.out << validated.err;
  // One result per finding, in the order of the report.
  EXPECT_EQ(lines_of(validated.out), codes_of(compact.out));
  // Keeps the comparison above from passing on two empty or nearly empty lists.
  EXPECT_GE(codes_of(compact.out).size(), 20u);

  // The multitool applies SARIF's own rules besides the schema; none may find an error.
  const auto multitool = run_script(
      dir, "'" + tool +
               "/Sarif.Multitool' validate --output checked.sarif log.sarif >multitool.log 2>&1\n"
               "/usr/bin/python3 -c 'import json; run = json.load(open(\"checked.sarif\"))"
               "[\"runs\"][0]; print(run[\"invocations\"][0][\"executionSuccessful\"], "
               "[r[\"message\"] for r in run[\"results\"] if r.get(\"level\") == \"error\"])'");
  // The small Python program prints whether the multitool's run succeeded and then the messages of
  // its results at error level, so `True []` means that it ran and found no error.
  EXPECT_EQ(multitool.out, "True []\n") << multitool.err << dir.read("multitool.log");

  // Paths relative to the starting directory, encoded as URIs; outside it, a file URI.
  const std::string log = dir.read("log.sarif");
  // Comma, space, colon and percent sign become %2C, %20, %3A and %25. The byte FF is kept as %FF,
  // so the URI still names the real file, unlike the U+FFFD shown in the GitHub commands.
  for (const std::string uri : {"\"odd%2C%20name%3A%20100%25.bed\"", "\"n%FFme.bed\"",
                                "\"examples/messy.vcf\"", "\"../outside/x.bed\""}) {
    EXPECT_NE(log.find("\"uri\": " + uri), std::string::npos) << uri;
  }
}

TEST(CiFormatsCliTest, GithubCommandsOnePerFindingEscaped) {
  TempDir dir;
  make_tree(dir);
  const fs::path work = dir.path() / "work";
  const auto compact = run_seqvet(check_args("compact"), work);
  const auto github = run_seqvet(check_args("github"), work);
  EXPECT_EQ(github.status, compact.status);
  EXPECT_EQ(github.err, "");
  const auto commands = lines_of(github.out);
  // Fatal because a finding split over two lines, or one left out, would make the parsing below
  // meaningless.
  ASSERT_EQ(commands.size(), lines_of(compact.out).size());
  std::vector<std::string> codes;
  for (const std::string& command : commands) {
    EXPECT_TRUE(command.starts_with("::error file=") || command.starts_with("::warning file="))
        << command;
    // The title runs from after `,title=`, seven characters, to the next `::`. The search for that
    // starts at 2 to pass the `::` that opens the command. Colons in paths are written as %3A, so
    // a path cannot end the title early.
    codes.push_back(command.substr(command.find(",title=") + 7,
                                   command.find("::", 2) - command.find(",title=") - 7));
  }
  EXPECT_EQ(codes, codes_of(compact.out));
  // In the file name the comma, colon and percent sign are escaped, while the space stays. Column
  // 5 is the first space after `chr1`; column 9 is the CR after the eight characters of `chr1`,
  // tab, 5, tab, 2.
  const std::string expected[] = {
      "::error file=odd%2C name%3A 100%25.bed,line=1,col=5,title=BED001::Inconsistent delimiter: "
      "spaces detected instead of tab ('\\t')",
      "::warning file=n\xEF\xBF\xBDme.bed,line=1,col=9,title=GLB001::Windows CRLF (\\r\\n) line "
      "endings detected",
  };
  // Position is left open here, since the comparison of codes above has settled the order.
  for (const std::string& line : expected) {
    EXPECT_NE(std::find(commands.begin(), commands.end(), line), commands.end()) << line;
  }
}

TEST(CiFormatsCliTest, StatisticsCountFindingsPerRule) {
  TempDir dir;
  // 100 after 300 and 50 after 100 give two BED008 warnings, and the line with spaces gives
  // BED001. BED005 comes from b.bed, so the counts are summed over the files. The larger count
  // comes first, and the two equal ones stand in code order.
  dir.write("a.bed", "chr1\t300\t400\nchr1\t100\t200\nchr1\t50\t60\nchr1 1 2\n");
  dir.write("b.bed", "chr1\t9\t2\n");
  const auto text = run_seqvet({"check", "--statistics", "a.bed", "b.bed"}, dir.path());
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.out,
            "2  BED008  warning  Unsorted BED records\n"
            "1  BED001  error    Inconsistent delimiter (spaces detected)\n"
            "1  BED005  error    Inverted interval (start > end)\n");
  const auto json =
      run_seqvet({"check", "--statistics", "--output-format", "json", "b.bed"}, dir.path());
  EXPECT_EQ(json.out,
            "[\n  {\n    \"code\": \"BED005\",\n    \"count\": 1,\n    \"severity\": \"Error\",\n"
            "    \"title\": \"Inverted interval (start > end)\",\n    \"auto_fixable\": false\n"
            "  }\n]\n");
  // The status follows the findings as without --statistics; --quiet prints nothing.
  EXPECT_EQ(run_seqvet({"check", "--statistics", "--strict", "a.bed"}, dir.path()).status, 1);
  const auto quiet = run_seqvet({"check", "--statistics", "-q", "b.bed"}, dir.path());
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.status, 1);
  // These formats are refused with the status of a usage error, though b.bed has a finding that
  // would give 1.
  for (const char* format : {"sarif", "github"}) {
    const auto refused =
        run_seqvet({"check", "--statistics", "--output-format", format, "b.bed"}, dir.path());
    EXPECT_EQ(refused.status, 2) << format;
    EXPECT_NE(refused.err.find("--statistics cannot be used with output format"),
              std::string::npos);
  }
}

TEST(CiFormatsCliTest, VersionNamesTheLibrariesItRunsWith) {
  const auto version = run_seqvet({"--version"});
  EXPECT_EQ(version.status, 0);
  const auto lines = lines_of(version.out);
  // One line for the program and one for each of four libraries. The assertion is fatal because
  // the lines are indexed below.
  ASSERT_EQ(lines.size(), 5u) << version.out;
  EXPECT_EQ(lines[0], "seqvet 0.2.0");
  const char* libraries[] = {"htslib", "ISA-L", "zlib", "ICU"};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string prefix = std::string("Using ") + libraries[i] + " ";
    EXPECT_TRUE(lines[i + 1].starts_with(prefix)) << lines[i + 1];
    // A version begins with a digit.
    EXPECT_TRUE(lines[i + 1].size() > prefix.size() && std::isdigit(lines[i + 1][prefix.size()]))
        << lines[i + 1];
  }
  // htslib's own idea of its version, as bcftools prints it.
  const auto bcftools = shell(fs::current_path(), "bcftools --version | sed -n 2p");
  // The second line that bcftools prints names its htslib, so the test needs bcftools installed
  // with the same htslib version. lines_of removed the newline, hence the one added here.
  EXPECT_EQ(bcftools.out, lines[1] + "\n");
}

}  // namespace
}  // namespace seqvet::test
