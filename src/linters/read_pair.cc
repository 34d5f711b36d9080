/*
 * Compares the read names of two FASTQ files in step while each is linted on its own thread. The
 * first side's names collect in filling_, pass in batches through queue_ and are read from
 * reading_ by the second side, which gives emptied batches back through spare_. mutex_ guards the
 * queue, spares, states and turn; filling_ and reading_ each belong to one side and need no lock.
 * Each side must finish by on_end or finish_unused, since the other may be waiting for its state
 * to leave kRunning.
 */
#include "linters/read_pair.h"

#include <utility>

#include "utils/path_text.h"

namespace seqvet {
namespace {

// A record's read name as written: the header after its '@', up to the first blank.
std::string_view read_name(std::string_view header_line) {
  if (header_line.starts_with('@')) header_line.remove_prefix(1);
  // A plain loop: find_first_of calls memchr once per byte of the name.
  std::size_t end = 0;
  while (end < header_line.size() && header_line[end] != ' ' && header_line[end] != '\t') ++end;
  return header_line.substr(0, end);
}

// The name mates share: without a trailing /1 or /2.
std::string_view mate_name(std::string_view name) {
  // The name "r7/1" gives "r7", while "a/3" and a bare "1" stay whole.
  if (name.size() >= 2 && name[name.size() - 2] == '/' &&
      (name.back() == '1' || name.back() == '2')) {
    name.remove_suffix(2);
  }
  return name;
}

constexpr std::string_view kOutOfStepHelp =
    "The files of a pair hold the two reads of each fragment at the same record: make them again "
    "together from their source, or pair them again by read name";
constexpr std::string_view kEndsEarlyHelp =
    "The files of a pair hold the same number of records: one of them was cut short or lost "
    "records";

}  // namespace

ReadPair::ReadPair(std::string first_path, std::string second_path, bool take_turns)
    : first_path_(path_text(first_path)),
      second_path_(path_text(second_path)),
      take_turns_(take_turns) {}

void ReadPair::second_waits_its_turn() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return my_turn(false); });
}

// Does nothing unless the caller holds the turn, so a side that ends while the other runs does not
// take the turn from it. Without take_turns_ the flag still flips, but my_turn ignores it.
void ReadPair::hand_over_turn(bool first) {
  if (first_turn_ != first) return;
  first_turn_ = !first;
  changed_.notify_all();
}

void ReadPairSide::on_record(LintContext& ctx, std::string_view header_line) {
  ++records_;
  const std::string_view name = read_name(header_line);
  if (first_) {
    pair_.add_name(name, ctx.line_number);
    return;
  }
  if (!following_) return;
  std::string_view mate;
  const auto entry = pair_.next_entry(mate);
  // No entry means the first side is done and its queue drained. Only a complete first file proves
  // that this record has no mate; after kAbandoned the rest is unknown.
  if (!entry) {
    following_ = false;
    const std::lock_guard lock(pair_.mutex_);
    if (pair_.first_state_ == ReadPair::State::kEnded) pair_.first_short_at_ = ctx.line_number;
    pair_.changed_.notify_all();
    return;
  }
  // One extra or lost record shifts the pairs after it, so only the first difference is reported,
  // but names are still taken so that on_end can compare the lengths.
  if (!diverged_ && mate_name(name) != mate_name(mate)) [[unlikely]] {
    diverged_ = true;
    ctx.add({.rule = rule("FQ007"),
             .severity = Severity::Error,
             .col = 2,
             .content = header_line,
             .help = kOutOfStepHelp},
            "Read '{}' of record {} does not match its mate '{}' on line {} of '{}': the paired "
            "files are out of step from here on",
            name, records_, mate, entry->line, std::string_view(pair_.first_path_));
  }
}

