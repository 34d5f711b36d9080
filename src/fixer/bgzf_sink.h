#pragma once

#include <expected>
#include <memory>

#include "fixer/byte_sink.h"
#include "fixer/unique_fd.h"
#include "utils/io_error.h"

namespace seqvet {

// BGZF written by htslib: gzip members of at most 64 KiB with the BC extra field, then the
// standard 28-byte end-of-file block; DEFLATE level 6, compressed on `threads` threads.
[[nodiscard]] std::expected<std::unique_ptr<ByteSink>, IoError> make_bgzf_sink(UniqueFd fd,
                                                                               unsigned threads);

}  // namespace seqvet
