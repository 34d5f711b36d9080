/*
 * Works out how many threads to use. The processor count is the size of the process's affinity
 * mask, lowered to the tightest cgroup v2 CPU quota and computed once. An explicit request
 * bypasses that count up to a fixed cap, while the share for one file is held within it.
 */
#include "utils/thread_budget.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace seqvet {
namespace {

constexpr unsigned kMaxThreads = 1u << 16;

// The whole text must be digits, so "max" gives nullopt.
std::optional<std::uint64_t> parse_count(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A file that cannot be opened gives an empty string, which processors_of_cpu_max treats as no
// limit.
std::string read_small_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The smallest CPU quota of the cgroup v2 this process is in and of those above it.
std::optional<unsigned> cgroup_quota() {
  const std::string membership = read_small_file("/proc/self/cgroup");
  std::string_view rest = membership;
  std::optional<unsigned> quota;
  while (!rest.empty()) {
    const std::size_t eol = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(std::min(eol + 1, rest.size()));
    if (!line.starts_with("0::")) continue;  // the unified (v2) hierarchy
    std::string group(line.substr(3));
    // Walks up to the root, since a parent's quota binds its children too: "/a/b", then "/a", then
    // the empty path.
    for (;;) {
      if (const auto cpus = processors_of_cpu_max(read_small_file(
              "/sys/fs/cgroup" + (group == "/" ? std::string() : group) + "/cpu.max"))) {
        quota = std::min(quota.value_or(*cpus), *cpus);
      }
      if (group.empty() || group == "/") break;
      group.resize(group.rfind('/'));
    }
  }
  return quota;
}

}  // namespace

std::optional<unsigned> processors_of_cpu_max(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto quota = parse_count(text.substr(0, space));
  const auto period = parse_count(text.substr(space + 1));
  if (!quota || !period || *period == 0) return std::nullopt;  // "max": no limit
  // Rounds up, so a quota of 150000 per 100000 gives 2; a quota of 0 is raised to 1 below.
  const std::uint64_t cpus = (*quota + *period - 1) / *period;
  return static_cast<unsigned>(std::clamp<std::uint64_t>(cpus, 1, kMaxThreads));
}

unsigned available_processors() {
  // Initialised on the first call, so later changes to affinity or quota go unnoticed.
  static const unsigned processors = [] {
    unsigned count = 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    // If this call fails, the count stays 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
      count = static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    }
    if (const auto quota = cgroup_quota()) count = std::min(count, *quota);
    return count;
  }();
  return processors;
}

unsigned thread_budget(unsigned requested) {
  return requested != 0 ? std::min(requested, kMaxThreads) : available_processors();
}

// The upper bound is never below 1, as clamp needs; with 8 processors, a share of 0 gives 1 and 12
// gives 8.
unsigned threads_for_one_file(unsigned share) {
  return std::clamp(share, 1u, available_processors());
}

}  // namespace seqvet
