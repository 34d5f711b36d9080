#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace seqvet {

// The --exclude patterns of a check run, matched against paths below a walked directory as
// .gitignore matches them: a pattern without '/' matches the name of a file or directory at any
// depth; a pattern with '/' matches the whole path below the walked directory ('*' within one
// component, '**' across components); a trailing '/' matches directories only. An excluded
// directory is not walked.
class PathExclusion {
 public:
  PathExclusion() = default;
  explicit PathExclusion(const std::vector<std::string>& patterns);

  // `relative`: the path below the walked directory, components separated by single '/'.
  bool excludes(std::string_view relative, bool directory) const;

 private:
  struct Pattern {
    std::string glob;
    bool anywhere;        // no '/': matched against the last component
    bool directory_only;  // written with a trailing '/'
  };
  std::vector<Pattern> patterns_;
};

}  // namespace seqvet
