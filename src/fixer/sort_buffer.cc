#include "fixer/sort_buffer.h"

#include <algorithm>
#include <numeric>

#include "fixer/fix_writer.h"

namespace seqvet {
namespace {

constexpr std::size_t kChunkSize = 4 * 1024 * 1024;

}  // namespace

std::uint32_t SortBuffer::contig_index(std::string_view chrom) {
  // Records of one contig mostly follow each other: skip the look-up for a repeated name.
  if (!keys_.empty() && chrom == last_name_) return last_index_;
  auto found = index_.find(chrom);
  if (found == index_.end()) {
    keys_.push_back(contig_key(chrom));
    found = index_.emplace(std::string(chrom), static_cast<std::uint32_t>(keys_.size() - 1)).first;
  }
  last_name_.assign(chrom);
  last_index_ = found->second;
  return last_index_;
}

void SortBuffer::add(std::string_view chrom, std::uint64_t pos, std::string_view line) {
  if (chunks_.empty() || chunks_.back().size() + line.size() > chunks_.back().capacity()) {
    chunks_.emplace_back().reserve(std::max(kChunkSize, line.size()));
  }
  std::string& chunk = chunks_.back();
  records_.push_back(Record{pos, line.size(), contig_index(chrom),
                            static_cast<std::uint32_t>(chunks_.size() - 1),
                            static_cast<std::uint32_t>(chunk.size())});
  chunk.append(line);
}

std::expected<void, IoError> SortBuffer::write_sorted(FixWriter& writer) {
  // Rank the distinct contigs once; records then compare by two integers.
  std::vector<std::uint32_t> by_key(keys_.size());
  std::iota(by_key.begin(), by_key.end(), 0u);
  std::stable_sort(by_key.begin(), by_key.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return keys_[a] < keys_[b]; });
  std::vector<std::uint32_t> rank(keys_.size());
  for (std::uint32_t r = 0; r < by_key.size(); ++r) {
    // Names with equal keys (chr1, Chr1, 1) share a rank, so their records stay in input order.
    rank[by_key[r]] = (r > 0 && keys_[by_key[r]] == keys_[by_key[r - 1]]) ? rank[by_key[r - 1]] : r;
  }
  for (Record& record : records_) record.contig = rank[record.contig];
  std::stable_sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
    return a.contig != b.contig ? a.contig < b.contig : a.pos < b.pos;
  });
  // Sorted lines are scattered over the held text: fetch a few lines ahead of the copy.
  constexpr std::size_t kPrefetchDistance = 16;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (i + kPrefetchDistance < records_.size()) {
      const Record& ahead = records_[i + kPrefetchDistance];
      __builtin_prefetch(chunks_[ahead.chunk].data() + ahead.offset);
    }
    const Record& record = records_[i];
    const std::string_view line =
        std::string_view(chunks_[record.chunk]).substr(record.offset, record.size);
    if (auto written = writer.write(line); !written) return written;
  }
  return {};
}

}  // namespace seqvet
