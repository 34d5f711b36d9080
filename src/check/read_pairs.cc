/*
 * Decides which input files are checked together as read pairs. Pairs named in the options are
 * resolved to indexes first and claim their files; the files left over are then grouped by the key
 * that pair_mark derives from their names. A key with both mates present makes a pair. Both kinds
 * end up in one list of indexes, first mate first.
 */
#include "check/read_pairs.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "check/path_order.h"
#include "format/detect_format.h"
#include "utils/ascii_case.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

// Extensions of a FASTQ file name, compressed or not, taken off from the end in any order.
constexpr std::string_view kExtensions[] = {".gz", ".bgz", ".fastq", ".fq"};

bool ends_with_ignoring_case(std::string_view text, std::string_view lower_suffix) {
  return text.size() >= lower_suffix.size() &&
         equals_ascii_ignoring_case(text.substr(text.size() - lower_suffix.size()), lower_suffix);
}

}  // namespace

std::optional<PairMark> pair_mark(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string_view stem = name;
  // Passes repeat until one strips nothing, because the extensions may come in another order than
  // the table: "s.gz.fq" loses ".fq" in the first pass and ".gz" in the second. The strict size
  // comparison keeps at least one character of the stem.
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (std::string_view extension : kExtensions) {
      if (stem.size() > extension.size() && ends_with_ignoring_case(stem, extension)) {
        stem.remove_suffix(extension.size());
        stripped = true;
      }
    }
  }
  std::string_view marked = stem;
  if (marked.ends_with("_001")) marked.remove_suffix(4);
  // Three characters are the least that a name plus a two-character mark needs, and they keep the
  // look back at size() - 3 in range.
  if (marked.size() < 3) return std::nullopt;
  const char number = marked.back();
  if (number != '1' && number != '2') return std::nullopt;
  std::size_t mark_size;
  // "_R1" is tested as a whole, so the R belongs to the mark. In "s_11" the character before the
  // last digit is another digit, so there is no mark.
  if (marked[marked.size() - 2] == 'R' && marked[marked.size() - 3] == '_') {
    mark_size = 3;
  } else if (marked[marked.size() - 2] == '_' || marked[marked.size() - 2] == '.') {
    mark_size = 2;
  } else {
    return std::nullopt;
  }
  const std::size_t mark_start = marked.size() - mark_size;
  if (mark_start == 0) return std::nullopt;  // nothing but the mark
  PairMark mark;
  mark.mate = number - '0';
  // Everything but the mate's number: the directory, the name before and after the mark, and the
  // mark's kind.
  mark.key = std::string(path.substr(0, path.size() - name.size()));
  mark.key += name.substr(0, mark_start);
  // The NULs keep the parts from running together: "d/s_R1_001.fq.gz" gives "d/s", "_R" and
  // "_001.fq.gz". The extensions stay in the key, so a compressed file never pairs with an
  // uncompressed one.
  mark.key += '\0';
  mark.key += name.substr(mark_start, mark_size - 1);
  mark.key += '\0';
  mark.key += name.substr(mark_start + mark_size);
  return mark;
}

std::expected<std::vector<std::pair<std::size_t, std::size_t>>, CheckError> find_read_pairs(
    const std::vector<InputPath>& paths, const CheckOptions& options) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<bool> paired(paths.size(), false);
  const auto index_of = [&](const std::string& wanted) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (!paths[i].standard_input && same_path_components(paths[i].path, wanted)) return i;
    }
    return std::nullopt;
  };
  for (const auto& [first, second] : options.pairs) {
    const auto a = index_of(first);
    const auto b = index_of(second);
    if (!a || !b) continue;  // not a file to check (standard input)
    for (std::size_t index : {*a, *b}) {
      // The second test catches a pair that names one file twice, before either index is marked.
      if (paired[index] || *a == *b) {
        return std::unexpected(CheckError{
            fmt::format("--pairs names '{}' in more than one pair", path_text(paths[index].path))});
      }
      paired[index] = true;
    }
    pairs.emplace_back(*a, *b);
  }
  if (!options.pairs_by_name) return pairs;
  // Mates by key, in the order of the files.
  std::map<std::string, std::pair<std::optional<std::size_t>, std::optional<std::size_t>>> mates;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const InputPath& path = paths[i];
    if (paired[i] || path.standard_input || path.open_error) continue;
    const std::optional<FileFormat> format =
        options.format ? options.format : format_from_path(path.path);
    if (format != FileFormat::Fastq) continue;
    const auto mark = pair_mark(path.path);
    if (!mark) continue;
    auto& slots = mates[mark->key];
    (mark->mate == 1 ? slots.first : slots.second) = i;
  }
  // A file whose mate is absent or already claimed by a named pair has only one slot filled and
  // stays unpaired.
  for (const auto& [key, slots] : mates) {
    if (slots.first && slots.second) pairs.emplace_back(*slots.first, *slots.second);
  }
  // Orders pairs by the index of their first file, since the map yields them by key and the named
  // pairs come in option order.
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace seqvet
