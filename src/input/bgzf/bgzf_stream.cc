#include "input/bgzf/bgzf_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "input/bgzf/bgzf_header.h"
#include "input/bgzf/bgzf_probe.h"
#include "input/gzip/block_inflater.h"
#include "input/gzip/gzip_decoder.h"
#include "input/read_size.h"
#include "utils/little_endian.h"
#include "utils/ordered_work_queue.h"

namespace seqvet {
namespace {

// A job is a run of whole blocks decoded by one thread: about this much text, so that threads
// meet once per few blocks rather than once per block.
constexpr std::size_t kJobText = 256 * 1024;
// ... or about this much compressed data, whichever comes first: blocks of little or no text
// (empty ones) must not gather the whole file into one job.
constexpr std::size_t kJobCompressed = 256 * 1024;
// The largest text of one BGZF block (ISIZE).
constexpr std::size_t kMaxBlockText = 64 * 1024;
// Compressed input is read this much at a time.
constexpr std::size_t kReadSize = 128 * 1024;
// A member's trailer: CRC-32 and ISIZE.
constexpr std::size_t kTrailerSize = 8;

// One BGZF block of a job: where it lies in the job's compressed bytes and in its text.
struct Block {
  std::size_t offset;       // in Job::compressed
  std::size_t size;         // header, data and trailer
  std::size_t header_size;  // where the DEFLATE data starts
  std::size_t text_offset;  // in Job::text
  std::uint32_t text_size;
  std::uint32_t crc;
};

struct Job {
  std::uint64_t seq = 0;         // its place in the input, from 0
  std::vector<char> compressed;  // whole blocks, as read
  std::vector<Block> blocks;
  std::unique_ptr<char[]> text = std::make_unique<char[]>(kJobText + kMaxBlockText);
  std::size_t text_size = 0;
  std::size_t decoded = 0;  // blocks decoded and checked, from the first
  // No job follows this one: after its blocks the input ends (`ends_input`) or goes on with
  // something the scanner would not take as a block, decoded serially.
  bool last = false;
  bool ends_input = false;
};

// Compressed bytes kept in memory, then the rest of the input: what the serial decoder reads
// when it takes over.
class ResumedInput final : public ByteStream {
 public:
  ResumedInput(std::vector<char> kept, std::unique_ptr<ByteStream> rest)
      : kept_(std::move(kept)), rest_(std::move(rest)) {}

  std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) override {
    if (pos_ < kept_.size()) {
      const std::size_t n = std::min(capacity, kept_.size() - pos_);
      std::memcpy(out, kept_.data() + pos_, n);
      pos_ += n;
      return n;
    }
    return rest_->read(out, capacity);
  }

 private:
  std::vector<char> kept_;
  std::size_t pos_ = 0;
  std::unique_ptr<ByteStream> rest_;
};

class BgzfStream final : public LendingStream {
 public:
  BgzfStream(std::unique_ptr<ByteStream> compressed, BgzfHelperHook hook)
      : input_(std::move(compressed)), hook_(hook) {}

  // Makes the jobs and starts the helpers. The reader decodes whatever no helper takes, so a
  // helper the system refuses to start (or has no memory for) is only a helper fewer; without
  // memory for the jobs the input goes to the serial decoder whole.
  void start(unsigned helpers) {
    const std::size_t depth = helpers == 0 ? 1 : 2 * (helpers + 1) + 1;
    queue_ = Queue::create(helpers, depth, CallerRuns::WhenWaiting,
                           [this](BlockInflater& inflater, Job& job, const StopFlag& stop) {
                             decode(job, inflater, stop);
                           });
    if (!queue_) {
      serial_ = std::make_unique<GzipDecoder>(std::move(input_));
      serial_buffer_ = std::make_unique<char[]>(kTextReadSize);
    }
  }

