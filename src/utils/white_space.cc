/*
 * Cuts UTF-8 text at Unicode white space in one forward pass, decoding a character at a time.
 * Splitting and counting share one walker, so the count equals the number of pieces stored.
 */
#include "utils/white_space.h"

#include "utils/utf8.h"

namespace seqvet {
namespace {

template <class OnPiece>
void for_each_piece(std::string_view text, OnPiece&& on_piece) {
  std::size_t pos = 0;
  // npos means no piece is open, so a run of white space reports nothing and no empty piece
  // arises.
  std::size_t start = std::string_view::npos;
  while (pos < text.size()) {
    const std::size_t here = pos;
    const char32_t c = next_code_point(text, pos);
    if (is_unicode_white_space(c)) {
      if (start != std::string_view::npos) {
        on_piece(text.substr(start, here - start));
        start = std::string_view::npos;
      }
    } else if (start == std::string_view::npos) {
      start = here;
    }
  }
  // A piece that reaches the end of text has no white space after it to close it.
  if (start != std::string_view::npos) on_piece(text.substr(start));
}

}  // namespace

void split_white_space(std::string_view text, std::vector<std::string_view>& pieces) {
  pieces.clear();
  for_each_piece(text, [&](std::string_view piece) { pieces.push_back(piece); });
}

std::size_t count_white_space_pieces(std::string_view text) {
  std::size_t count = 0;
  for_each_piece(text, [&](std::string_view) { ++count; });
  return count;
}

std::string_view trim_end_white_space(std::string_view text) {
  // Walk forward (UTF-8 cannot be decoded backwards cheaply without care) remembering the end of
  // the last character that is not white space.
  std::size_t pos = 0;
  std::size_t keep = 0;
  while (pos < text.size()) {
    const char32_t c = next_code_point(text, pos);
    if (!is_unicode_white_space(c)) keep = pos;
  }
  // Text of white space alone leaves keep at 0, an empty view.
  return text.substr(0, keep > text.size() ? text.size() : keep);
}

}  // namespace seqvet
