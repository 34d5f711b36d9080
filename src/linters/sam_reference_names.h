#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/string_hash.h"

namespace seqvet {

// The reference names declared by @SQ SN: fields, in order of first declaration, with a lookup
// from name to its 0-based position and the length its LN: field gave. Lookups take a view and
// build no temporary string.
class SamReferenceNames {
 public:
  // Appends `name` with the next position unless it is already declared; returns whether it
  // was new.
  bool declare(std::string_view name, std::optional<std::uint64_t> length = std::nullopt);

  // Position of `name` (exact byte comparison), or nothing when it was never declared. Records
  // of one reference follow each other, so the last name found is tried before the table.
  std::optional<std::size_t> position_of(std::string_view name) {
    if (last_found_ < names_.size() && names_[last_found_] == name) return last_found_;
    return look_up(name);
  }

  // The LN of the reference at `position`, when its @SQ line gave a valid one.
  std::optional<std::uint64_t> length_at(std::size_t position) const { return lengths_[position]; }

  bool empty() const { return names_.empty(); }

 private:
  std::optional<std::size_t> look_up(std::string_view name);

  std::vector<std::string> names_;
  std::vector<std::optional<std::uint64_t>> lengths_;
  std::size_t last_found_ = SIZE_MAX;
  StringMap<std::size_t> positions_;
};

}  // namespace seqvet
