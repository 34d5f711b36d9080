#pragma once

#include <bitset>
#include <cstddef>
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
  if (code.size() < 5) return -1;
  const std::string_view tag = code.substr(0, code.size() - 3);
  const std::string_view digits = code.substr(code.size() - 3);
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  // Each tag's rows form one block numbered from 001 without gaps (checked below).
  for (std::size_t first = 0; first < RULE_CATALOGUE.size();) {
    const std::string_view first_code = RULE_CATALOGUE[first].code;
    const std::string_view first_tag = first_code.substr(0, first_code.size() - 3);
    std::size_t count = 1;
    while (first + count < RULE_CATALOGUE.size() &&
           RULE_CATALOGUE[first + count].code.size() == first_code.size() &&
           RULE_CATALOGUE[first + count].code.starts_with(first_tag)) {
      ++count;
    }
    if (first_tag == tag) {
      return number >= 1 && static_cast<std::size_t>(number) <= count
                 ? static_cast<int>(first) + number - 1
                 : -1;
    }
    first += count;
  }
  return -1;
}

static_assert(
    [] {
      for (std::size_t i = 0; i < RULE_CATALOGUE.size(); ++i) {
        if (rule_index(RULE_CATALOGUE[i].code) != static_cast<int>(i)) return false;
      }
      return true;
    }(),
    "rule_index must follow the catalogue");

// One bit per catalogue row.
using RuleBits = std::bitset<RULE_CATALOGUE.size()>;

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
    if (all_) return true;
    const int index = rule_index(code);
    return index < 0 || bits_.test(static_cast<std::size_t>(index));
  }

  // The same test for a catalogue row, by its position.
  bool allows(const RuleInfo* rule) const {
    return all_ || bits_.test(static_cast<std::size_t>(rule - RULE_CATALOGUE.data()));
  }

  bool operator==(const RuleSelection&) const = default;

  // The rules that both selections allow.
  RuleSelection operator&(const RuleSelection& other) const {
    RuleSelection both;
    both.bits_ = bits_ & other.bits_;
    both.all_ = both.bits_.all();
    return both;
  }

 private:
  RuleBits bits_ = RuleBits().set();
  bool all_ = true;  // every bit set: the common case answers without an index
};

// The rules matched by one item of a --select or --ignore list (a code or a prefix of codes), as
// catalogue bits; 0 when it matches none.
RuleBits rules_matching(std::string_view item);

// Why `item` names no rule, with the valid codes; empty when it names at least one.
std::string unknown_rule_message(std::string_view item);

}  // namespace seqvet
