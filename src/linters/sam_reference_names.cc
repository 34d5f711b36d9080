/*
 * Appends names and lengths in parallel, so that one position indexes both, and maps each name to
 * its position.
 */
#include "linters/sam_reference_names.h"

namespace seqvet {

bool SamReferenceNames::declare(std::string_view name, std::optional<std::uint64_t> length) {
  // A repeated name keeps its first position and first length.
  if (positions_.find(name) != positions_.end()) return false;
  names_.emplace_back(name);
  lengths_.push_back(length);
  positions_.emplace(names_.back(), names_.size() - 1);
  return true;
}

std::optional<std::size_t> SamReferenceNames::look_up(std::string_view name) {
  const auto it = positions_.find(name);
  if (it == positions_.end()) return std::nullopt;
  // Lets position_of answer a repeat of this name without the map.
  last_found_ = it->second;
  return it->second;
}

}  // namespace seqvet
