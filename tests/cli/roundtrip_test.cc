// `seqvet fix` over real files (the shared corpus, the test fixtures and examples/): a second fix
// changes nothing, `check` no longer reports what fix repairs, no record is lost or invented,
// and a gzip input gives gzip output with the same text as the plain input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxFileSize = 256 * 1024;
constexpr std::size_t kFilesPerFamily = 12;

enum class Family { Vcf, Bed, Gff, Fastq, Fasta };

struct Variant {
  std::vector<std::string> fix_args;
  std::vector<std::string> check_args;
  std::vector<std::string> repaired;  // codes that must not remain after the fix
};

std::vector<Variant> variants(Family family) {
  switch (family) {
    case Family::Vcf:
      return {{{}, {}, {"GLB001", "VCF001", "VCF009", "VCF027"}},
              {{"--sort", "--chr-style", "ucsc"},
               {"--chr-style", "ucsc"},
               {"GLB001", "VCF001", "VCF009", "VCF027", "VCF004", "VCF005"}}};
    case Family::Bed:
      return {{{}, {}, {"GLB001", "BED001"}},
              {{"--sort", "--chr-style", "ensembl"},
               {"--chr-style", "ensembl"},
               {"GLB001", "BED001", "BED006", "BED008"}}};
    case Family::Gff:
      return {{{}, {}, {"GLB001", "GFF002"}},
              {{"--chr-style", "ucsc"}, {"--chr-style", "ucsc"}, {"GLB001", "GFF002", "GFF008"}}};
    case Family::Fastq:
      return {{{}, {}, {"GLB001", "FQ006"}}};
    case Family::Fasta:
      return {{{}, {}, {"GLB001"}}, {{"--clean-fasta"}, {}, {"GLB001", "FA005"}}};
  }
  return {};
}

