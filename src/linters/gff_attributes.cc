/*
 * Takes apart the attributes column of a GFF3 or GTF feature and finds the first thing wrong with
 * it. The GFF3 reader walks the column once, asks Delimiters for the next ';' and '=', and returns
 * at the first fault or repeated tag, so fields read before it stay filled. The two GTF functions
 * each walk the column on their own: one looks for a malformed attribute, the other for the value
 * of a key. Apart from the static fault reasons, the texts returned are views into the caller's
 * column, which must outlive them.
 */
#include "linters/gff_attributes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "utils/byte_classes.h"
#include "utils/byte_scan.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

// One target: "target_id start end [strand]", 1 <= start <= end, strand + or -.
bool is_valid_target(std::string_view target) {
  // One entry more than a target may have, so that a fifth is counted and turned down below; a
  // sixth returns before it could be written past the end.
  std::array<std::string_view, 5> entries;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < target.size()) {
    while (i < target.size() && target[i] == ' ') ++i;
    if (i == target.size()) break;
    const std::size_t start = i;
    while (i < target.size() && target[i] != ' ') ++i;
    if (count == entries.size()) return false;
    entries[count++] = target.substr(start, i - start);
  }
  if (count != 3 && count != 4) return false;
  std::int64_t first = 0;
  std::int64_t last = 0;
  // In 't 5 1' first is 5 and last is 1, so last < first refuses it; a start equal to the end
  // passes.
  if (!read_i64(entries[1], first) || !read_i64(entries[2], last) || first < 1 || last < first) {
    return false;
  }
  return count == 3 || entries[3] == "+" || entries[3] == "-";
}

// Targets separated by commas.
bool is_valid_target_list(std::string_view value) {
  for (;;) {
    const std::size_t comma = value.find(',');
    if (!is_valid_target(value.substr(0, comma))) return false;
    if (comma == std::string_view::npos) return true;
    value.remove_prefix(comma + 1);
  }
}

// Tags that begin with an upper-case letter are reserved to these.
bool is_reserved_tag(std::string_view tag) {
  for (std::string_view name : {"ID", "Name", "Alias", "Parent", "Target", "Gap", "Derives_from",
                                "Note", "Dbxref", "Ontology_term", "Is_circular"}) {
    if (tag == name) return true;
  }
  return false;
}

// Where the ';' and '=' of an attributes column stand: told by bit masks for a column of up to
// 64 bytes, found by search in a longer one.
class Delimiters {
 public:
  static constexpr unsigned kClasses = byte_class::kSemicolon | byte_class::kEquals;

  Delimiters(std::string_view column, std::size_t readable_before) : column_(column) {
    if (column.size() <= ShortByteClasses::kMaxSize) {
      classes_.build<kClasses>(column, readable_before);
      short_ = true;
    }
  }

  // The first ';' at or after `from`, or npos.
  std::size_t semicolon(std::size_t from) const {
    if (!short_) return column_.find(';', from);
    // next() answers with the column's size when no ';' is left; this becomes npos so that both
    // ways of searching look alike to the caller.
    const std::size_t at = classes_.next<byte_class::kSemicolon>(from, column_.size());
    return at == column_.size() ? std::string_view::npos : at;
  }

  // The first '=' in [from, to), or npos; `another` tells whether a second one follows.
  std::size_t equals(std::size_t from, std::size_t to, bool& another) const {
    another = false;
    if (!short_) {
      const std::string_view piece = column_.substr(from, to - from);
      const std::size_t at = piece.find('=');
      if (at == std::string_view::npos) return at;
      another = piece.find('=', at + 1) != std::string_view::npos;
      return from + at;
    }
    if (from >= to) return std::string_view::npos;
    // Bit 0 stands for the byte at `from`, so the place found is moved on by `from`, as in the
    // search above.
    const std::uint64_t m = classes_.bits<byte_class::kEquals>(from, to - from);
    if (m == 0) return std::string_view::npos;
    // m & (m - 1) clears the lowest set bit, so anything left is a second '='. In 'Name=a=b' bits
    // 4 and 6 are set: 80 & 79 is 64, so `another` is true and the first '=' is 4 bytes in.
    another = (m & (m - 1)) != 0;
    return from + static_cast<std::size_t>(std::countr_zero(m));
  }

 private:
  std::string_view column_;
  ShortByteClasses classes_;
  bool short_ = false;
};

}  // namespace

