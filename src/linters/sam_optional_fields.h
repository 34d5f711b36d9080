#pragma once

#include <optional>
#include <string_view>

namespace seqvet {

// The first fault among the optional fields of a SAM record.
struct OptionalFieldFault {
  std::string_view field;   // the whole TAG:TYPE:VALUE field as written
  std::string_view reason;  // static text: what is wrong with it
  bool duplicate_tag = false;
};

// Checks the TAB-separated optional fields that follow QUAL (`fields` starts after the TAB that
// ends QUAL): each must be TAG:TYPE:VALUE with a tag of a letter and a letter or digit, a type
// of A, c, C, i, I, f, Z, H or B, and a value of that type (integers within the range of their
// type, i within [-2^31, 2^32), floats within single precision, H an even number of upper case
// hex digits, B a number subtype and numbers of it), and no tag may occur twice. The 16-bit
// types s and S occur only inside B arrays: samtools refuses them as field types.
std::optional<OptionalFieldFault> check_optional_fields(std::string_view fields);

}  // namespace seqvet
