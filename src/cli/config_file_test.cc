/*
 * Exercises the reading and the finding of configuration files against real files on disk. Tests
 * put files into the fixture's directory through write() and hand the resulting paths to the
 * functions under test. One test covers accepted settings, one the messages for rejected input,
 * and one the search through parent directories.
 */
#include "cli/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace seqvet {
namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture object for each test, so every test starts with an empty
// directory of its own and leaves nothing for the next.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/seqvet_config_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Creates missing parent directories and replaces a file that is already there, which lets the
  // table of cases below reuse one path.
  std::string write(const std::string& relative, const std::string& text) {
    const fs::path path = dir_ / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(ConfigFileTest, ReadsEverySetting) {
  const std::string path = write("seqvet.toml", R"(# the project's rules
select = ["VCF", "BED001"]
ignore = ["BED008"]
exclude = ["*.tmp.bed", "scratch/**"]
chr-style = "ensembl"
max-errors = 0
strict = true
output-format = "sarif"

[[per-path]]
glob = "legacy/**"
ignore = ["GLB001"]

[[per-path]]
glob = "*.g.vcf"
select = ["VCF00"]
ignore = ["VCF004"]
)");
  const auto config = read_config_file(path);
  ASSERT_TRUE(config.has_value()) << config.error().text;
  EXPECT_EQ(config->path, path);
  // Holds even where /tmp is a symbolic link, since the directory is made absolute and normalised
  // without resolving links.
  EXPECT_EQ(config->directory, dir_.string());
  EXPECT_EQ(config->select, (std::vector<std::string>{"VCF", "BED001"}));
  EXPECT_EQ(config->ignore, (std::vector<std::string>{"BED008"}));
  EXPECT_EQ(config->exclude, (std::vector<std::string>{"*.tmp.bed", "scratch/**"}));
  EXPECT_EQ(config->chr_style, ChrStyle::Ensembl);
  // An absent optional is not equal to 0u, so this also shows that a written 0 is kept apart from
  // a setting left out.
  EXPECT_EQ(config->max_errors, 0u);
  EXPECT_EQ(config->strict, true);
  EXPECT_EQ(config->output_format, OutputFormat::Sarif);
  // Fatal on a mismatch, because the lines below index into the sections.
  ASSERT_EQ(config->per_path.size(), 2u);
  EXPECT_EQ(config->per_path[0].glob, "legacy/**");
  // A list the section does not write stays absent rather than becoming empty.
  EXPECT_FALSE(config->per_path[0].select);
  EXPECT_EQ(config->per_path[0].ignore, (std::vector<std::string>{"GLB001"}));
  EXPECT_EQ(config->per_path[1].select, (std::vector<std::string>{"VCF00"}));

  // An empty file sets nothing.
  const auto empty = read_config_file(write("empty/seqvet.toml", ""));
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->select || empty->max_errors || empty->strict || empty->output_format);
  EXPECT_TRUE(empty->per_path.empty());
}

TEST_F(ConfigFileTest, UnknownKeysAndBadValuesNameFileLineAndKey) {
  struct Case {
    std::string text;
    std::string error;  // after "PATH:"
  };
  const Case cases[] = {
      {"strict = true\nselct = [\"VCF\"]\n",
       "2: selct: unknown key; the keys are select, ignore, "
       "exclude, chr-style, max-errors, strict, "
       "output-format, per-path"},
      {"select = \"VCF\"\n", "1: select: must be a list of strings"},
      {"ignore = [\"BED008\",\n  7]\n", "2: ignore: must be a list of strings"},
      {"\n\nselect = [\"VCF\",\n \"XYZ\"]\n", "4: select: 'XYZ' is not a rule code"},
      {"max-errors = -1\n", "1: max-errors: must be a whole number of at least 0"},
      {"max-errors = \"10\"\n", "1: max-errors: must be a whole number of at least 0"},
      {"strict = \"yes\"\n", "1: strict: must be true or false"},
      {"chr-style = \"UCSC\"\n", "1: chr-style: must be one of ucsc, ensembl"},
      {"output-format = \"xml\"\n",
       "1: output-format: must be one of text, compact, json, sarif, "
       "github"},
      {"[[per-path]]\nglob = \"a/**\"\nignore = [\"BED008\"]\nselect = 1\n",
       "4: select: must be a list of strings"},
      {"[[per-path]]\nglob = \"a/**\"\nignored = [\"BED008\"]\n",
       "3: ignored: unknown key in [[per-path]]; the keys are glob, select, ignore"},
      {"[[per-path]]\nignore = [\"BED008\"]\n", "1: per-path: needs a glob and a select or ignore"},
      {"[[per-path]]\nglob = \"x\"\n", "1: per-path: needs a glob and a select or ignore"},
      {"[per-path]\nglob = \"x\"\nignore = [\"BED\"]\n",
       "1: per-path: must be written as [[per-path]] sections"},
      {"[[per-path]]\nglob = \"\"\nignore = [\"BED\"]\n", "2: glob: must be a non-empty string"},
      {"select = [\"VCF\"\n", "not valid TOML"},
      {"strict = true\nstrict = false\n", "2: not valid TOML"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = write("seqvet.toml", c.text);
    const auto config = read_config_file(path);
    // Fatal, since error() may only be asked for when there is no value; the trace above names the
    // case that stopped the test.
    ASSERT_FALSE(config.has_value());
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the path.
    EXPECT_EQ(config.error().text.rfind(path + ":", 0), 0u) << config.error().text;
    // A substring search, so a case may give just part of the message, as "needs a glob and a
    // select or ignore" does.
    EXPECT_NE(config.error().text.find(c.error), std::string::npos) << config.error().text;
  }
  // A file that cannot be opened has no line to name, so the reason follows the path directly.
  const auto missing = read_config_file((dir_ / "none.toml").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().text.find("none.toml: cannot read the configuration file: No such "
                                      "file or directory (os error 2)"),
            std::string::npos);
}

// The steps build on each other: each file added changes what the later searches find, so their
// order matters.
TEST_F(ConfigFileTest, TheNearestDirectoryWithAFileHasIt) {
  write("a/seqvet.toml", "");
  // Makes a/b/c without a configuration file in it or in a/b, so the search has to climb two
  // levels.
  write("a/b/c/.keep", "");
  EXPECT_EQ(find_config_file((dir_ / "a/b/c").string()), (dir_ / "a/seqvet.toml").string());
  EXPECT_EQ(find_config_file((dir_ / "a").string()), (dir_ / "a/seqvet.toml").string());
  // A hidden file is taken before a plain one in the same directory; a nearer one wins.
  write("a/.seqvet.toml", "");
  EXPECT_EQ(find_config_file((dir_ / "a/b").string()), (dir_ / "a/.seqvet.toml").string());
  write("a/b/seqvet.toml", "");
  // The plain file in a/b is nearer than the hidden one in a: distance counts before the order of
  // names.
  EXPECT_EQ(find_config_file((dir_ / "a/b/c").string()), (dir_ / "a/b/seqvet.toml").string());
  // A directory of that name is no file.
  fs::create_directories(dir_ / "d/seqvet.toml");
  // Compared with the search from the parent, not with nothing, because a directory above the
  // temporary one may hold a configuration file on the machine running the test.
  EXPECT_EQ(find_config_file((dir_ / "d").string()), find_config_file(dir_.string()));
}

}  // namespace
}  // namespace seqvet
