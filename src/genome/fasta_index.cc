/*
 * Reads, writes and builds .fai indexes, which let a base be found in a FASTA text by arithmetic
 * alone. The builder takes the text through feed() in pieces cut anywhere, so what it knows of the
 * current line lives in its fields; each LF hands the finished line to end_line(), which updates
 * the last entry. The first failure stops all further work and is returned by finish(), which must
 * be called last, as it moves the entries out.
 */
#include "genome/fasta_index.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "utils/parse_int.h"

namespace seqvet {

std::string_view take_index_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // Without a line end everything is taken; npos + 1 would wrap to 0 and the callers' loops would
  // never end.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::expected<std::vector<FastaIndexEntry>, std::string> parse_fasta_index(std::string_view text) {
  std::vector<FastaIndexEntry> entries;
  std::uint64_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::string_view line = take_index_line(text);
    if (line.empty()) continue;
    std::string_view fields[5];
    std::size_t count = 0;
    for (std::string_view rest = line; count < 5;) {
      const std::size_t tab = rest.find('\t');
      fields[count++] = rest.substr(0, tab);
      if (tab == std::string_view::npos) break;
      rest.remove_prefix(tab + 1);
    }
    FastaIndexEntry entry;
    entry.name = fields[0];
    // Bases without a line length are refused because offset_of() divides by line_bases.
    if (count < 5 || entry.name.empty() || !read_u64(fields[1], entry.length) ||
        !read_u64(fields[2], entry.offset) || !read_u64(fields[3], entry.line_bases) ||
        !read_u64(fields[4], entry.line_bytes) ||
        (entry.length > 0 && (entry.line_bases == 0 || entry.line_bytes < entry.line_bases))) {
      return std::unexpected(fmt::format(
          "line {} is not NAME, LENGTH, OFFSET, LINEBASES and LINEWIDTH separated by TABs",
          line_number));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string fasta_index_text(const std::vector<FastaIndexEntry>& entries) {
  std::string text;
  for (const FastaIndexEntry& entry : entries) {
    fmt::format_to(std::back_inserter(text), "{}\t{}\t{}\t{}\t{}\n", entry.name, entry.length,
                   entry.offset, entry.line_bases, entry.line_bytes);
  }
  return text;
}

void FastaIndexBuilder::fail(std::string reason) {
  if (failure_.empty()) failure_ = std::move(reason);
}

void FastaIndexBuilder::feed(std::string_view text) {
  while (!text.empty() && failure_.empty()) {
    if (at_line_start_) {
      at_line_start_ = false;
      line_start_ = position_;
      in_header_ = text.front() == '>';
      line_bases_ = 0;
      ends_in_cr_ = false;
      if (in_header_) {
        name_.clear();
        name_done_ = false;
        text.remove_prefix(1);
        ++position_;
        continue;
      }
    }
    const void* found = std::memchr(text.data(), '\n', text.size());
    const std::size_t piece =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
              : text.size();
    if (piece > 0) {
      const std::string_view part = text.substr(0, piece);
      if (in_header_) {
        if (!name_done_) {
          // The CR of a CR LF line end counts as a blank, so it never becomes part of the name.
          // With no blank in this piece, the name goes on in the next one.
          const std::size_t blank = part.find_first_of(" \t\r");
          name_.append(part.substr(0, blank));
          name_done_ = blank != std::string_view::npos;
        }
      } else {
        line_bases_ += piece;
        // Judged anew for each piece, so only the last byte before the LF decides. The CR is still
        // counted in line_bases_ here, and end_line() takes it off.
        ends_in_cr_ = part.back() == '\r';
      }
    }
    position_ += piece;
    text.remove_prefix(piece);
    if (found) {
      ++position_;
      text.remove_prefix(1);
      end_line();
      at_line_start_ = true;
      ++line_number_;
    }
  }
}

void FastaIndexBuilder::end_line() {
  if (in_header_) {
    if (name_.empty()) {
      fail(fmt::format("the header on line {} has no name", line_number_));
      return;
    }
    if (!seen_names_.insert(name_).second) {
      // A repeated name keeps its first sequence; this one is read but not indexed.
      entries_.emplace_back();
      entries_.back().name.clear();
    } else {
      // position_ is already past the header's line end: after ">chr1 desc\n" it is 11.
      entries_.push_back({.name = name_, .offset = position_});
    }
    short_line_seen_ = false;
    blank_line_ = 0;
    return;
  }
  const std::uint64_t bases = line_bases_ - (ends_in_cr_ ? 1 : 0);
  const std::uint64_t bytes = position_ - line_start_;
  if (bases == 0) {
    if (!entries_.empty() && entries_.back().length > 0 && blank_line_ == 0) {
      blank_line_ = line_number_;
    }
    return;
  }
  if (entries_.empty()) {
    fail(fmt::format("line {} holds sequence before the first header", line_number_));
    return;
  }
  FastaIndexEntry& entry = entries_.back();
  // A repeated sequence has an entry with no name, so messages take the name from the latest
  // header, which name_ still holds.
  const std::string_view shown = entry.name.empty() ? std::string_view(name_) : entry.name;
  // A blank line becomes an error only when bases follow it, so blank lines after the last bases
  // of a sequence pass.
  if (blank_line_ != 0) {
    fail(fmt::format("blank line {} lies inside sequence '{}'", blank_line_, shown));
    return;
  }
  if (entry.line_bases == 0) {
    entry.line_bases = bases;
    // offset_of() steps from line to line by one fixed width. A line after a short one, a longer
    // line, or one with as many bases but another line end (LF among CR LF) would put later bases
    // at wrong offsets.
    entry.line_bytes = bytes;
  } else if (short_line_seen_ || bases > entry.line_bases ||
             (bases == entry.line_bases && bytes != entry.line_bytes)) {
    fail(fmt::format("line {} of sequence '{}' differs in length from the lines before it",
                     line_number_, shown));
    return;
  } else if (bases < entry.line_bases) {
    short_line_seen_ = true;
  }
  entry.length += bases;
}

std::expected<std::vector<FastaIndexEntry>, std::string> FastaIndexBuilder::finish() {
  if (!at_line_start_ && failure_.empty()) {
    // The last line has no line end: its bytes are its bases.
    end_line();
    at_line_start_ = true;
  }
  if (!failure_.empty()) return std::unexpected(failure_);
  // Like samtools faidx, a sequence without bases is left out.
  std::erase_if(entries_, [](const FastaIndexEntry& entry) {
    return entry.name.empty() || entry.length == 0;
  });
  return std::move(entries_);
}

}  // namespace seqvet
