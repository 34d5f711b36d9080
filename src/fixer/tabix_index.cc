/*
 * Builds a .tbi or .csi index for BGZF data and lists the indexes that lie beside a data file.
 * build_tabix_index chooses htslib's settings by format, reads the data through a duplicate of the
 * caller's descriptor and saves the index through the other descriptor. When htslib refuses the
 * records, the data is read a second time to name the first one out of order. The data descriptor
 * must therefore be seekable, and its offset moves.
 */
#include "fixer/tabix_index.h"

#include <fmt/format.h>
#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include "fixer/record_order.h"
#include "fixer/unique_fd.h"
#include "utils/io_error.h"

namespace seqvet {
namespace {

constexpr int kCsiMinShift = 14;  // what tabix -C and bcftools index use

// `conf` points to a constant of htslib and is not owned. `position_column` counts from 1 and is
// used only to explain a refusal: POS is column 2 in VCF, the start is column 2 in BED and 4 in
// GFF.
struct IndexPreset {
  const tbx_conf_t* conf;
  int position_column;
};

std::optional<IndexPreset> preset_of(FileFormat format) {
  switch (format) {
    case FileFormat::Vcf:
      return IndexPreset{&tbx_conf_vcf, 2};
    case FileFormat::Bed:
      return IndexPreset{&tbx_conf_bed, 2};
    case FileFormat::Gff3:
    case FileFormat::Gtf:
      return IndexPreset{&tbx_conf_gff, 4};
    case FileFormat::Fastq:
    case FileFormat::Fasta:
    case FileFormat::Sam:
    case FileFormat::Bam:
    case FileFormat::Cram:
    case FileFormat::Bcf:
      break;
  }
  return std::nullopt;
}

struct BgzfCloser {
  // Also closes the descriptor that the BGZF handle reads from.
  void operator()(BGZF* file) const { bgzf_close(file); }
};
using BgzfReader = std::unique_ptr<BGZF, BgzfCloser>;

struct TbxDestroyer {
  void operator()(tbx_t* index) const { tbx_destroy(index); }
};

std::unexpected<IndexFailure> io_failure(std::string text) {
  return std::unexpected(IndexFailure{IndexFailure::Kind::Io, std::move(text)});
}

// Reads the BGZF data of `data_fd` from its start.
std::expected<BgzfReader, IndexFailure> read_from_start(int data_fd) {
  // The reader closes its own duplicate, which leaves data_fd open for another pass. Duplicates
  // share one file offset, so the seek is needed on each pass and moves data_fd too.
  UniqueFd fd(::dup(data_fd));
  if (!fd || ::lseek(fd.get(), 0, SEEK_SET) != 0) return io_failure(os_error(errno).text);
  // Cleared so that an error left by an earlier call is not reported as the cause.
  errno = 0;
  BGZF* file = bgzf_dopen(fd.get(), "r");
  if (file == nullptr) {
    return io_failure(errno != 0 ? os_error(errno).text
                                 : std::string("the compressed data cannot be read"));
  }
  // The BGZF handle owns the descriptor from here on; keeping it in `fd` as well would close it
  // twice.
  fd.release();
  return BgzfReader(file);
}

// Why the indexer refused the records: the first one out of order, when there is one.
IndexFailure refusal_reason(int data_fd, int position_column) {
  IndexFailure unknown{IndexFailure::Kind::Refused, "htslib cannot index the records"};
  auto reader = read_from_start(data_fd);
  if (!reader) return unknown;
  RecordOrder order(position_column);
  kstring_t line{0, 0, nullptr};
  std::optional<std::string> fault;
  // Stops at the first fault. End of data and a read error both give a negative result, and the
  // general reason is then returned.
  while (!fault && bgzf_getline(reader->get(), '\n', &line) >= 0) {
    fault = order.feed(std::string_view(line.s, line.l));
  }
  // htslib grows one buffer for all lines and leaves freeing it to the caller; it is still null if
  // no line was read.
  std::free(line.s);
  if (!fault) return unknown;
  return IndexFailure{IndexFailure::Kind::Unsorted, std::move(*fault)};
}

}  // namespace

std::vector<IndexFile> indexes_beside(const std::string& data_path) {
  std::vector<IndexFile> found;
  for (const bool csi : {false, true}) {
    std::string path = data_path + (csi ? ".csi" : ".tbi");
    struct stat status {};
    // lstat also finds a link whose target is gone.
    if (::lstat(path.c_str(), &status) == 0) found.push_back({std::move(path), csi});
  }
  return found;
}

std::expected<void, IndexFailure> build_tabix_index(int data_fd, FileFormat format, bool csi,
                                                    int index_fd) {
  const auto preset = preset_of(format);
  if (!preset) {
    return std::unexpected(
        IndexFailure{IndexFailure::Kind::Refused,
                     "only VCF, BED, GFF and GTF records can be indexed by position"});
  }
  // This setting holds for the whole process and is not restored.
  hts_set_log_level(HTS_LOG_OFF);  // failures come back as values, explained below
  std::unique_ptr<tbx_t, TbxDestroyer> index;
  {
    auto reader = read_from_start(data_fd);
    if (!reader) return std::unexpected(reader.error());
    // A shift of 0 makes htslib build a TBI index, a positive one a CSI index. The reader is
    // closed at the end of this block, before refusal_reason opens its own.
    index.reset(tbx_index(reader->get(), csi ? kCsiMinShift : 0, preset->conf));
  }
  if (!index) return std::unexpected(refusal_reason(data_fd, preset->position_column));
  // htslib writes an index by name only; this name is the open file itself, so nothing that
  // happens to the names in the directory can redirect the write.
  const std::string target = fmt::format("/proc/self/fd/{}", index_fd);
  errno = 0;
  if (hts_idx_save_as(index->idx, nullptr, target.c_str(), csi ? HTS_FMT_CSI : HTS_FMT_TBI) != 0) {
    return io_failure(errno != 0 ? os_error(errno).text
                                 : std::string("htslib cannot write the index"));
  }
  return {};
}

}  // namespace seqvet
