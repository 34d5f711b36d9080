#pragma once

// Test-only helpers for linter unit tests: lint inline bytes and compare findings compactly.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "input/lines/line_source.h"
#include "linters/lint_as.h"

namespace seqvet::testing {

// Writes `bytes` to a fresh temporary file (named with `suffix`, e.g. ".vcf") and lints it as
// `format` with that format's linter.
inline FileReport lint_bytes(FileFormat format, const std::string& bytes, CheckOptions options = {},
                             const std::string& suffix = ".txt") {
  std::string path =
      (std::filesystem::temp_directory_path() / "seqvet_lint_XXXXXX").string() + suffix;
  const int fd = mkstemps(path.data(), static_cast<int>(suffix.size()));
  if (fd < 0) std::abort();
  if (!bytes.empty() &&
      write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  close(fd);
  options.format = format;
  auto source = open_input(path);
  if (!source) std::abort();
  FileReport report = lint_as(format, path, *source, options);
  std::remove(path.c_str());
  return report;
}

// lint_bytes with the two options linters read.
inline FileReport lint_bytes_with(FileFormat format, const std::string& bytes,
                                  std::optional<ChrStyle> chr_style, std::uint64_t max_errors,
                                  const std::string& suffix) {
  CheckOptions options;
  options.chr_style = chr_style;
  options.max_errors = max_errors;
  return lint_bytes(format, bytes, options, suffix);
}

// The identifying fields of one finding, for table-driven expectations.
struct Row {
  std::string code;
  std::uint64_t line = 0;
  std::optional<std::uint64_t> col;
  bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Row& row) {
  os << row.code << "@" << row.line << ":";
  if (row.col) {
    os << *row.col;
  } else {
    os << "-";
  }
  return os;
}

inline std::vector<Row> rows(const FileReport& report) {
  std::vector<Row> out;
  for (const auto& d : report.diagnostics)
    out.push_back({std::string(d.code()), d.line_number, d.col_number});
  return out;
}

// A table row for a linter: the input, its findings and how many lines were read.
struct LintCase {
  std::string_view name;
  std::string input;
  std::vector<Row> expected;
  std::uint64_t lines_scanned;
  std::uint64_t max_errors = 50;
};

inline void expect_lint_case(FileFormat format, const LintCase& c) {
  SCOPED_TRACE(c.name);
  const FileReport report = lint_bytes_with(format, c.input, std::nullopt, c.max_errors, ".txt");
  EXPECT_EQ(rows(report), c.expected);
  EXPECT_EQ(report.lines_scanned, c.lines_scanned);
  EXPECT_EQ(report.format, format);
}

// A table row for the naming-style aware linters: the input, its findings, the expected style.
struct StyleRowCase {
  std::string name;
  std::string input;
  std::vector<Row> expected;
  std::optional<ChrStyle> style = std::nullopt;
};

inline void expect_style_rows(FileFormat format, const std::string& suffix,
                              const std::vector<StyleRowCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows(lint_bytes_with(format, c.input, c.style, 50, suffix)), c.expected);
  }
}

}  // namespace seqvet::testing