  std::expected<std::string_view, IoError> next_block() override {
    for (;;) {
      if (serial_) return next_serial_block();
      switch (after_) {
        case After::NextJob:
          break;
        case After::End:
          return std::string_view();
        case After::Serial:
          switch_to_serial();
          continue;
      }
      if (current_ != nullptr) queue_->recycle(*current_);
      form_jobs();
      // Never empty: the last job formed is taken before after_ leaves NextJob.
      Job& job = *queue_->take().job;
      current_ = &job;
      // A job that failed (no memory on its thread, say) has its blocks decoded up to `decoded`.
      const bool whole = job.decoded == job.blocks.size();
      const std::size_t good_text = whole ? job.text_size : job.blocks[job.decoded].text_offset;
      if (!whole || (job.last && !job.ends_input)) {
        after_ = After::Serial;
        serial_job_ = &job;
        serial_block_ = job.decoded;
      } else if (job.last) {
        after_ = After::End;
      }
      if (good_text > 0) return std::string_view(job.text.get(), good_text);
    }
  }

 private:
  enum class After { NextJob, End, Serial };
  using Queue = OrderedWorkQueue<Job, BlockInflater>;

  // Forms jobs from the input into every free slot of the queue, up to the last job.
  void form_jobs() {
    while (!scan_stopped_) {
      Job* job = queue_->acquire();
      if (job == nullptr) return;
      job->seq = next_form_++;
      form(*job);
      if (job->last) scan_stopped_ = true;
      queue_->submit(*job);
    }
  }

  // From the first block of serial_job_ not decoded, the rest of the input goes to GzipDecoder:
  // the compressed bytes already read (that block on, the later jobs, the scanner's pending
  // bytes), then the input itself.
  void switch_to_serial() {
    queue_->stop();  // the jobs not yet decoded stay so
    std::vector<char> kept;
    const Job& first = *serial_job_;
    const std::size_t from = serial_block_ < first.blocks.size()
                                 ? first.blocks[serial_block_].offset
                                 : first.compressed.size();
    kept.insert(kept.end(), first.compressed.begin() + static_cast<std::ptrdiff_t>(from),
                first.compressed.end());
    for (auto later = queue_->take(); later.job != nullptr; later = queue_->take()) {
      kept.insert(kept.end(), later.job->compressed.begin(), later.job->compressed.end());
    }
    kept.insert(kept.end(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_pos_),
                pending_.end());
    // Blocks taken before mean the serial decoder starts after a member of the stream.
    const bool after_member = first.seq > 0 || from > 0;
    current_ = nullptr;
    serial_job_ = nullptr;
    queue_.reset();
    serial_ = std::make_unique<GzipDecoder>(
        std::make_unique<ResumedInput>(std::move(kept), std::move(input_)), after_member);
    serial_buffer_ = std::make_unique<char[]>(kTextReadSize);
  }

  std::expected<std::string_view, IoError> next_serial_block() {
    auto got = serial_->read(serial_buffer_.get(), kTextReadSize);
    if (!got) return std::unexpected(got.error());
    return std::string_view(serial_buffer_.get(), *got);
  }

  // --- the scanner, on the reader's thread ------------------------------------------------------

  // Makes at least `count` input bytes available in pending_, unless the input ends or fails
  // first; returns how many are available.
  std::size_t ensure(std::size_t count) {
    while (pending_.size() - pending_pos_ < count && !input_done_) {
      if (pending_pos_ > 0) {
        pending_.erase(pending_.begin(),
                       pending_.begin() + static_cast<std::ptrdiff_t>(pending_pos_));
        pending_pos_ = 0;
      }
      const std::size_t have = pending_.size();
      pending_.resize(have + std::max(kReadSize, count - have));
      auto got = input_->read(pending_.data() + have, pending_.size() - have);
      pending_.resize(have + (got ? *got : 0));
      // At the end, and after a read failure (the serial decoder meets it again), no more is read.
      if (!got) input_failed_ = true;
      if (!got || *got == 0) input_done_ = true;
    }
    return pending_.size() - pending_pos_;
  }

