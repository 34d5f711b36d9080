#include "fixer/fix_tabular.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fixer/fix_writer.h"
#include "fixer/line_text.h"
#include "fixer/sort_buffer.h"
#include "input/line_source.h"
#include "linters/bed_header.h"
#include "utils/chr/conversion.h"
#include "utils/parse_int.h"
#include "utils/white_space.h"

namespace seqvet {
namespace {

constexpr std::uint64_t kUnparseablePos = std::numeric_limits<std::uint64_t>::max();

bool is_header(std::string_view text, bool is_bed) {
  return is_bed ? is_bed_header_line(text) : text.starts_with('#');
}

bool is_blank(std::string_view text) {
  // Most records start with a visible ASCII character; only the rest need the Unicode scan.
  if (!text.empty() && text.front() > ' ' && text.front() < 0x7F) return false;
  return count_white_space_pieces(text) == 0;
}

void join_with_tabs(const std::vector<std::string_view>& fields, std::size_t from,
                    std::string& out) {
  for (std::size_t i = from; i < fields.size(); ++i) {
    if (i > 0) out += '\t';
    out += fields[i];
  }
}

std::uint64_t sort_position(std::string_view field) {
  return parse_u64(field).value_or(kUnparseablePos);
}

}  // namespace

std::expected<void, IoError> fix_tabular(LineSource& source, FixWriter& writer,
                                         const FixOptions& options, FixStats& stats, bool is_vcf,
                                         bool is_bed) {
  const bool sorting = options.sort && (is_vcf || is_bed);
  std::string decoded;
  std::string out;
  std::string converted;
  std::vector<std::string_view> pieces;
  SortBuffer held;  // data records, when sorting

  for (;;) {
    auto next = next_line_text(source, options.fix_line_endings, stats, decoded);
    if (!next) return std::unexpected(next.error());
    if (!*next) break;
    const std::string_view text = **next;
    const bool has_tab = text.find('\t') != std::string_view::npos;
    out.clear();

    if (is_header(text, is_bed)) {
      if (is_vcf && options.fix_delimiters && text.starts_with("#CHROM") && !has_tab) {
        split_white_space(text, pieces);
        join_with_tabs(pieces, 0, out);
        ++stats.delimiter_lines;
      } else {
        out += text;
      }
      out += '\n';
      if (auto written = writer.write(out); !written) return written;
      continue;
    }
    if (is_blank(text)) continue;

    std::string_view first;
    std::string_view second;
    bool has_second = false;
    if (options.fix_delimiters && !has_tab) {
      ++stats.delimiter_lines;
      split_white_space(text, pieces);
      first = pieces.front();
      has_second = pieces.size() > 1;
      if (has_second) second = pieces[1];
    } else {
      const std::size_t first_tab = text.find('\t');
      first = text.substr(0, first_tab);
      if (first_tab != std::string_view::npos) {
        has_second = true;
        const std::string_view rest = text.substr(first_tab + 1);
        second = rest.substr(0, rest.find('\t'));
      }
    }

    std::string_view chrom = first;
    if (options.chr_style) {
      converted = *options.chr_style == ChrStyle::Ucsc ? to_ucsc(first) : to_ensembl(first);
      if (converted != first) {
        ++stats.converted_contigs;
        chrom = converted;
      }
    }

    out += chrom;
    if (options.fix_delimiters && !has_tab) {
      join_with_tabs(pieces, 1, out);
    } else {
      // Splitting at every TAB and joining again gives the same bytes after the first field.
      out += text.substr(first.size());
    }

    out += '\n';
    if (sorting) {
      held.add(chrom, has_second ? sort_position(second) : kUnparseablePos, out);
      continue;
    }
    if (auto written = writer.write(out); !written) return written;
  }

  if (sorting) return held.write_sorted(writer);
  return {};
}

}  // namespace seqvet
