/*
 * Tests the naming-style check from its parts up to whole files. The first two tests cover the
 * prefix and special-contig predicates on single names. The later ones pass contig names in record
 * order through one NamingStyleState, because a finding depends on the styles seen before it and
 * on the latch that silences the check afterwards.
 */
#include "utils/chr/naming_style.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace seqvet {
namespace {

struct NameCase {
  std::string_view name;
  bool expected;
};

// The prefix must be at the very start, so a leading space defeats it, and a non-ASCII letter such
// as the c with cedilla (C3 A7) does not count as "c".
TEST(NamingStyleTest, ChrPrefixIgnoresAsciiCaseOnly) {
  constexpr NameCase kCases[] = {
      {"chr", true},
      {"Chr1", true},
      {"CHRX", true},
      {"cHr2", true},
      {"chrUn_gl000220", true},
      {"", false},
      {"c", false},
      {"ch", false},
      {"1", false},
      {"X", false},
      {"MT", false},
      {"HLA-A*01:01", false},
      {" chr1", false},
      {"\xC3\xA7hr1", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(has_chr_prefix(c.name), c.expected);
  }
}

// Families such as "gl" match as prefixes, so "gl" alone is enough, but EBV and phiX must be the
// whole name: "phiX174" and "EBV1" are not special. A leading "chr" hides a special name from both
// tests.
TEST(NamingStyleTest, SpecialContigs) {
  constexpr NameCase kCases[] = {
      {"GL000192.1", true},
      {"KI270706.1", true},
      {"JH584295.1", true},
      {"HSCHR6_MHC_COX", true},
      {"HLA-A*01:01", true},
      {"ERCC-00002", true},
      {"Un_gl000220", true},
      {"EBV", true},
      {"ebv", true},
      {"phiX", true},
      {"PHIX", true},
      {"gl", true},
      {"chrUn_gl000220", false},
      {"chrEBV", false},
      {"phiX174", false},
      {"EBV1", false},
      {"Un", false},
      {"1", false},
      {"chrGL000192.1", false},
      {"", false},
      {"G", false},
      // KELVIN SIGN lower-cases to "k", so it starts a "ki" name like the ASCII letter does.
      {"\xE2\x84\xAAI270706.1", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_special_contig(c.name), c.expected);
  }
}

// Feeds a file's contigs through one state; returns the record index (0-based) and outcome of
// every finding.
struct Fired {
  std::size_t index;
  NamingStyleOutcome outcome;
  bool operator==(const Fired&) const = default;
};

// The state starts fresh on each call, so one call stands for one file.
std::vector<Fired> run(std::vector<std::string_view> names, std::optional<ChrStyle> expected) {
  NamingStyleState state;
  std::vector<Fired> fired;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto finding = check_naming_style(state, names[i], expected);
    if (finding) {
      fired.push_back({i, finding.outcome});
      if (finding.outcome == NamingStyleOutcome::Expected) {
        // Expected is reported only when a style was given, so the optional holds a value here.
        EXPECT_EQ(finding.expected, *expected);
      }
    }
  }
  return fired;
}

TEST(NamingStyleTest, CheckLatchesAfterFirstFinding) {
  using O = NamingStyleOutcome;
  struct Case {
    std::string_view name;
    std::vector<std::string_view> contigs;
    std::optional<ChrStyle> expected;
    std::vector<Fired> fired;
  };
  // When a name fails both tests, Mixed is reported, as that test runs first. With "1", "chr2" and
  // Ensembl expected, record 0 conforms and marks Ensembl as seen, then record 1 is Mixed. With
  // "1", "chr1" and Ucsc expected, record 0 already fires and the latch keeps record 1 silent.
  const Case kCases[] = {
      {"consistent ensembl with special", {"1", "2", "GL000192.1", "3"}, std::nullopt, {}},
      {"consistent ucsc with special", {"chr1", "GL000192.1", "chr2"}, std::nullopt, {}},
      {"special first then both styles", {"EBV", "1", "chr1"}, std::nullopt, {{2, O::Mixed}}},
      {"mixed fires once", {"chr1", "2", "chr3", "4"}, std::nullopt, {{1, O::Mixed}}},
      {"expected ucsc special not exempt",
       {"chr1", "GL000192.1", "chr2"},
       ChrStyle::Ucsc,
       {{1, O::Expected}}},
      {"mixed wins over expected", {"1", "chr2", "chr3"}, ChrStyle::Ensembl, {{1, O::Mixed}}},
      {"expected first blocks mixed", {"1", "chr1"}, ChrStyle::Ucsc, {{0, O::Expected}}},
      {"expected ensembl", {"chr1", "chr2"}, ChrStyle::Ensembl, {{0, O::Expected}}},
      {"conforming expected", {"chr1", "chrX", "CHRM"}, ChrStyle::Ucsc, {}},
      {"only specials never mix", {"GL000192.1", "KI270706.1", "phiX"}, std::nullopt, {}},
      // Issue 12: an empty name is checked like any other, even before a name was checked.
      {"empty names then ucsc", {"", "", "chr1"}, std::nullopt, {{2, O::Mixed}}},
      {"empty first name expected ucsc", {""}, ChrStyle::Ucsc, {{0, O::Expected}}},
      {"empty names expected ensembl", {"", ""}, ChrStyle::Ensembl, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.contigs, c.expected), c.fired);
  }
}

TEST(NamingStyleTest, MixedFindingSetsBothSeenFlags) {
  NamingStyleState state;
  EXPECT_FALSE(check_naming_style(state, "GL000192.1", std::nullopt));
  // A special contig leaves both flags unset, so it cannot make a later name look mixed.
  EXPECT_FALSE(state.seen_ucsc || state.seen_ensembl);
  EXPECT_FALSE(check_naming_style(state, "chr1", std::nullopt));
  EXPECT_EQ(check_naming_style(state, "1", std::nullopt).outcome, NamingStyleOutcome::Mixed);
  // The flag for the new name's style is set even when that name causes the finding.
  EXPECT_TRUE(state.seen_ucsc && state.seen_ensembl && state.style_warned);
}

}  // namespace
}  // namespace seqvet