std::optional<Family> family_of(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const char* gz : {".gz", ".bgz"}) {
    if (name.ends_with(gz)) name.resize(name.size() - std::string(gz).size());
  }
  const std::pair<const char*, Family> table[] = {
      {".vcf", Family::Vcf},     {".bed", Family::Bed},  {".gff", Family::Gff},
      {".gff3", Family::Gff},    {".gtf", Family::Gff},  {".fq", Family::Fastq},
      {".fastq", Family::Fastq}, {".fa", Family::Fasta}, {".fasta", Family::Fasta},
      {".fna", Family::Fasta},   {".faa", Family::Fasta}};
  for (const auto& [ext, family] : table) {
    if (name.ends_with(ext)) return family;
  }
  return std::nullopt;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool is_gzip(const std::string& bytes) {
  return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

// The text of a file, through `gzip -dc` when it is compressed; nullopt when that fails.
std::optional<std::string> text_of(const fs::path& path) {
  const std::string bytes = slurp(path);
  if (!is_gzip(bytes)) return bytes;
  FILE* pipe = popen(("gzip -dc '" + path.string() + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string text;
  char chunk[65536];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool is_blank(const std::string& line) {
  return line.find_first_not_of(" \t\r\v\f") == std::string::npos;
}

// Header lines and data records of a tab-separated file, or records of FASTQ / FASTA.
struct Counts {
  std::size_t headers = 0;
  std::size_t records = 0;
  bool operator==(const Counts&) const = default;
};

Counts count_records(Family family, const std::string& text) {
  Counts counts;
  const auto lines = lines_of(text);
  for (const auto& line : lines) {
    switch (family) {
      case Family::Fastq:
        break;
      case Family::Fasta:
        counts.headers += line.starts_with(">");
        ++counts.records;  // every line is kept
        break;
      default:
        if (line.starts_with("#") || (family == Family::Bed && (line.starts_with("browser ") ||
                                                                line.starts_with("track ")))) {
          ++counts.headers;
        } else if (!is_blank(line)) {
          ++counts.records;
        }
    }
  }
  if (family == Family::Fastq) counts.records = lines.size() / 4;
  return counts;
}

std::vector<std::string> codes_found(const fs::path& file,
                                     const std::vector<std::string>& check_args) {
  std::vector<std::string> args = {"check", "--output-format", "compact", "--max-errors",
                                   "1000000"};
  args.insert(args.end(), check_args.begin(), check_args.end());
  args.push_back(file.string());
  const auto result = run_seqvet(args);
  std::vector<std::string> codes;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    // "path:line:col: [ECODE] message"
    const auto open = line.find(": [");
    const auto close = line.find(']', open);
    if (open != std::string::npos && close != std::string::npos) {
      codes.push_back(line.substr(open + 4, close - open - 4));
    }
  }
  return codes;
}

struct Candidate {
  fs::path path;
  Family family;
};

// Every regular file of the shared corpus, the test fixtures and examples/.
const fs::path& shared_corpus() {
  static const fs::path corpus = fs::path(SEQVET_SOURCE_DIR) / ".." / "shared" / "corpus";
  return corpus;
}

std::vector<fs::path> files_at_hand() {
  std::vector<fs::path> files;
  const fs::path roots[] = {shared_corpus(), fs::path(SEQVET_TEST_DATA),
                            fs::path(SEQVET_SOURCE_DIR) / "examples"};
  for (const auto& root : roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
      if (entry.is_regular_file(ec)) files.push_back(entry.path());
    }
  }
  return files;
}

// At most kFilesPerFamily files of each family, spread over the sorted list.
std::vector<Candidate> candidates() {
  std::map<Family, std::vector<fs::path>> found;
  for (const fs::path& path : files_at_hand()) {
    std::error_code ec;
    if (fs::file_size(path, ec) > kMaxFileSize) continue;
    if (const auto family = family_of(path.filename().string())) found[*family].push_back(path);
  }
  std::vector<Candidate> chosen;
  for (auto& [family, paths] : found) {
    std::sort(paths.begin(), paths.end());
    const std::size_t step = std::max<std::size_t>(1, paths.size() / kFilesPerFamily);
    for (std::size_t i = 0; i < paths.size(); i += step) chosen.push_back({paths[i], family});
  }
  return chosen;
}

TEST(RoundTripTest, FixIsStableRepairsAndKeepsRecords) {
  const auto files = candidates();
  ASSERT_FALSE(files.empty());
  std::size_t fixed_files = 0;
  for (std::size_t index = 0; index < files.size(); ++index) {
    const auto& [path, family] = files[index];
    SCOPED_TRACE(path.string());
    const auto input_text = text_of(path);
    if (!input_text) continue;  // corrupt compressed data: fix is expected to fail on it
    // A line ending in several CRs loses one per fix, by design, and a last line ending in a CR
    // gains an LF that the next fix converts; such files are not stable.
    if (input_text->find("\r\r") != std::string::npos || input_text->ends_with('\r')) continue;

    TempDir dir;
    const std::string name = path.filename().string();
    fs::copy_file(path, dir.path() / ("in_" + name));
    for (const auto& variant : variants(family)) {
      SCOPED_TRACE(::testing::PrintToString(variant.fix_args));
      auto fix = [&](const std::string& from, const std::string& to) {
        std::vector<std::string> args = {"fix", from, "-o", to};
        args.insert(args.end(), variant.fix_args.begin(), variant.fix_args.end());
        return run_seqvet(args, dir.path());
      };
      const auto first = fix("in_" + name, "once_" + name);
      if (first.status != 0) {
        // Only input that cannot be read may make fix fail.
        EXPECT_NE(first.err.find("Failed to fix"), std::string::npos) << first.err;
        continue;
      }
      ++fixed_files;
      const auto second = fix("once_" + name, "twice_" + name);
      ASSERT_EQ(second.status, 0) << second.err;
      const std::string once = dir.read("once_" + name);
      EXPECT_EQ(once, dir.read("twice_" + name)) << "a second fix changed the output";
      EXPECT_EQ(is_gzip(once), is_gzip(slurp(path)));

      for (const auto& code : codes_found(dir.path() / ("once_" + name), variant.check_args)) {
        EXPECT_EQ(std::find(variant.repaired.begin(), variant.repaired.end(), code),
                  variant.repaired.end())
            << code << " remains after the fix";
      }
      const auto output_text = text_of(dir.path() / ("once_" + name));
      ASSERT_TRUE(output_text.has_value());
      EXPECT_EQ(count_records(family, *output_text), count_records(family, *input_text));

      // Every third plain input is also fixed compressed: same text, compressed output.
      if (!is_gzip(slurp(path)) && index % 3 == 0) {
        const auto gz = dir.path() / ("in_" + name + ".gz");
        ASSERT_EQ(std::system(("gzip -c '" + (dir.path() / ("in_" + name)).string() + "' > '" +
                               gz.string() + "'")
                                  .c_str()),
                  0);
        ASSERT_EQ(fix("in_" + name + ".gz", "gz_out_" + name).status, 0);
        EXPECT_TRUE(is_gzip(dir.read("gz_out_" + name)));
        EXPECT_EQ(text_of(dir.path() / ("gz_out_" + name)), once);
      }
    }
  }
  EXPECT_GT(fixed_files, files.size() / 2);
}

// The rules that `seqvet rules` marks auto-fixable are exactly the codes the round trips above
// require a fix to repair.
TEST(RoundTripTest, FixableRulesAreExactlyTheRepairedOnes) {
  std::set<std::string> repaired;
  for (Family family : {Family::Vcf, Family::Bed, Family::Gff, Family::Fastq, Family::Fasta}) {
    for (const Variant& variant : variants(family)) {
      repaired.insert(variant.repaired.begin(), variant.repaired.end());
    }
  }
  const auto rules = run_seqvet({"rules"});
  ASSERT_EQ(rules.status, 0) << rules.err;
  std::set<std::string> fixable;
  std::istringstream lines(rules.out);
  for (std::string line; std::getline(lines, line);) {
    // "VCF001  VCF       Inconsistent delimiter (spaces detected instead of tabs) [auto-fixable]"
    if (line.ends_with(" [auto-fixable]")) fixable.insert(line.substr(0, line.find(' ')));
  }
  EXPECT_EQ(fixable, repaired);
}

// FASTQ records as the linter reads them: lines without their CR and LF ends, an empty line where a
// record would start skipped, four lines to a record (an incomplete tail is left out).
std::vector<std::vector<std::string>> fastq_records(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  for (std::string line : lines_of(text)) {
    while (line.ends_with('\r')) line.pop_back();
    if (record.empty() && line.empty()) continue;
    record.push_back(std::move(line));
    if (record.size() == 4) records.push_back(std::exchange(record, {}));
  }
  return records;
}

// Over every FASTQ file at hand: when check finds nothing wrong with the records, fix keeps every
// one of them and its output checks clean.
TEST(RoundTripTest, FastqFixKeepsEveryRecordOfFilesWithoutFastqFindings) {
  std::size_t clean_files = 0;
  for (const fs::path& path : files_at_hand()) {
    if (family_of(path.filename().string()) != Family::Fastq) continue;
    SCOPED_TRACE(path.string());
    const auto findings = codes_found(path, {});
    if (std::any_of(findings.begin(), findings.end(), [](const std::string& code) {
          return code.starts_with("FQ") || code == "GLB002";
        })) {
      continue;
    }
    const auto input_text = text_of(path);
    ASSERT_TRUE(input_text.has_value());
    ++clean_files;
    TempDir dir;
    const std::string out = "out_" + path.filename().string();
    const auto fixed = run_seqvet({"fix", path.string(), "-o", out}, dir.path());
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    const auto output_text = text_of(dir.path() / out);
    ASSERT_TRUE(output_text.has_value());
    const auto records = fastq_records(*output_text);
    EXPECT_EQ(records, fastq_records(*input_text));
    EXPECT_EQ(lines_of(*output_text).size(), 4 * records.size()) << "blank lines remain";
    for (const auto& code : codes_found(dir.path() / out, {})) {
      EXPECT_TRUE(code != "GLB001" && !code.starts_with("FQ")) << code << " after the fix";
    }
  }
  // The corpus beside the checkout holds many; a clone elsewhere has the fixtures and examples.
  std::error_code ec;
  EXPECT_GT(clean_files, fs::is_directory(shared_corpus(), ec) ? 10u : 0u);
}

}  // namespace
}  // namespace seqvet::test
