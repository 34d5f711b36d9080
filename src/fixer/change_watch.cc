#include "fixer/change_watch.h"

namespace seqvet {
namespace {

// Matched bytes are dropped from the front once this many have gathered.
constexpr std::size_t kCompactAt = 64 * 1024;

}  // namespace

void ChangeWatch::input(std::string_view bytes) {
  if (changed_) return;
  if (matched_ == pending_.size()) {
    pending_.clear();
    matched_ = 0;
  } else if (matched_ >= kCompactAt) {
    pending_.erase(0, matched_);
    matched_ = 0;
  }
  pending_.append(bytes);
}

void ChangeWatch::output(std::string_view bytes) {
  if (changed_) return;
  if (bytes.size() > pending_.size() - matched_ ||
      std::string_view(pending_).substr(matched_, bytes.size()) != bytes) {
    mark_changed();
    return;
  }
  matched_ += bytes.size();
}

void ChangeWatch::mark_changed() {
  changed_ = true;
  std::string().swap(pending_);
  matched_ = 0;
}

}  // namespace seqvet
