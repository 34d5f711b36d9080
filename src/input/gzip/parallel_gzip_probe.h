#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "input/byte_stream.h"
#include "input/gzip/parallel_gzip_stream.h"
#include "input/input_file.h"

namespace seqvet {

// For the tests of the parallel member decoder: how they steer and watch it. Nothing else sets it.
struct ParallelGzipProbe {
  std::size_t chunk_size = ParallelGzipTuning{}.chunk_size;
  // Counts the chunks decoded ahead without their window and then taken as decoded.
  std::atomic<std::uint64_t>* chunks_taken_ahead = nullptr;
  // The decoder from the start waits for a chunk still being decoded ahead instead of going past
  // it, and the helpers decode ahead whichever side sets the pace, at normal priority, so that
  // chunks are taken however busy the machine is.
  bool wait_for_chunks_ahead = false;
};

// make_parallel_gzip_stream with the probe's chunk size and knobs.
std::unique_ptr<ByteStream> make_probed_parallel_gzip_stream(InputFile file, unsigned helpers,
                                                             const ParallelGzipProbe& probe);

}  // namespace seqvet
