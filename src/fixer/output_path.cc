/*
 * Works out where a fix writes and whether that would collide with its input or with standard
 * output. The path helpers share one split of the last component and work on text alone, without
 * touching the file system. The identity checks compare device and inode numbers, and the check of
 * output against input first tries the cheaper comparisons of text and canonical paths.
 */
#include "fixer/output_path.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "utils/path_text.h"

namespace seqvet {
namespace {

// Where the last component of `path` starts and ends; trailing separators are not part of it.
struct LastComponent {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// For "d//a.vcf/" the end moves from 9 to 8 and the last separator before it is at 2, giving 3 to
// 8, "a.vcf".
LastComponent last_component(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  // An empty path or one of separators only has an empty last component, placed at its end.
  if (end == 0) return {path.size(), path.size()};
  const std::size_t slash = path.find_last_of('/', end - 1);
  return {slash == std::string_view::npos ? 0 : slash + 1, end};
}

// Components without empty pieces, so "a//b/" equals "a/b"; a leading "/" stays significant.
bool equal_components(std::string_view a, std::string_view b) {
  const bool a_absolute = !a.empty() && a.front() == '/';
  const bool b_absolute = !b.empty() && b.front() == '/';
  // The loop below skips separators, so without this check "/a" would equal "a".
  if (a_absolute != b_absolute) return false;
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    while (i < a.size() && a[i] == '/') ++i;
    while (j < b.size() && b[j] == '/') ++j;
    // Both must run out together: "a" against "a/b" ends here as different. "." and ".." are
    // compared as plain names, which leaves "./a" and "a" to the canonical paths.
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    std::size_t a_end = a.find('/', i);
    std::size_t b_end = b.find('/', j);
    if (a_end == std::string_view::npos) a_end = a.size();
    if (b_end == std::string_view::npos) b_end = b.size();
    if (a.substr(i, a_end - i) != b.substr(j, b_end - j)) return false;
    i = a_end;
    j = b_end;
  }
}

// With a null buffer realpath allocates the result with malloc, hence the free. The pointer is
// null when the path cannot be resolved, as for a file that does not exist yet.
std::unique_ptr<char, decltype(&std::free)> canonical(const std::string& path) {
  return {realpath(path.c_str(), nullptr), &std::free};
}

}  // namespace

std::string default_output_path(const std::string& input_path) {
  const LastComponent component = last_component(input_path);
  const std::string_view name =
      std::string_view(input_path).substr(component.begin, component.end - component.begin);
  // Searched in the last component only, so the dot in "dir.v2/reads" is not taken for an
  // extension.
  const std::size_t dot = name.rfind('.');
  std::string new_name;
  // A hidden name such as ".hidden" has no extension; "a." has an empty one.
  if (dot == std::string_view::npos || dot == 0) {
    new_name = fmt::format("{}.fixed", path_text(name));
  } else if (dot + 1 == name.size()) {
    new_name = fmt::format("{}.fixed", path_text(name.substr(0, dot)));
  } else {
    new_name =
        fmt::format("{}.fixed.{}", path_text(name.substr(0, dot)), path_text(name.substr(dot + 1)));
  }
  // The directory part keeps its raw bytes, since a replaced byte there would name another
  // directory. Trailing separators are dropped: "data/x.bed/" gives "data/x.fixed.bed".
  return input_path.substr(0, component.begin) + new_name;
}

std::string directory_of(const std::string& path) {
  const LastComponent component = last_component(path);
  // Stopping at 1 keeps the root: "/a.vcf" gives "/", while "d//a.vcf" shrinks from 3 to 1 and
  // gives "d".
  std::size_t end = component.begin;
  while (end > 1 && path[end - 1] == '/') --end;
  if (end == 0) return ".";
  return path.substr(0, end);
}

bool refers_to_same_file(const std::string& output, const std::string& input) {
  if (equal_components(output, input)) return true;
  const auto output_canonical = canonical(output);
  const auto input_canonical = canonical(input);
  // An output that does not exist yet ends here, as it cannot be the input.
  if (!output_canonical || !input_canonical) return false;
  if (std::string_view(output_canonical.get()) == std::string_view(input_canonical.get())) {
    return true;
  }
  // A hard link has its own canonical path but the same inode; writing to it would truncate the
  // input before it is read.
  struct stat output_stat {};
  struct stat input_stat {};
  // Inode numbers are unique only within one file system, so the device must match too.
  return stat(output.c_str(), &output_stat) == 0 && stat(input.c_str(), &input_stat) == 0 &&
         output_stat.st_dev == input_stat.st_dev && output_stat.st_ino == input_stat.st_ino;
}

bool names_standard_output(const std::string& output) {
  if (output == kStandardOutputArgument) return true;
  struct stat out {};
  struct stat path {};
  return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(output.c_str(), &path) == 0 &&
         out.st_dev == path.st_dev && out.st_ino == path.st_ino;
}

// `status` may come from an open descriptor while `path` is looked up now; if the name has since
// passed to another file, the answer is no.
bool is_regular_file_at(const struct stat& status, const std::string& path) {
  struct stat other {};
  return S_ISREG(status.st_mode) && ::stat(path.c_str(), &other) == 0 &&
         status.st_dev == other.st_dev && status.st_ino == other.st_ino;
}

}  // namespace seqvet
