#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace seqvet {

// What a progress line shows at one moment.
struct ProgressSnapshot {
  std::size_t files_done = 0;
  std::size_t files_total = 0;
  std::uint64_t bytes_read = 0;
  std::optional<std::uint64_t> bytes_total;  // unknown when an input has no size (a pipe)
  double elapsed_seconds = 0;
};

// The progress line for `snapshot`, at most `width` columns (0: no limit), for example
// "Checking 3/24 files, 1.21 GB of 4.50 GB, 312 MB/s, 12s".
std::string progress_text(const ProgressSnapshot& snapshot, std::size_t width);

// Counters the workers of a check run update as they read, and a thread that shows them as one
// line on standard error, redrawn a few times per second once the run has lasted about a second,
// and erased by finish(). Workers only touch relaxed atomics: one update per read buffer.
class ProgressDisplay {
 public:
  // `paths` are the files of the run, whose sizes make the total: nothing for an input without a
  // known size (standard input), "" for one that will not be read.
  explicit ProgressDisplay(std::vector<std::optional<std::string>> paths);
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;
  ~ProgressDisplay();

  // The counter of the bytes read from file `index`, for its reader.
  std::atomic<std::uint64_t>* bytes_counter(std::size_t index) { return &bytes_[index]; }

  // File `index` is done: it counts whole, however much of it was read.
  void file_done(std::size_t index);

  // Stops the thread and erases the line if one was drawn. Idempotent.
  void finish();

 private:
  static constexpr std::uint64_t kDone = std::uint64_t{1} << 63;

  void run();
  ProgressSnapshot snapshot(const std::vector<std::optional<std::uint64_t>>& sizes) const;

  std::vector<std::optional<std::string>> paths_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> bytes_;  // per file; kDone set when finished
  std::atomic<std::size_t> files_done_{0};
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> stopping_{false};  // set under mutex_, also read without it
  std::thread thread_;
};

}  // namespace seqvet