void ReadPairSide::on_end(LintContext& ctx) {
  if (finished_) return;
  finished_ = true;
  // After a stop the rest of the file is unknown: it is no longer compared.
  const bool complete = !ctx.stopped_at_limit && !ctx.read_failed;
  const ReadPair::State state = complete ? ReadPair::State::kEnded : ReadPair::State::kAbandoned;
  if (first_) {
    // The last batch may be partly filled, so it is published before the state changes: once the
    // state has left kRunning, an empty queue means no more names.
    pair_.publish();
    pair_.end_first(state);
    if (!complete) return;
    // Waits for the second side to end or to meet a record past the first's last, as only then is
    // it known whether this file is the shorter.
    std::unique_lock lock(pair_.mutex_);
    pair_.changed_.wait(lock, [&] {
      return pair_.second_state_ != ReadPair::State::kRunning ||
             (pair_.first_short_at_ && pair_.my_turn(true));
    });
    const std::optional<std::uint64_t> short_at = pair_.first_short_at_;
    lock.unlock();
    if (short_at) {
      ctx.add({.rule = rule("FQ008"), .severity = Severity::Error, .help = kEndsEarlyHelp},
              "File ends after {} records, but its mate '{}' goes on (record {} on line {})",
              records_, std::string_view(pair_.second_path_), records_ + 1, *short_at);
    }
    return;
  }
  if (complete && following_) {
    std::string_view mate;
    if (const auto entry = pair_.next_entry(mate)) {
      ctx.add({.rule = rule("FQ008"), .severity = Severity::Error, .help = kEndsEarlyHelp},
              "File ends after {} records, but its mate '{}' goes on (record {} on line {})",
              records_, std::string_view(pair_.first_path_), records_ + 1, entry->line);
    }
  }
  pair_.end_second(state);
}

void ReadPairSide::finish_unused() {
  if (finished_) return;
  finished_ = true;
  if (first_) {
    pair_.end_first(ReadPair::State::kAbandoned);
  } else {
    pair_.end_second(ReadPair::State::kAbandoned);
  }
}

void ReadPair::add_name(std::string_view name, std::uint64_t line) {
  // Entries hold offsets rather than views, because appending can move the buffer of names.
  filling_.entries.push_back({static_cast<std::uint32_t>(filling_.names.size()),
                              static_cast<std::uint32_t>(name.size()), line});
  filling_.names.append(name);
  if (filling_.entries.size() >= kBatchRecords) publish();
}

void ReadPair::publish() {
  if (filling_.entries.empty()) return;
  std::unique_lock lock(mutex_);
  // With a full queue the second side has to run to make room; keeping the turn here would leave
  // both sides waiting.
  if (queue_.size() >= kQueuedBatches) hand_over_turn(true);
  changed_.wait(lock, [&] {
    return (queue_.size() < kQueuedBatches && my_turn(true)) || second_state_ != State::kRunning;
  });
  if (second_state_ != State::kRunning) {
    // Nobody takes the names any more.
    filling_.names.clear();
    filling_.entries.clear();
    return;
  }
  queue_.push_back(std::move(filling_));
  if (!spare_.empty()) {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  } else {
    filling_ = Batch();
  }
  filling_.names.clear();
  filling_.entries.clear();
  changed_.notify_all();
}

std::optional<ReadPair::Entry> ReadPair::next_entry(std::string_view& name) {
  if (read_index_ >= reading_.entries.size()) {
    std::unique_lock lock(mutex_);
    if (!reading_.entries.empty()) spare_.push_back(std::move(reading_));
    reading_ = Batch();
    read_index_ = 0;
    if (queue_.empty()) hand_over_turn(false);
    changed_.wait(lock, [&] {
      return (!queue_.empty() && my_turn(false)) || first_state_ != State::kRunning;
    });
    // A first side that has ended may still have batches queued: they are drained before the end
    // is told.
    if (queue_.empty()) return std::nullopt;
    reading_ = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
  }
  const Entry entry = reading_.entries[read_index_++];
  // The view points into reading_ and holds until a later call moves on to another batch.
  name = std::string_view(reading_.names).substr(entry.name_offset, entry.name_size);
  return entry;
}

void ReadPair::end_first(State state) {
  const std::lock_guard lock(mutex_);
  first_state_ = state;
  hand_over_turn(true);
  changed_.notify_all();
}

void ReadPair::end_second(State state) {
  const std::lock_guard lock(mutex_);
  second_state_ = state;
  hand_over_turn(false);
  changed_.notify_all();
}

}  // namespace seqvet
