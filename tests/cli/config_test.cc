// End-to-end tests of the configuration file: where it is found, what it sets, that the command
// line wins, and how a bad file is refused.

#include <gtest/gtest.h>

#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

// A project with an unsorted BED file, a legacy copy and a scratch copy, checked from a
// subdirectory of the project.
void make_project(const TempDir& dir) {
  const std::string unsorted = "chr1\t300\t400\nchr1\t100\t200\nchr1 1 2\n";
  dir.write("project/data/a.bed", unsorted);
  dir.write("project/data/legacy/b.bed", unsorted);
  dir.write("project/data/scratch/c.bed", unsorted);
}

TEST(ConfigCliTest, TheNearestFileAppliesAndTheCommandLineWins) {
  TempDir dir;
  make_project(dir);
  const auto work = dir.path() / "project/data";
  // The glob begins with data/ although the run starts inside data, so it is matched from the
  // directory of the configuration file. BED008 is off everywhere, BED001 is off under legacy and
  // scratch is left out, which leaves the delimiter error of a.bed.
  dir.write("project/seqvet.toml",
            "ignore = [\"BED008\"]\n"
            "exclude = [\"scratch/\"]\n"
            "output-format = \"compact\"\n"
            "\n"
            "[[per-path]]\n"
            "glob = \"data/legacy/**\"\n"
            "ignore = [\"BED001\"]\n");
  const auto configured = run_seqvet({"check", "."}, work);
  EXPECT_EQ(configured.status, 1);
  EXPECT_EQ(configured.err, "");
  EXPECT_EQ(configured.out,
            "./a.bed:3:5: [EBED001] Inconsistent delimiter: spaces detected instead of tab "
            "('\\t')\n");

  // Each option given on the command line wins over the file's.
  const auto selected =
      run_seqvet({"check", "--ignore", "BED001", "--output-format", "compact", "."}, work);
  // The ignore list of the command line replaces the file's and does not add to it: BED001 goes
  // and BED008 comes back. The file's exclude still holds, so scratch stays out, and warnings
  // alone leave status 0.
  EXPECT_EQ(selected.status, 0);
  EXPECT_EQ(selected.out,
            "./a.bed:2:6: [WBED008] Unsorted BED records: chromStart 100 is smaller than "
            "previous start 300 on contig 'chr1'\n"
            "./legacy/b.bed:2:6: [WBED008] Unsorted BED records: chromStart 100 is smaller than "
            "previous start 300 on contig 'chr1'\n");
  const auto text =
      run_seqvet({"check", "--output-format", "text", "--exclude", "legacy", "."}, work);
  // Excluding legacy replaces the file's scratch/, so a.bed and scratch/c.bed are checked. Each
  // has one BED001 error, and the file's ignore still hides their BED008 warnings.
  EXPECT_NE(text.out.find("Checked 2 files: 2 errors, 0 warnings"), std::string::npos) << text.out;

  // --no-config reads none; --config reads the one it names.
  const auto plain = run_seqvet({"check", "--no-config", "--output-format", "compact", "."}, work);
  EXPECT_NE(plain.out.find("./scratch/c.bed:2:6: [WBED008]"), std::string::npos) << plain.out;
  dir.write("other.toml", "select = [\"BED008\"]\nstrict = true\noutput-format = \"compact\"\n");
  const auto other = run_seqvet({"check", "--config", "../../other.toml", "a.bed"}, work);
  EXPECT_EQ(other.status, 1);  // a warning fails with strict
  EXPECT_EQ(other.out,
            "a.bed:2:6: [WBED008] Unsorted BED records: chromStart 100 is smaller than previous "
            "start 300 on contig 'chr1'\n");
}

TEST(ConfigCliTest, AHiddenFileComesFirstAndANearerOneWins) {
  TempDir dir;
  make_project(dir);
  const auto work = dir.path() / "project/data";
  dir.write("project/seqvet.toml", "select = [\"BED008\"]\noutput-format = \"compact\"\n");
  dir.write("project/.seqvet.toml", "select = [\"BED001\"]\noutput-format = \"compact\"\n");
  EXPECT_EQ(run_seqvet({"check", "a.bed"}, work).out,
            "a.bed:3:5: [EBED001] Inconsistent delimiter: spaces detected instead of tab "
            "('\\t')\n");
  // a.bed breaks no GLB rule, so empty output means the nearest file's select was used without
  // adding the parent's BED001.
  dir.write("project/data/seqvet.toml", "select = [\"GLB\"]\noutput-format = \"compact\"\n");
  EXPECT_EQ(run_seqvet({"check", "a.bed"}, work).out, "");
}

TEST(ConfigCliTest, ABadFileIsAUsageErrorNamingFileLineAndKey) {
  TempDir dir;
  make_project(dir);
  const auto work = dir.path() / "project/data";
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string file = (dir.path() / "project/seqvet.toml").string();
  const Case cases[] = {
      {"ignore = [\"BED008\"]\nmax_errors = 3\n",
       "error: " + file +
           ":2: max_errors: unknown key; the keys are select, ignore, exclude, chr-style, "
           "max-errors, strict, output-format, per-path\n"},
      {"\nstrict = 1\n", "error: " + file + ":2: strict: must be true or false\n"},
      {"[[per-path]]\nglob = \"x/**\"\nignore = [\"BED9\"]\n",
       "error: " + file +
           ":3: ignore: 'BED9' is not a rule code or a prefix of one; valid codes: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dir.write("project/seqvet.toml", c.text);
    const auto refused = run_seqvet({"check", "a.bed"}, work);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    // Just the start is compared, because the third message goes on with the list of valid codes.
    // If the message is shorter, substr returns all of it and the check fails without throwing.
    EXPECT_EQ(refused.err.substr(0, c.error.size()), c.error);
    // --no-config runs without it.
    EXPECT_EQ(run_seqvet({"check", "--no-config", "a.bed"}, work).status, 1);
  }
  // The last bad seqvet.toml is still in place, yet the error is about none.toml, the file named
  // on the command line.
  const auto missing = run_seqvet({"check", "--config", "none.toml", "a.bed"}, work);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "error: none.toml: cannot read the configuration file: No such file or directory "
            "(os error 2)\n");
  EXPECT_EQ(run_seqvet({"check", "--config", "x.toml", "--no-config", "a.bed"}, work).status, 2);
}

}  // namespace
}  // namespace seqvet::test
