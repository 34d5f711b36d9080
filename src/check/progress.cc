#include "check/progress.h"

#include <fmt/format.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string_view>

namespace seqvet {
namespace {

using namespace std::chrono_literals;

constexpr auto kFirstDraw = 1s;
constexpr auto kRedraw = 250ms;
constexpr std::string_view kErase = "\r\x1b[K";

// Decimal units, three significant digits from 1 kB on: "812 B", "1.21 GB", "312 MB".
std::string byte_text(double bytes) {
  static constexpr const char* kUnits[] = {"B", "kB", "MB", "GB", "TB", "PB"};
  std::size_t unit = 0;
  while (bytes >= 999.5 && unit + 1 < std::size(kUnits)) {
    bytes /= 1000;
    ++unit;
  }
  if (unit == 0) return fmt::format("{:.0f} B", bytes);
  const int decimals = bytes < 9.995 ? 2 : bytes < 99.95 ? 1 : 0;
  return fmt::format("{:.{}f} {}", bytes, decimals, kUnits[unit]);
}

std::string duration_text(double seconds) {
  const auto whole = static_cast<long long>(seconds);
  if (whole < 60) return fmt::format("{}s", whole);
  if (whole < 3600) return fmt::format("{}m{:02}s", whole / 60, whole % 60);
  return fmt::format("{}h{:02}m{:02}s", whole / 3600, whole / 60 % 60, whole % 60);
}

// The size of a regular file; 0 for "", nothing when unknown (a pipe, a device, no such file).
std::optional<std::uint64_t> file_size(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  if (path->empty()) return 0;
  struct stat status {};
  if (::stat(path->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::size_t terminal_width() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 0;
  return size.ws_col;
}

// Writes all of `text` to standard error; a failure only costs the line.
void write_stderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string progress_text(const ProgressSnapshot& snapshot, std::size_t width) {
  std::string text =
      fmt::format("Checking {}/{} files, ", snapshot.files_done, snapshot.files_total);
  text += byte_text(static_cast<double>(snapshot.bytes_read));
  text += snapshot.bytes_total
              ? fmt::format(" of {}", byte_text(static_cast<double>(*snapshot.bytes_total)))
              : std::string(" read");
  if (snapshot.elapsed_seconds > 0) {
    text += fmt::format(
        ", {}/s", byte_text(static_cast<double>(snapshot.bytes_read) / snapshot.elapsed_seconds));
  }
  text += ", " + duration_text(snapshot.elapsed_seconds);
  // The line must never wrap: a carriage return cannot go back to the row above.
  if (width > 0 && text.size() >= width) text.resize(width - 1);
  return text;
}

ProgressDisplay::ProgressDisplay(std::vector<std::optional<std::string>> paths)
    : paths_(std::move(paths)),
      bytes_(std::make_unique<std::atomic<std::uint64_t>[]>(paths_.size())),
      start_(std::chrono::steady_clock::now()),
      thread_([this] { run(); }) {}

ProgressDisplay::~ProgressDisplay() { finish(); }

void ProgressDisplay::file_done(std::size_t index) {
  bytes_[index].fetch_or(kDone, std::memory_order_relaxed);
  files_done_.fetch_add(1, std::memory_order_relaxed);
}

void ProgressDisplay::finish() {
  {
    std::lock_guard lock(mutex_);
    stopping_.store(true, std::memory_order_relaxed);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

ProgressSnapshot ProgressDisplay::snapshot(
    const std::vector<std::optional<std::uint64_t>>& sizes) const {
  ProgressSnapshot now;
  now.files_total = paths_.size();
  now.files_done = files_done_.load(std::memory_order_relaxed);
  std::uint64_t total = 0;
  bool total_known = true;
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    const std::uint64_t value = bytes_[i].load(std::memory_order_relaxed);
    const std::uint64_t read = value & ~kDone;
    if (sizes[i]) {
      // A file that ends early (--max-errors) or is read by a library counts whole when done.
      now.bytes_read += (value & kDone) ? *sizes[i] : std::min(read, *sizes[i]);
      total += *sizes[i];
    } else {
      now.bytes_read += read;
      total_known = false;
    }
  }
  if (total_known) now.bytes_total = total;
  now.elapsed_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return now;
}

void ProgressDisplay::run() {
  // The sizes are gathered here, off the workers' path, while the first second passes.
  std::vector<std::optional<std::uint64_t>> sizes;
  sizes.reserve(paths_.size());
  for (const auto& path : paths_) {
    // A short run over many files must not wait for their sizes.
    if (stopping_.load(std::memory_order_relaxed)) return;
    sizes.push_back(file_size(path));
  }

  const auto stopped = [this] { return stopping_.load(std::memory_order_relaxed); };
  std::unique_lock lock(mutex_);
  if (wake_.wait_until(lock, start_ + kFirstDraw, stopped)) return;
  std::string line;
  do {
    line.assign(kErase);
    line += progress_text(snapshot(sizes), terminal_width());
    write_stderr(line);
  } while (!wake_.wait_for(lock, kRedraw, stopped));
  write_stderr(kErase);
}

}  // namespace seqvet
