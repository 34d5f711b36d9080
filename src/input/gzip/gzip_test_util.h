#pragma once

// Shared by the gzip decoders' unit tests and fuzz targets: gzip members written by zlib in each
// of its modes, files in memory that read like regular files, and what the parallel decoder of a
// single member makes of them.

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/gzip/parallel_gzip_probe.h"
#include "input/gzip/stream_test_util.h"
#include "input/input_file.h"

namespace seqvet::test_support {

// How zlib writes a member: the optional header fields, then the compression.
struct GzipMemberOptions {
  bool header_crc = false;
  std::string extra{};  // the fields below are written when not empty
  std::string name{};
  std::string comment{};
  int level = 6;
  int strategy = Z_DEFAULT_STRATEGY;
  int flush = Z_FULL_FLUSH;  // after each part but the last
};

// One gzip member of `parts`, each part but the last ending in `options.flush`, so that every
// part after the first starts a DEFLATE block on a byte boundary; `starts` receives the offset in
// the member of each part's first block.
inline std::string gzip_member(const std::vector<std::string_view>& parts,
                               const GzipMemberOptions& options = {},
                               std::vector<std::size_t>* starts = nullptr) {
  z_stream z{};
  if (deflateInit2(&z, options.level, Z_DEFLATED, 15 + 16, 8, options.strategy) != Z_OK) {
    std::abort();
  }
  std::string extra = options.extra, name = options.name, comment = options.comment;
  gz_header fields{};
  fields.os = 3;
  fields.hcrc = options.header_crc;
  if (!extra.empty()) {
    fields.extra = reinterpret_cast<Bytef*>(extra.data());
    fields.extra_len = static_cast<uInt>(extra.size());
  }
  if (!name.empty()) fields.name = reinterpret_cast<Bytef*>(name.data());
  if (!comment.empty()) fields.comment = reinterpret_cast<Bytef*>(comment.data());
  if (deflateSetHeader(&z, &fields) != Z_OK) std::abort();
  std::string out;
  for (std::size_t i = 0; i < parts.size() || i == 0; ++i) {
    if (starts) starts->push_back(z.total_out);
    const std::string_view part = parts.empty() ? std::string_view() : parts[i];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
    z.avail_in = static_cast<uInt>(part.size());
    const int flush = i + 1 >= parts.size() ? Z_FINISH : options.flush;
    for (;;) {
      const std::size_t have = out.size();
      out.resize(have + 65536);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
      z.avail_out = 65536;
      const int status = deflate(&z, flush);
      out.resize(out.size() - z.avail_out);
      if (status == Z_STREAM_END) break;
      if (status != Z_OK && status != Z_BUF_ERROR) std::abort();
      if (flush != Z_FINISH && z.avail_out != 0) break;
    }
  }
  deflateEnd(&z);
  return out;
}

// `text` cut into parts of `size` bytes (the last may be shorter).
inline std::vector<std::string_view> parts_of(std::string_view text, std::size_t size) {
  std::vector<std::string_view> parts;
  for (std::size_t pos = 0; pos < text.size(); pos += size) parts.push_back(text.substr(pos, size));
  return parts;
}

// `bytes` as a regular file in memory: fstat sees a regular file and it reads at any offset.
inline InputFile memory_file(std::string_view bytes) {
  const int fd = ::memfd_create("seqvet-test", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < bytes.size();) {
    // pwrite leaves the file offset at the start, where reading begins.
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  return InputFile(fd);
}

// How the text is taken from a stream: copied by read(), or lent by next_block().
enum class Reading { kByCopy, kByBlocks };

// What the parallel single-member decoder makes of `file`; nothing when blocks are asked for and
// the stream does not lend them.
inline std::optional<Decoded> decode_parallel_gzip(InputFile file, unsigned helpers,
                                                   const ParallelGzipProbe& tuning,
                                                   Reading reading) {
  auto stream = make_probed_parallel_gzip_stream(std::move(file), helpers, tuning);
  if (reading == Reading::kByCopy) return read_to_end(*stream);
  if (!stream->lends_blocks()) return std::nullopt;
  return blocks_to_end(*stream);
}

}  // namespace seqvet::test_support
