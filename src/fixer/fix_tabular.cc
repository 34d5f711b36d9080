#include "fixer/fix_tabular.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fixer/fix_writer.h"
#include "fixer/header_contig.h"
#include "fixer/line_text.h"
#include "fixer/sort_buffer.h"
#include "input/lines/line_source.h"
#include "linters/bed_header.h"
#include "utils/chr/contig_order.h"
#include "utils/chr/conversion.h"
#include "utils/chr/naming_style.h"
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

// Counts the records that sort before the record above them (by contig, then position, as the
// coordinate sort orders them): none when the sort would leave the order as it is.
class OrderBreaks {
 public:
  void feed(std::string_view chrom, std::uint64_t pos) {
    if (seen_) {
      const bool same_name = chrom == last_chrom_;
      const auto order =
          same_name ? std::strong_ordering::equal : compare_contigs(last_chrom_, chrom);
      if (order > 0 || (order == 0 && pos < last_pos_)) ++count_;
      if (!same_name) last_chrom_.assign(chrom);
    } else {
      last_chrom_.assign(chrom);
      seen_ = true;
    }
    last_pos_ = pos;
  }
  std::uint64_t count() const { return count_; }

 private:
  bool seen_ = false;
  std::string last_chrom_;
  std::uint64_t last_pos_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace

std::expected<void, IoError> fix_tabular(LineSource& source, FixWriter& writer,
                                         const FixOptions& options, FixStats& stats, bool is_vcf,
                                         bool is_bed, bool is_gff3) {
  const bool sortable = is_vcf || is_bed;
  const bool sorting = options.sort && sortable;
  std::string decoded;
  std::string out;
  std::string converted;
  std::vector<std::string_view> pieces;
  SortBuffer held;  // data records, when sorting
  bool holding = false;
  OrderBreaks order;
  NamingStyleState naming;  // without --chr-style: whether the names mix the two styles

  for (;;) {
    // The line is a view into the reader's buffer, valid until the next read.
    auto read = source.next_line();
    if (!read) return std::unexpected(read.error());
    if (read->empty()) break;
    writer.note_input(*read);
    ++stats.lines_read;
    // A GFF3 file's sequence section is FASTA: nothing in it is a feature to repair.
    if (is_gff3 && read->starts_with('>')) {
      if (auto written = writer.write(*read); !written) return written;
      return copy_rest(source, writer, stats);
    }
    const std::string_view text = line_text(*read, options.fix_line_endings,
                                            source.last_line_is_plain_ascii(), stats, decoded);
    const bool has_tab = text.find('\t') != std::string_view::npos;
    out.clear();

    if (is_gff3 && text == "##FASTA") {
      out += text;
      out += '\n';
      if (auto written = writer.write(out); !written) return written;
      return copy_rest(source, writer, stats);
    }

    if (is_header(text, is_bed)) {
      std::optional<std::string> renamed;
      if (options.chr_style && !is_bed && text.starts_with("##")) {
        renamed = rename_header_contig(text, is_vcf, *options.chr_style);
      }
      if (is_vcf && options.fix_delimiters && text.starts_with("#CHROM") && !has_tab) {
        split_white_space(text, pieces);
        join_with_tabs(pieces, 0, out);
        ++stats.delimiter_lines;
      } else if (renamed) {
        out += *renamed;
        ++stats.converted_contigs;
      } else {
        out += text;
      }
      out += '\n';
      // Written at once: a header that stood below held records moves above them.
      if (holding) writer.note_change();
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
    } else if (!stats.mixed_contig_styles &&
               check_naming_style(naming, first, std::nullopt).outcome ==
                   NamingStyleOutcome::Mixed) {
      stats.mixed_contig_styles = true;
    }
    const std::uint64_t pos = sortable && has_second ? sort_position(second) : kUnparseablePos;
    if (sortable) order.feed(chrom, pos);

    out += chrom;
    if (options.fix_delimiters && !has_tab) {
      join_with_tabs(pieces, 1, out);
    } else {
      // Splitting at every TAB and joining again gives the same bytes after the first field.
      out += text.substr(first.size());
    }

    out += '\n';
    if (sorting) {
      // Compared where it stands in the input; the order is judged once all are read.
      writer.note_output(out);
      held.add(chrom, pos, out);
      holding = true;
      continue;
    }
    if (auto written = writer.write(out); !written) return written;
  }

  if (sorting) {
    stats.sorted_records = order.count();
    if (order.count() != 0) writer.note_change();
    writer.stop_watching();
    return held.write_sorted(writer);
  }
  if (sortable) stats.unsorted_records = order.count();
  return {};
}

}  // namespace seqvet
