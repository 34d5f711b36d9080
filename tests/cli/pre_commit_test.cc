// The pre-commit hooks of the repository, run by pre-commit itself on a small repository with
// faulty files.

#include <gtest/gtest.h>

#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

bool contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(PreCommitCliTest, HooksCheckAndFixTheFilesOfARepository) {
  TempDir dir;
  ASSERT_EQ(shell(dir.path(), "command -v pre-commit").status, 0)
      << "pre-commit is missing: `make test` installs Debian's";
  // The hooks file as it stands in the source tree, in a repository of its own, as pre-commit
  // takes hooks from a repository.
  const std::string prelude =
      "set -e\n"
      "export PATH=\"$(dirname \"$SEQVET\"):$PATH\" PRE_COMMIT_HOME=\"$PWD/cache\"\n"
      "export GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.org GIT_COMMITTER_NAME=t "
      "GIT_COMMITTER_EMAIL=t@example.org\n";
  const auto made = run_script(
      dir, prelude + "git init -q hooks\ncp '" + SEQVET_SOURCE_DIR +
               "/.pre-commit-hooks.yaml' hooks/\n"
               "git -C hooks add .pre-commit-hooks.yaml && git -C hooks commit -qm hooks\n"
               "git init -q project\n");
  ASSERT_EQ(made.status, 0) << made.err;
  dir.write("project/bad calls.bed", "chr1  1  2\r\nchr1\t5\t9\r\n");
  dir.write("project/good.bed", "chr1\t1\t2\n");
  dir.write("project/sub/reads.fq", "@r1\nACGT\n+\nIIII\n@r2\nAC\n");
  dir.write("project/aligned.sam", "@HD\tVN:1.6\n");
  dir.write("project/notes.txt", "chr1  1  2\n");  // not a name seqvet's hooks take
  ASSERT_EQ(run_script(dir, prelude + "cd project && git add .").status, 0);

  auto hook = [&](const std::string& id) {
    return run_script(dir, prelude +
                               "cd project\n"
                               "pre-commit try-repo ../hooks " +
                               id + " --all-files --verbose");
  };
  const auto checked = hook("seqvet-check");
  EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
  EXPECT_TRUE(contains(checked.out, "error[BED001]")) << checked.out;
  EXPECT_TRUE(contains(checked.out, "--> bad calls.bed:1:5")) << checked.out;
  EXPECT_TRUE(contains(checked.out, "error[FQ006]")) << checked.out;
  EXPECT_TRUE(contains(checked.out, "Checked 4 files: 2 errors, 1 warning")) << checked.out;

  // The fix hook repairs in place; pre-commit fails the run because files changed.
  const auto fixed = hook("seqvet-fix");
  EXPECT_EQ(fixed.status, 1) << fixed.out << fixed.err;
  EXPECT_TRUE(contains(fixed.out, "files were modified by this hook")) << fixed.out;
  EXPECT_EQ(dir.read("project/bad calls.bed"), "chr1\t1\t2\nchr1\t5\t9\n");
  EXPECT_EQ(dir.read("project/sub/reads.fq"), "@r1\nACGT\n+\nIIII\n");
  EXPECT_EQ(dir.read("project/good.bed"), "chr1\t1\t2\n");
  EXPECT_EQ(dir.read("project/notes.txt"), "chr1  1  2\n");
  EXPECT_EQ(dir.read("project/aligned.sam"), "@HD\tVN:1.6\n");

  const auto clean = hook("seqvet-check");
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_TRUE(contains(clean.out, "seqvet check")) << clean.out;
  EXPECT_TRUE(contains(clean.out, "Passed")) << clean.out;
}

}  // namespace
}  // namespace seqvet::test
