#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linters/lint_context.h"

namespace seqvet {

class ReadPair;

// One file of a pair of FASTQ files checked in step, as its linter sees it. The two files are
// linted at the same time on two threads: the first file's side hands each record's read name and
// line to the second's through a bounded queue, and the second's side compares them. Each side
// reports in its own file: the second file the first record whose name differs from its mate's
// (once), and the file that ends first that it does.
class ReadPairSide {
 public:
  // The header line of each record, in order.
  void on_record(LintContext& ctx, std::string_view header_line);
  // The end of the file's lines (or a stop at the error limit or a read failure, after which
  // the file is no longer compared).
  void on_end(LintContext& ctx);
  // Ends this side when the file was not linted as FASTQ (it could not be opened, or holds
  // another format): the other file is then checked on its own. Does nothing after on_end.
  void finish_unused();

 private:
  friend class ReadPair;
  ReadPairSide(ReadPair& pair, bool first) : pair_(pair), first_(first) {}

  ReadPair& pair_;
  bool first_;
  bool finished_ = false;
  std::uint64_t records_ = 0;
  bool diverged_ = false;  // the second side reported the first difference
  bool following_ = true;  // the second side still takes the first's names
};

// Two FASTQ files checked as a pair, shown as `first_path` and `second_path` in messages.
// With `take_turns` (a thread budget of one), the two threads never run at once: the first side
// runs until its queue is full or it ends, then the second until it has taken every name queued
// or ends, and so on; the second side's thread calls `second_waits_its_turn()` before it starts.
class ReadPair {
 public:
  ReadPair(std::string first_path, std::string second_path, bool take_turns = false);
  ReadPair(const ReadPair&) = delete;
  ReadPair& operator=(const ReadPair&) = delete;

  ReadPairSide& first() { return first_; }
  ReadPairSide& second() { return second_; }
  // Waits until the first side hands the turn over (returns at once without `take_turns`).
  void second_waits_its_turn();

 private:
  friend class ReadPairSide;
  enum class State { kRunning, kEnded, kAbandoned };
  struct Entry {
    std::uint32_t name_offset;
    std::uint32_t name_size;
    std::uint64_t line;
  };
  struct Batch {
    std::string names;
    std::vector<Entry> entries;
  };
  static constexpr std::size_t kBatchRecords = 4096;
  static constexpr std::size_t kQueuedBatches = 4;

  void add_name(std::string_view name, std::uint64_t line);
  void publish();
  // The first file's next name and line, waiting for it; nothing once the first file has no more.
  std::optional<Entry> next_entry(std::string_view& name);
  void end_first(State state);
  void end_second(State state);

  // Under mutex_: whether `first` may run now; hands the turn to the other side when this one is
  // about to wait for it.
  bool my_turn(bool first) const { return !take_turns_ || first_turn_ == first; }
  void hand_over_turn(bool first);

  std::string first_path_;
  std::string second_path_;
  const bool take_turns_;
  ReadPairSide first_{*this, true};
  ReadPairSide second_{*this, false};

  Batch filling_;  // the first side's
  Batch reading_;  // the second side's
  std::size_t read_index_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_:
  std::deque<Batch> queue_;
  std::vector<Batch> spare_;
  State first_state_ = State::kRunning;
  State second_state_ = State::kRunning;
  bool first_turn_ = true;
  // The line of the second file's record that the first file lacks, when the first ended first.
  std::optional<std::uint64_t> first_short_at_;
};

}  // namespace seqvet
