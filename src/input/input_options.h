#pragma once

namespace seqvet {

// How a file is read, chosen by the caller that opens it.
struct InputOptions {
  // Decode gzip input on a helper thread a few blocks ahead of the reader: worth it when a core
  // would otherwise idle (fewer files than processors).
  bool background_decoding = false;
  // Threads that decode a BGZF file's blocks, the reader's own included; 0 keeps BGZF on the
  // serial decoder (background_decoding still applies then).
  unsigned bgzf_threads = 0;
};

}  // namespace seqvet
