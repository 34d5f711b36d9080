#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "genome/fasta_index.h"
#include "genome/reference_text.h"
#include "utils/string_hash.h"

namespace seqvet {

// The reference genome files are checked against: its contigs' names and lengths, from a FASTA
// file (--reference) or a list of sizes (--genome), and with a FASTA also their bases. Shared
// read-only by every worker of a run; each worker reads bases through a Reader of its own.
class ReferenceGenome {
 public:
  ReferenceGenome(const ReferenceGenome&) = delete;
  ReferenceGenome& operator=(const ReferenceGenome&) = delete;
  ~ReferenceGenome();

  // A FASTA file, plain or BGZF. Its .fai beside it is used when there is one; otherwise the file
  // is read once and indexed in memory. Nothing is written beside it.
  [[nodiscard]] static std::expected<std::unique_ptr<ReferenceGenome>, std::string> open_fasta(
      const std::string& path);
  // A chrom.sizes file (NAME TAB LENGTH per line) or a .fai index: names and lengths only.
  [[nodiscard]] static std::expected<std::unique_ptr<ReferenceGenome>, std::string> open_sizes(
      const std::string& path);

  // The contig named exactly `name`, or null.
  const FastaIndexEntry* find(std::string_view name) const;
  const std::vector<FastaIndexEntry>& contigs() const { return contigs_; }

  bool has_sequences() const { return text_ != nullptr; }

  // The MD5 of the contig's bases in upper case, as @SQ M5 gives it (32 lower-case hex digits);
  // computed once, at first use. Empty when the bases cannot be read. Needs sequences.
  std::string_view md5(const FastaIndexEntry& contig) const;

  // The path under which htslib finds this FASTA with its indexes, to decode CRAM with: the file
  // itself when its .fai (and for BGZF its .gzi) lie beside it, else a link to it in a private
  // temporary directory that holds indexes made from the one in memory, removed with this object.
  // Empty without sequences or when that directory cannot be made.
  const std::string& htslib_path() const { return htslib_path_; }

  // Reads bases for one thread.
  class Reader {
   public:
    explicit Reader(const ReferenceGenome& genome) : cursor_(*genome.text_) {}

    // The `count` bases of `contig` from 0-based `start` on (within the contig). Empty when they
    // cannot be read (a BGZF block that does not decode).
    std::string_view bases(const FastaIndexEntry& contig, std::uint64_t start, std::size_t count);

   private:
    ReferenceText::Cursor cursor_;
    std::string gathered_;
    std::string scratch_;
  };

 private:
  ReferenceGenome() = default;
  void index_names();
  void make_htslib_path(const std::string& path);

  std::vector<FastaIndexEntry> contigs_;
  StringMap<std::size_t> positions_;
  std::unique_ptr<ReferenceText> text_;
  std::string htslib_path_;
  std::string temporary_directory_;  // to remove, when one was made

  mutable std::mutex md5_mutex_;
  mutable std::vector<std::string> md5s_;  // by contig position, "" until computed
};

}  // namespace seqvet
