/*
 * Compares two paths by drawing one component at a time from each and stopping at the first
 * difference. The paths are split lazily as views into the caller's text, with no copies and no
 * look at the file system, so ".." is never resolved.
 */
#include "check/path_order.h"

namespace seqvet {
namespace {

// The order of the enumerators is the sort order, since kinds are compared with <=>.
enum class Kind { Root, Current, Parent, Normal };

struct Component {
  Kind kind;
  std::string_view name;  // Normal only
};

// Iterates the components of a path the way they are compared.
class Components {
 public:
  explicit Components(std::string_view path) : rest_(path) {
    if (!rest_.empty() && rest_.front() == '/') {
      pending_root_ = true;
    } else {
      // A leading "." counts; interior ones do not.
      const std::string_view first = rest_.substr(0, rest_.find('/'));
      leading_dot_allowed_ = first == ".";
    }
  }

  bool next(Component& out) {
    // The slash stays in rest_ and is skipped as a separator by the next call, so "//a" gives the
    // same components as "/a".
    if (pending_root_) {
      pending_root_ = false;
      out = {Kind::Root, {}};
      return true;
    }
    for (;;) {
      while (!rest_.empty() && rest_.front() == '/') rest_.remove_prefix(1);
      if (rest_.empty()) return false;
      const std::size_t end = rest_.find('/');
      const std::string_view piece = rest_.substr(0, end);
      rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end);
      if (piece == ".") {
        // Cleared by the first component, so "././d" yields one Current and then "d".
        if (leading_dot_allowed_) {
          leading_dot_allowed_ = false;
          out = {Kind::Current, {}};
          return true;
        }
        continue;
      }
      leading_dot_allowed_ = false;
      out = piece == ".." ? Component{Kind::Parent, {}} : Component{Kind::Normal, piece};
      return true;
    }
  }

 private:
  std::string_view rest_;
  bool pending_root_ = false;
  bool leading_dot_allowed_ = false;
};

}  // namespace

std::strong_ordering compare_paths(std::string_view a, std::string_view b) {
  Components left(a);
  Components right(b);
  for (;;) {
    Component x{};
    Component y{};
    const bool has_x = left.next(x);
    const bool has_y = right.next(y);
    // False sorts before true, so the path that ends first is less; if both end here, they are
    // equal.
    if (!has_x || !has_y) return has_x <=> has_y;
    if (x.kind != y.kind) return x.kind <=> y.kind;
    if (x.kind == Kind::Normal) {
      // std::string_view compares as unsigned bytes.
      const int c = x.name.compare(y.name);
      if (c != 0) return c <=> 0;
    }
  }
}

}  // namespace seqvet
