#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace seqvet {

// What the attributes column of a GFF3 feature holds, read in one pass.
struct Gff3Attributes {
  std::string_view id;            // the ID value, or empty
  std::string_view parents;       // the Parent value (comma-separated IDs), or empty
  std::string_view derives_from;  // the Derives_from value, or empty
  bool circular = false;          // Is_circular=true
  // The first fault: the offending tag=value text and why it is wrong (a static text), or
  // empty. A repeated tag is named in `repeated_tag` instead.
  std::string_view fault_text;
  std::string_view fault_reason;
  std::string_view repeated_tag;
};

// Reads "tag=value;tag=value;..." ('.' alone: no attributes). Each non-empty piece between
// semicolons must hold exactly one '=' with a tag before it and a value after it; a tag may not
// repeat; Target has 3 or 4 space-separated entries. `readable_before` bytes before the column
// may be read (it lets a vector load start before a short column).
Gff3Attributes read_gff3_attributes(std::string_view column, std::size_t readable_before = 0);

// The first GTF attribute of `column` that is not a key and a value ("text" in quotes, or a
// word), or empty when there is none.
std::string_view gtf_attribute_fault(std::string_view column);

// The value of the key `key` in a GTF attributes column (key "value"; key "value"; ...), without
// its quotes; nothing when the column does not have the key.
std::optional<std::string_view> gtf_attribute_value(std::string_view column, std::string_view key);

}  // namespace seqvet
