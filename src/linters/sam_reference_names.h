#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace seqvet {

// The reference names declared by @SQ SN: fields, in order of first declaration, with a lookup
// from name to its 0-based position. Lookups take a view and build no temporary string.
class SamReferenceNames {
 public:
  // Appends `name` with the next position unless it is already declared.
  void declare(std::string_view name);

  // Position of `name` (exact byte comparison), or nothing when it was never declared. Records
  // of one reference follow each other, so the last name found is tried before the table.
  std::optional<std::size_t> position_of(std::string_view name) {
    if (last_found_ < names_.size() && names_[last_found_] == name) return last_found_;
    return look_up(name);
  }

  bool empty() const { return names_.empty(); }
  std::size_t size() const { return names_.size(); }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
      return std::hash<std::string_view>{}(name);
    }
  };

  std::optional<std::size_t> look_up(std::string_view name);

  std::vector<std::string> names_;
  std::size_t last_found_ = SIZE_MAX;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> positions_;
};

}  // namespace seqvet
