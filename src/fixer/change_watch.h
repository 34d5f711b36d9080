#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace seqvet {

// Tells whether a fix's output equals its input, byte for byte, while both stream past: the bytes
// read are held only until the output has matched them, so memory stays at the few lines an
// output lags behind its input. The first difference ends the comparison.
class ChangeWatch {
 public:
  // Bytes read from the input, in order.
  void input(std::string_view bytes);
  // Bytes of the output, in order; never ahead of the input they come from.
  void output(std::string_view bytes);
  // A difference the bytes do not show, such as records put in another order.
  void mark_changed();
  // Whether the output so far equals the input so far, every byte read matched.
  bool unchanged() const { return !changed_ && matched_ == pending_.size(); }

 private:
  std::string pending_;      // bytes read whose match is still open, from `matched_` on
  std::size_t matched_ = 0;  // bytes of `pending_` the output has matched
  bool changed_ = false;
};

}  // namespace seqvet