  // Takes whole blocks from the input into `job` until it holds about kJobText of text or
  // kJobCompressed of compressed data. Stops at the end of the input, and before anything that
  // is not a plain BGZF block whose bytes are all there (the serial decoder will judge it). When
  // memory runs out, the job ends after its last whole block and is the last: the serial decoder
  // goes on from the first block not taken, so the text stays exact.
  void form(Job& job) {
    job.compressed.clear();
    job.blocks.clear();
    job.text_size = 0;
    job.decoded = 0;
    job.last = false;
    job.ends_input = false;
    try {
      take_blocks(job);
    } catch (const std::bad_alloc&) {
      // The block being added may be in `compressed` without its entry in `blocks`; the input
      // position has not passed it.
      job.compressed.resize(job.blocks.empty() ? 0
                                               : job.blocks.back().offset + job.blocks.back().size);
      job.last = true;
      job.ends_input = false;
    }
  }

  void take_blocks(Job& job) {
    while (job.text_size < kJobText && job.compressed.size() < kJobCompressed) {
      const std::size_t available = ensure(12);
      if (available == 0) {
        job.last = true;
        job.ends_input = !input_failed_;
        return;
      }
      const std::size_t extent =
          bgzf_header_extent(std::string_view(pending_.data() + pending_pos_, available));
      const std::size_t header_available = ensure(extent);
      const char* head = pending_.data() + pending_pos_;
      const auto header = read_bgzf_header(std::string_view(head, header_available));
      if (!header || header->header_size == 0 ||
          header->block_size < header->header_size + kTrailerSize ||
          ensure(header->block_size) < header->block_size) {
        job.last = true;
        return;
      }
      head = pending_.data() + pending_pos_;
      const std::uint32_t text_size = little_endian_32(head + header->block_size - 4);
      if (text_size > kMaxBlockText) {
        job.last = true;
        return;
      }
      Block block;
      block.offset = job.compressed.size();
      block.size = header->block_size;
      block.header_size = header->header_size;
      block.text_offset = job.text_size;
      block.text_size = text_size;
      block.crc = little_endian_32(head + header->block_size - 8);
      job.compressed.insert(job.compressed.end(), head, head + header->block_size);
      job.blocks.push_back(block);
      job.text_size += text_size;
      pending_pos_ += header->block_size;
    }
  }

  // --- on the thread that runs the job ----------------------------------------------------------

  // Decodes the job's blocks in order up to the first that fails; what the hook throws leaves
  // the rest undecoded the same way.
  void decode(Job& job, BlockInflater& inflater, const StopFlag& stop) const {
    for (const Block& block : job.blocks) {
      if (stop.requested()) return;
      if (hook_ != nullptr) hook_();
      const std::string_view data(job.compressed.data() + block.offset + block.header_size,
                                  block.size - block.header_size - kTrailerSize);
      if (!inflater.inflate(data, job.text.get() + block.text_offset, block.text_size, block.crc)) {
        return;
      }
      ++job.decoded;
    }
  }

  std::unique_ptr<ByteStream> input_;
  const BgzfHelperHook hook_;

  // The scanner's state (see form()).
  std::vector<char> pending_;  // input read but not yet in a job, from pending_pos_
  std::size_t pending_pos_ = 0;
  bool input_done_ = false;
  bool input_failed_ = false;  // the input reported an error, left for the serial decoder
  std::uint64_t next_form_ = 0;
  bool scan_stopped_ = false;  // the last job is formed

  // The reader's state.
  Job* current_ = nullptr;  // the job whose text was lent last
  After after_ = After::NextJob;
  const Job* serial_job_ = nullptr;
  std::size_t serial_block_ = 0;
  std::unique_ptr<ByteStream> serial_;
  std::unique_ptr<char[]> serial_buffer_;

  std::unique_ptr<Queue> queue_;  // first to go: its workers stop before the rest
};

}  // namespace

std::unique_ptr<ByteStream> make_probed_bgzf_stream(std::unique_ptr<ByteStream> compressed,
                                                    unsigned helpers, BgzfHelperHook hook) {
  auto stream = std::make_unique<BgzfStream>(std::move(compressed), hook);
  stream->start(helpers);
  return stream;
}

std::unique_ptr<ByteStream> make_bgzf_stream(std::unique_ptr<ByteStream> compressed,
                                             unsigned helpers) {
  return make_probed_bgzf_stream(std::move(compressed), helpers, nullptr);
}

}  // namespace seqvet
