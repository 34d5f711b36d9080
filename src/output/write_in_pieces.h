#pragma once

#include <cstddef>
#include <cstdio>
#include <expected>
#include <string>

#include "output/write_all.h"
#include "utils/io_error.h"

namespace seqvet {

// A long document is handed to the output in pieces of about this size as it is rendered, so that
// the report of a million findings is never held whole.
inline constexpr std::size_t kPieceSize = 64 * 1024;

// Writes what `render(text, hand_on)` renders to `out`. `render` appends to `text` and, whenever
// `text` holds kPieceSize bytes or more, calls `hand_on(text)`, which writes and empties it and
// returns false when the write failed; `render` then stops and returns false. The first failed
// write is returned.
template <class Render>
[[nodiscard]] std::expected<void, IoError> write_in_pieces(std::FILE* out, Render&& render) {
  std::string piece;
  piece.reserve(kPieceSize + 4096);
  std::expected<void, IoError> written;
  const bool rendered = render(piece, [&](std::string& text) {
    written = write_all(out, text);
    text.clear();
    return written.has_value();
  });
  if (!rendered) return written;
  return write_all(out, piece);
}

}  // namespace seqvet
