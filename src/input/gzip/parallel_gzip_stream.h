#pragma once

#include <cstddef>
#include <memory>

#include "input/byte_stream.h"
#include "input/input_file.h"

namespace seqvet {

// How a gzip file is cut for decoding on several threads; tests use small chunks.
struct ParallelGzipTuning {
  // Compressed bytes per chunk: a chunk starts at the first DEFLATE block that begins on a byte
  // boundary at or after a multiple of this size.
  std::size_t chunk_size = std::size_t{1} << 20;
};

// Whether `file` can be decoded by make_parallel_gzip_stream: a regular file (read at any offset)
// of at least three chunks.
bool suits_parallel_gzip(const InputFile& file, const ParallelGzipTuning& tuning = {});

// Decodes a gzip file (one member, or several) on `helpers` threads besides the reader's own
// (at least one); the reader only takes the text. One helper (the runner) decodes the file from
// its start, as the serial decoder does; the other helpers (at most three) decode chunks further
// on without knowing the 32 KiB of text before them, twice with two different stand-in windows,
// which tells every byte copied from the unknown window and from where (the words, and the
// decoding of a chunk on one thread: chunk_decoder.h). A chunk decoded ahead is taken only when
// the runner reaches exactly its first bit at a block boundary (the rule: ChunkVerifier); its
// copied bytes are then filled in from the real window, and the runner resumes at its end. Text
// is checked against the member's CRC-32 and length. Whatever fails (a damaged stream, a mismatched
// checksum, a read error) sends the whole file to GzipDecoder from its start, whose text of the
// range already delivered is checked against it and then skipped: the bytes delivered and the
// error that ends them are exactly those of GzipDecoder over the file. Memory is bounded whatever
// the input: a chunk's text at 10 MiB, and at most four chunk texts at once.
std::unique_ptr<ByteStream> make_parallel_gzip_stream(InputFile file, unsigned helpers,
                                                      const ParallelGzipTuning& tuning = {});

}  // namespace seqvet