Gff3Attributes read_gff3_attributes(std::string_view column, std::size_t readable_before) {
  Gff3Attributes attributes;
  if (column == ".") return attributes;
  // The tags seen so far, as places in the column: left uninitialised, so that a short column
  // costs no clearing of the whole array.
  struct TagPlace {
    std::size_t start;
    std::size_t size;
  };
  TagPlace tags[32];
  std::size_t tag_count = 0;
  const Delimiters delimiters(column, readable_before);
  std::size_t from = 0;
  for (;;) {
    const std::size_t semicolon = delimiters.semicolon(from);
    const std::size_t piece_end = semicolon == std::string_view::npos ? column.size() : semicolon;
    // Spaces before the tag are dropped, but those at the end of a piece stay part of the value.
    std::size_t start = from;
    while (start < piece_end && column[start] == ' ') ++start;
    const std::string_view piece = column.substr(start, piece_end - start);
    if (piece == ".") {
      // '.' stands for "no attributes", alone: not beside others.
      attributes.fault_text = piece;
      attributes.fault_reason = "'.' stands for no attributes and cannot be one of several";
      return attributes;
    }
    // An empty piece is no fault, which lets a column end in ';'.
    if (!piece.empty()) {
      bool another = false;
      const std::size_t equals = delimiters.equals(start, piece_end, another);
      if (equals == std::string_view::npos || another) {
        attributes.fault_text = piece;
        attributes.fault_reason = "it does not hold exactly one '='";
        return attributes;
      }
      const std::string_view tag = column.substr(start, equals - start);
      const std::string_view value = column.substr(equals + 1, piece_end - equals - 1);
      if (tag.empty()) {
        attributes.fault_text = piece;
        attributes.fault_reason = "it has no tag";
        return attributes;
      }
      if (value.empty()) {
        attributes.fault_text = piece;
        attributes.fault_reason = "it has no value";
        return attributes;
      }
      // Checked before the value is stored: in 'ID=a;ID=b' the second ID returns here and `id`
      // stays 'a'.
      for (std::size_t i = 0; i < tag_count; ++i) {
        if (column.substr(tags[i].start, tags[i].size) == tag) {
          attributes.repeated_tag = tag;
          return attributes;
        }
      }
      if (tag_count < std::size(tags)) tags[tag_count++] = {start, tag.size()};
      // A Target that passes its check takes none of the branches below either, since it is among
      // the reserved tags; it is accepted but not stored.
      if (tag == "ID") {
        attributes.id = value;
      } else if (tag == "Parent") {
        attributes.parents = value;
      } else if (tag == "Derives_from") {
        attributes.derives_from = value;
      } else if (tag == "Target" && !is_valid_target_list(value)) {
        attributes.fault_text = piece;
        attributes.fault_reason =
            "a Target is a target ID, a start and an end (1 <= start <= end), and a strand + or -";
        return attributes;
      } else if (tag == "Is_circular") {
        if (value != "true") {
          attributes.fault_text = piece;
          attributes.fault_reason = "Is_circular takes the value true";
          return attributes;
        }
        attributes.circular = true;
      } else if (tag[0] >= 'A' && tag[0] <= 'Z' && !is_reserved_tag(tag)) {
        attributes.fault_text = piece;
        attributes.fault_reason =
            "tags that begin with an upper-case letter are reserved; use a lower-case one";
        return attributes;
      }
    }
    if (semicolon == std::string_view::npos) return attributes;
    from = semicolon + 1;
  }
}

// Splits at each ';', trims the piece and returns it if it is malformed, as a view into `column`;
// empty pieces are passed over. 'gene_name' has no blank and is returned, while 'exon_number 1'
// and 'gene_id ""' pass, so an empty quoted value is not a fault here.
std::string_view gtf_attribute_fault(std::string_view column) {
  std::string_view rest = column;
  for (;;) {
    const std::size_t semicolon = rest.find(';');
    std::string_view piece = rest.substr(0, semicolon);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
      piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    if (!piece.empty()) {
      const std::size_t space = piece.find_first_of(" \t");
      if (space == std::string_view::npos) return piece;
      std::string_view value = piece.substr(space + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      // A lone '"' both starts and ends with a quote, so the size check is what refuses it. A
      // value without an opening quote may not hold one further on.
      const bool quoted = value.starts_with('"');
      if (value.empty() || (quoted && (value.size() < 2 || !value.ends_with('"'))) ||
          (!quoted && value.find('"') != std::string_view::npos)) {
        return piece;
      }
    }
    if (semicolon == std::string_view::npos) return {};
    rest.remove_prefix(semicolon + 1);
  }
}

std::optional<std::string_view> gtf_attribute_value(std::string_view column, std::string_view key) {
  std::string_view rest = column;
  for (;;) {
    const std::size_t semicolon = rest.find(';');
    std::string_view piece = rest.substr(0, semicolon);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    // The byte after the key must be a blank, so that 'gene_id' does not match 'gene_id_x'; the
    // size check comes first to keep that index in range.
    if (piece.starts_with(key) && piece.size() > key.size() &&
        (piece[key.size()] == ' ' || piece[key.size()] == '\t')) {
      std::string_view value = piece.substr(key.size() + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      // Quotes come off only as a pair. For 'gene_id ""' the result is an empty view, which
      // differs from nullopt: the key is there, but its value is empty.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
    if (semicolon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(semicolon + 1);
  }
}

}  // namespace seqvet
