#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace seqvet {

// How a file is read, chosen by the caller that opens it.
struct InputOptions {
  // Decode gzip input on a helper thread a few blocks ahead of the reader: worth it when a core
  // would otherwise idle (fewer files than processors).
  bool background_decoding = false;
  // Threads that decode a BGZF file's blocks besides the reader's own, which decodes too rather
  // than wait; 0 keeps BGZF on the serial decoder (background_decoding applies then). From 2 on,
  // a gzip file of one large member is also decoded ahead on them.
  unsigned bgzf_threads = 0;
  // Threads htslib may decode a BAM or BCF file on (the reader's included); 0 or 1: none.
  unsigned decoding_threads = 0;
  // The reference FASTA (with its .fai, and .gzi when compressed, beside it) that CRAM records are
  // decoded with; empty: only the references htslib finds on this machine by itself.
  std::string cram_reference{};
  // Counts the bytes read from the file, for a progress display; nothing when null.
  std::atomic<std::uint64_t>* bytes_read = nullptr;
};

}  // namespace seqvet
