/*
 * Turns VCF header text into the tables that record checks look things up in, and returns a
 * message for the first fault found in a line. read_meta_line() splits a structured value into
 * pairs with parse_structured(), then stores an INFO, FORMAT, FILTER or contig entry by its ID. A
 * fault does not stop the entry from being stored as long as an ID was read, so records that use
 * it still find a declaration. read_samples() handles the column line separately and rebuilds the
 * sample list on each call.
 */
#include "linters/vcf_header.h"

#include <fmt/format.h>

#include <cstddef>
#include <utility>

#include "utils/parse_int.h"

namespace seqvet {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The key=value pairs of a structured meta-information value "<ID=x,Number=1,...>".
struct StructuredValue {
  // Views into the parsed line, so they are valid only as long as its text is. Quoted values are
  // held without their outer quotes but with their backslashes.
  std::vector<std::pair<std::string_view, std::string_view>> pairs;

  // When a key is repeated, the first pair wins.
  std::optional<std::string_view> get(std::string_view key) const {
    for (const auto& [k, v] : pairs) {
      if (k == key) return v;
    }
    return std::nullopt;
  }
};

// Parses "<key=value,key="quoted, \"value\"",...>"; returns why it cannot, or nothing.
std::optional<std::string> parse_structured(std::string_view text, StructuredValue& out) {
  if (text.empty() || text.front() != '<') return "the value does not begin with '<'";
  std::size_t i = 1;
  for (;;) {
    const std::size_t key_start = i;
    while (i < text.size() && text[i] != '=' && text[i] != ',' && text[i] != '>') ++i;
    if (i == text.size()) return "the line ends before '>'";
    // Also catches an empty key: in "<ID=x,>" the second key starts at '>' and has no characters.
    if (text[i] != '=' || i == key_start) {
      return fmt::format("'{}' is not key=value", text.substr(key_start, i - key_start));
    }
    const std::string_view key = text.substr(key_start, i - key_start);
    ++i;
    std::string_view value;
    if (i < text.size() && text[i] == '"') {
      const std::size_t value_start = ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      // A backslash skips two characters, so one at the very end of the text moves i past the
      // size; hence >= and not ==.
      if (i >= text.size()) return "a quoted value is not closed";
      value = text.substr(value_start, i - value_start);
      ++i;
    } else {
      const std::size_t value_start = i;
      while (i < text.size() && text[i] != ',' && text[i] != '>') ++i;
      value = text.substr(value_start, i - value_start);
    }
    // Stored before the delimiter is checked, so the pairs read ahead of a fault stay usable.
    // "<ID=q10" fails for its missing '>' but still yields the ID.
    out.pairs.emplace_back(key, value);
    if (i == text.size()) return "the line ends before '>'";
    if (text[i] == '>') {
      if (i + 1 != text.size()) return "text follows the closing '>'";
      return std::nullopt;
    }
    if (text[i] != ',') return "a value is followed by neither ',' nor '>'";
    ++i;
  }
}

std::optional<VcfType> parse_type(std::string_view text) {
  if (text == "Integer") return VcfType::Integer;
  if (text == "Float") return VcfType::Float;
  if (text == "Flag") return VcfType::Flag;
  if (text == "Character") return VcfType::Character;
  if (text == "String") return VcfType::String;
  return std::nullopt;
}

// On false the definition is untouched. The count is set only for a fixed number, and one above
// UINT32_MAX is refused because the cast would truncate it.
bool parse_number(std::string_view text, VcfFieldDefinition& definition) {
  if (text == "A") {
    definition.number = VcfNumber::PerAlt;
  } else if (text == "R") {
    definition.number = VcfNumber::PerAllele;
  } else if (text == "G") {
    definition.number = VcfNumber::PerGenotype;
  } else if (text == "." || text == "P" || text == "LA" || text == "LR" || text == "LG" ||
             text == "M") {
    definition.number = VcfNumber::Any;
  } else if (std::uint64_t count;
             !text.empty() && text.front() != '+' && read_u64(text, count) && count <= UINT32_MAX) {
    definition.number = VcfNumber::Fixed;
    definition.count = static_cast<std::uint32_t>(count);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string_view vcf_type_name(VcfType type) {
  switch (type) {
    case VcfType::Integer:
      return "Integer";
    case VcfType::Float:
      return "Float";
    case VcfType::Flag:
      return "Flag";
    case VcfType::Character:
      return "Character";
    case VcfType::String:
      return "String";
  }
  return "String";
}

bool is_valid_vcf_key(std::string_view key) {
  // The one key accepted although it begins with a digit.
  if (key == "1000G") return true;
  if (key.empty() || !(is_letter(key[0]) || key[0] == '_')) return false;
  for (char c : key) {
    if (!is_letter(c) && !is_digit(c) && c != '_' && c != '.') return false;
  }
  return true;
}

std::optional<std::string> VcfHeader::read_meta_line(std::string_view line) {
  last_contig_declared_ = false;
  const std::size_t equals = line.find('=');
  // The line is taken to begin with "##", so an '=' at offset 2 means an empty key. For
  // "##INFO=<...>" the '=' is at 6 and the kind is the four characters from offset 2.
  if (equals == std::string_view::npos || equals == 2) return "it is not ##key=value";
  const std::string_view kind = line.substr(2, equals - 2);
  const bool is_info = kind == "INFO";
  const bool is_format = kind == "FORMAT";
  if (!is_info && !is_format && kind != "FILTER" && kind != "contig") return std::nullopt;
  StructuredValue value;
  // Kept rather than returned at once. Later checks set a fault only while none is held, so the
  // earliest one is reported.
  std::optional<std::string> fault = parse_structured(line.substr(equals + 1), value);
  const auto id = value.get("ID");
  if (!id || id->empty()) {
    return fault ? fault : std::optional<std::string>("it has no ID");
  }
  if (kind == "FILTER") {
    filters_.emplace(*id);
    if (!fault && !value.get("Description")) fault = "it has no Description";
    return fault;
  }
  if (kind == "contig") {
    // Zero stands for a contig declared without a usable length, which contig_length() keeps apart
    // from an undeclared one.
    std::uint64_t length = 0;
    if (const auto length_text = value.get("length")) {
      if (!read_u64(*length_text, length) || length == 0) {
        if (!fault) fault = fmt::format("length '{}' is not a positive integer", *length_text);
        length = 0;
      }
    }
    // Describes this line even when the contig is a repeat, whereas contigs_ keeps the length from
    // its first declaration.
    last_contig_declared_ = true;
    last_contig_id_.assign(*id);
    last_contig_length_ = length;
    if (!contigs_.emplace(*id, length).second && !fault) {
      fault = fmt::format("contig '{}' is declared twice", *id);
    }
    return fault;
  }
  // INFO or FORMAT.
  VcfFieldDefinition definition;
  const auto number = value.get("Number");
  const auto type = value.get("Type");
  if (!is_valid_vcf_key(*id) && !fault) fault = fmt::format("'{}' is not a valid key", *id);
  if (type) {
    if (const auto parsed = parse_type(*type)) {
      definition.type = *parsed;
    } else if (!fault) {
      fault = fmt::format("Type '{}' is not Integer, Float, Flag, Character or String", *type);
    }
  } else if (!fault) {
    fault = "it has no Type";
  }
  if (number) {
    if (!parse_number(*number, definition) && !fault) {
      fault = fmt::format("Number '{}' is not an integer, A, R, G or '.'", *number);
    }
  } else if (!fault) {
    fault = "it has no Number";
  }
  if (!fault && !value.get("Description")) fault = "it has no Description";
  // The declared Number must be tested before it is overwritten with 0 below. A FORMAT Flag is
  // stored as String, so vcf_value_kind() classes its values as plain text.
  if (definition.type == VcfType::Flag) {
    if (is_format && !fault) fault = "FORMAT fields cannot be of Type Flag";
    if (number && (definition.number != VcfNumber::Fixed || definition.count != 0) && !fault) {
      fault = "a Flag has Number=0";
    }
    if (is_format) definition.type = VcfType::String;
    definition.number = VcfNumber::Fixed;
    definition.count = 0;
  }
  auto& definitions = is_info ? info_ : format_;
  // emplace() keeps the first definition when an ID is repeated.
  if (!definitions.emplace(*id, definition).second && !fault) {
    fault = fmt::format("{} '{}' is defined twice", kind, *id);
  }
  return fault;
}

// Gives nothing for an undeclared contig and 0 for one whose length is missing or invalid.
std::optional<std::uint64_t> VcfHeader::contig_length(std::string_view name) const {
  const auto it = contigs_.find(name);
  if (it == contigs_.end()) return std::nullopt;
  return it->second;
}

// Returns the first repeated sample name, as a view into column_header.
std::optional<std::string_view> VcfHeader::read_samples(std::string_view column_header) {
  samples_.clear();
  StringSet names;
  std::optional<std::string_view> repeated;
  std::size_t column = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = column_header.find('\t', start);
    // For the last column tab is npos, and substr() cuts the oversized count at the end of the
    // line.
    const std::string_view name = column_header.substr(start, tab - start);
    // Columns 0 to 8 are the fixed ones through FORMAT, so column 9 becomes samples_[0]. Repeated
    // names are stored too, which keeps the index in step with the column.
    if (column >= 9) {
      samples_.emplace_back(name);
      if (!names.emplace(name).second && !repeated) repeated = name;
    }
    if (tab == std::string_view::npos) break;
    start = tab + 1;
    ++column;
  }
  return repeated;
}

}  // namespace seqvet
