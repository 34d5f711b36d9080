#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/rule_catalogue.h"

namespace seqvet {

// The position of `code` in the rule catalogue, or -1 when it is not a code of the catalogue.
// Cheap enough to run on every finding: the format tag picks a block of rows, the three digits
// the row within it.
constexpr int rule_index(std::string_view code) {
  struct Block {
    std::string_view tag;
    int first;  // row of tag001
    int count;
  };
  constexpr Block kBlocks[] = {{"VCF", 0, 9},  {"FQ", 9, 6},    {"FA", 15, 6}, {"BED", 21, 8},
                               {"GFF", 29, 8}, {"SAM", 37, 10}, {"GLB", 47, 4}};
  if (code.size() < 5) return -1;
  const std::string_view tag = code.substr(0, code.size() - 3);
  const std::string_view digits = code.substr(code.size() - 3);
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  for (const Block& block : kBlocks) {
    if (block.tag == tag)
      return number >= 1 && number <= block.count ? block.first + number - 1 : -1;
  }
  return -1;
}

static_assert(RULE_CATALOGUE.size() <= 64, "a rule selection holds one bit per rule");
static_assert(
    [] {
      for (std::size_t i = 0; i < RULE_CATALOGUE.size(); ++i) {
        if (rule_index(RULE_CATALOGUE[i].code) != static_cast<int>(i)) return false;
      }
      return true;
    }(),
    "rule_index must follow the catalogue");

// The rules whose findings a check run reports (and counts): one bit per catalogue row. A finding
// of a rule left out is dropped where it is made, before it counts towards anything.
class RuleSelection {
 public:
  // Every rule.
  RuleSelection() = default;

  // `select` (empty: every rule) without `ignore`. Each item is a rule code or a prefix of codes
  // ("BED", "GLB00"); an item that matches no code is refused with a message naming the valid
  // codes.
  [[nodiscard]] static std::expected<RuleSelection, std::string> from_lists(
      const std::vector<std::string>& select, const std::vector<std::string>& ignore);

  bool allows(std::string_view code) const {
    if (bits_ == kAll) return true;
    const int index = rule_index(code);
    return index < 0 || ((bits_ >> index) & 1) != 0;
  }

  // The same test for a catalogue row, by its position.
  bool allows(const RuleInfo* rule) const {
    return bits_ == kAll || ((bits_ >> (rule - RULE_CATALOGUE.data())) & 1) != 0;
  }

  bool operator==(const RuleSelection&) const = default;

 private:
  static constexpr std::uint64_t kAll = (std::uint64_t{1} << RULE_CATALOGUE.size()) - 1;
  std::uint64_t bits_ = kAll;
};

// The rules matched by one item of a --select or --ignore list (a code or a prefix of codes), as
// catalogue bits; 0 when it matches none.
std::uint64_t rules_matching(std::string_view item);

// Why `item` names no rule, with the valid codes; empty when it names at least one.
std::string unknown_rule_message(std::string_view item);

}  // namespace seqvet
