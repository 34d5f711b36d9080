#include "input/hts/hts_stream.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <htslib/bgzf.h>
#include <htslib/cram.h>
#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/sam.h>
#include <htslib/vcf.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "input/hts/hts_environment.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

// Records are formatted into blocks of about this size, lent to the line reader whole.
constexpr std::size_t kBlockSize = 128 * 1024;

struct KString {
  kstring_t text = KS_INITIALIZE;
  KString() = default;
  KString(const KString&) = delete;
  KString& operator=(const KString&) = delete;
  ~KString() { ks_free(&text); }
  std::string_view view() const { return std::string_view(text.s ? text.s : "", text.l); }
};

bool is_remote(std::string_view location) {
  if (location.starts_with("file:")) return false;
  return location.find("://") != std::string_view::npos ||
         hisremote(std::string(location).c_str()) != 0;
}

bool is_readable_regular_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// Whether the UR of an @SQ line names a reference htslib can use on this machine without writing
// anything: a readable regular file (a FIFO or a device such as /dev/stdin could make the reading
// wait forever) with its index beside it (htslib would otherwise build and write one; a
// compressed FASTA needs its .gzi too).
bool is_local_reference(std::string_view location) {
  if (is_remote(location)) return false;
  if (location.starts_with("file:")) location.remove_prefix(5);
  if (location.empty()) return false;
  const std::string path(location);
  const bool compressed = path.ends_with(".gz") || path.ends_with(".bgz");
  return is_readable_regular_file(path) && is_readable_regular_file(path + ".fai") &&
         (!compressed || is_readable_regular_file(path + ".gzi"));
}

// The first @SQ line of a CRAM whose reference is not a readable local file by its UR, shown by
// its SN, M5 and UR; empty when every @SQ names one.
std::string reference_not_at_hand(sam_hdr_t* header) {
  const int count = sam_hdr_count_lines(header, "SQ");
  KString value;
  for (int i = 0; i < count; ++i) {
    if (sam_hdr_find_tag_pos(header, "SQ", i, "UR", &value.text) == 0 &&
        is_local_reference(value.view())) {
      continue;
    }
    std::string text = "@SQ";
    for (const char* key : {"SN", "M5", "UR"}) {
      if (sam_hdr_find_tag_pos(header, "SQ", i, key, &value.text) == 0) {
        fmt::format_to(std::back_inserter(text), " {}:{}", key, value.view());
      }
    }
    return text;
  }
  return {};
}

// htslib takes a reference from the UR of its @SQ line when the other places fail: it would fetch
// a URL there, and writes its own message for a missing file. URs other than readable local files
// are removed from the header the decoder reads.
void keep_local_references(htsFile* fp) {
  sam_hdr_t* header = cram_fd_get_header(fp->fp.cram);
  if (header == nullptr) return;
  KString value;
  for (int i = 0, count = sam_hdr_nref(header); i < count; ++i) {
    const char* name = sam_hdr_tid2name(header, i);
    if (name == nullptr) continue;
    if (sam_hdr_find_tag_id(header, "SQ", "SN", name, "UR", &value.text) == 0 &&
        !is_local_reference(value.view())) {
      (void)sam_hdr_remove_tag_id(header, "SQ", "SN", name, "UR");
    }
  }
}

class HtsStream final : public LendingStream {
 public:
  HtsStream(InputFile file, BinaryFormat format, std::string name, InputOptions options)
      : file_(std::move(file)), format_(format), name_(std::move(name)), options_(options) {}

  HtsStream(const HtsStream&) = delete;
  HtsStream& operator=(const HtsStream&) = delete;

  ~HtsStream() override {
    if (record_) bam_destroy1(record_);
    if (variant_) bcf_destroy(variant_);
    if (sam_header_) sam_hdr_destroy(sam_header_);
    if (vcf_header_) bcf_hdr_destroy(vcf_header_);
    if (fp_) hts_close(fp_);
    if (feeder_.joinable()) feeder_.join();  // its socket is closed: it stops at once
  }

  std::expected<std::string_view, IoError> next_block() override {
    if (!opened_) {
      opened_ = true;
      if (auto header = open(); !header) fail(header.error().text);
    }
    block_.clear();
    if (!ended_ && !failure_) fill_block();
    if (!block_.empty()) return std::string_view(block_);
    if (failure_) return std::unexpected(*failure_);
    return std::string_view();
  }

 private:
  std::string_view label() const { return binary_format_name(format_); }

  void fail(std::string reason) {
    if (!failure_) failure_ = IoError{fmt::format("{} {}", label(), reason)};
  }

  // A descriptor that reads the input from its first byte: the file's own, rewound, or, when it
  // cannot seek (a pipe) or the input starts inside the file (htslib's seeks count from the
  // file's first byte), a socket fed with the bytes looked at so far and the rest.
  std::expected<int, IoError> descriptor_from_start() {
    if (file_.origin() == 0) {
      const int fd = ::fcntl(file_.descriptor(), F_DUPFD_CLOEXEC, 0);
      if (fd < 0) return std::unexpected(os_error(errno));
      if (::lseek(fd, 0, SEEK_SET) == 0) return fd;
      ::close(fd);
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      return std::unexpected(os_error(errno));
    }
    try {
      start_feeder(ends[1]);
    } catch (const std::exception&) {  // no thread, or no memory for one
      ::close(ends[0]);
      ::close(ends[1]);
      return std::unexpected(os_error(EAGAIN));
    }
    return ends[0];
  }

  // Copies the input into the socket `out` on a thread of its own, then closes it.
  void start_feeder(int out) {
    feeder_ = std::thread([this, out] {
      std::string buffer(64 * 1024, '\0');
      for (;;) {
        auto got = file_.read(buffer.data(), buffer.size());
        if (!got) {
          const std::lock_guard lock(feed_mutex_);
          feed_error_ = got.error();
        }
        if (!got || *got == 0) break;
        std::string_view rest(buffer.data(), *got);
        while (!rest.empty()) {
          const ssize_t sent = ::send(out, rest.data(), rest.size(), MSG_NOSIGNAL);
          if (sent < 0 && errno == EINTR) continue;
          if (sent <= 0) break;  // the reader is gone
          rest.remove_prefix(static_cast<std::size_t>(sent));
        }
        if (!rest.empty()) break;
      }
      ::close(out);
    });
  }

  std::expected<void, IoError> open() {
    settle_htslib_environment();  // normally done by main before any thread
    auto fd = descriptor_from_start();
    if (!fd) return std::unexpected(fd.error());
    hFILE* raw = hdopen(*fd, "r");
    if (raw == nullptr) {
      const int error = errno;
      ::close(*fd);
      return std::unexpected(
          IoError{fmt::format("file cannot be opened: {}", os_error(error).text)});
    }
    const std::string fn = path_text(name_);
    fp_ = hts_hopen(raw, fn.c_str(), "r");
    if (fp_ == nullptr) {
      hclose_abruptly(raw);
      return std::unexpected(IoError{"file cannot be opened: its format is not recognised"});
    }
    // A CRAM is decoded with the reference of the run (--reference) when one is given.
    if (format_ == BinaryFormat::Cram && !options_.cram_reference.empty() &&
        hts_set_opt(fp_, CRAM_OPT_REFERENCE, options_.cram_reference.c_str()) != 0) {
      return std::unexpected(IoError{"file cannot be opened: the reference given cannot be read"});
    }
    // A missing end-of-file marker is noted now and reported after the last record.
    const int eof_marker = hts_check_EOF(fp_);
    eof_marker_missing_ = eof_marker == 0;
    eof_marker_present_ = eof_marker == 1;
    // htslib's decoding threads drop the blocks they decoded ahead when the data ends early, so
    // only a file whose end is known to be whole is decoded on them. A CRAM is never: its threaded
    // reader stops at the first end-of-file container, where the serial one reads on (a CRAM
    // concatenated with another), and the verdict must not depend on the thread count.
    if (options_.decoding_threads > 1 && eof_marker == 1 && format_ != BinaryFormat::Cram) {
      hts_set_threads(fp_, static_cast<int>(options_.decoding_threads));
    }
    // A failure below is explained by errno only when the header's own reading set it.
    errno = 0;
    if (format_ == BinaryFormat::Bcf) {
      vcf_header_ = bcf_hdr_read(fp_);
      if (vcf_header_ == nullptr) return std::unexpected(IoError{header_failure_reason()});
      if (bcf_hdr_format(vcf_header_, 0, &line_.text) < 0) {
        return std::unexpected(IoError{"header cannot be formatted"});
      }
      variant_ = bcf_init();
    } else {
      sam_header_ = sam_hdr_read(fp_);
      if (sam_header_ == nullptr) return std::unexpected(IoError{header_failure_reason()});
      if (format_ == BinaryFormat::Cram) keep_local_references(fp_);
      const char* text = sam_hdr_str(sam_header_);
      std::string_view header(text ? text : "", text ? sam_hdr_length(sam_header_) : 0);
      header = header.substr(0, header.find('\0'));  // BAM headers may be padded with NULs
      ks_clear(&line_.text);
      kputsn(header.data(), header.size(), &line_.text);
      if (!header.empty() && header.back() != '\n') kputc('\n', &line_.text);
      record_ = bam_init1();
    }
    if ((format_ == BinaryFormat::Bcf ? variant_ == nullptr : record_ == nullptr)) {
      return std::unexpected(IoError{"out of memory"});
    }
    header_pending_ = true;
    return {};
  }

  // Formats records into block_ until it is full, the records end or one cannot be read.
  void fill_block() {
    if (header_pending_) {
      header_pending_ = false;
      block_.append(line_.view());
    }
    while (block_.size() < kBlockSize) {
      errno = 0;
      const int got = format_ == BinaryFormat::Bcf ? bcf_read(fp_, vcf_header_, variant_)
                                                   : sam_read1(fp_, sam_header_, record_);
      if (got == -1) {
        ended_ = true;
        if (auto error = feeder_failure()) {
          fail(error->text);
        } else if (bgzf() != nullptr && bgzf()->errcode != 0) {
          fail(read_failure_reason());
        } else if (eof_marker_missing_ || (bgzf() != nullptr && !bgzf()->last_block_eof)) {
          fail("file has no end-of-file marker: it is probably truncated");
        }
        return;
      }
      if (got < -1) {
        fail(read_failure_reason());
        return;
      }
      ks_clear(&line_.text);
      const int formatted = format_ == BinaryFormat::Bcf
                                ? format_variant()
                                : sam_format1(sam_header_, record_, &line_.text);
      if (formatted < 0) {
        fail("record cannot be converted to text: it is invalid");
        return;
      }
      block_.append(line_.view());
      if (block_.back() != '\n') block_ += '\n';
    }
  }

  std::optional<IoError> feeder_failure() {
    const std::lock_guard lock(feed_mutex_);
    return feed_error_;
  }

  int format_variant() {
    // A contig the header does not define has no name to print.
    if (variant_->rid < 0 || variant_->rid >= vcf_header_->n[BCF_DT_CTG]) return -1;
    return vcf_format(vcf_header_, variant_, &line_.text);
  }

  std::string read_failure_reason() {
    if (auto error = feeder_failure()) return error->text;
    if (format_ == BinaryFormat::Cram && !options_.cram_reference.empty()) {
      return "record cannot be decoded with the reference given: the reference's bases are not "
             "the ones the file was written with, or the data is corrupt";
    }
    if (format_ == BinaryFormat::Cram) {
      const std::string missing = reference_not_at_hand(sam_header_);
      if (!missing.empty()) {
        return fmt::format(
            "record cannot be decoded: the reference sequence of {} was not found (only local "
            "references are used: REF_CACHE, REF_PATH and the UR of @SQ)",
            missing);
      }
      return "record cannot be decoded: the data is corrupt or truncated";
    }
    const int errcode = bgzf()->errcode;
    if ((errcode & BGZF_ERR_IO) && errno != 0) return os_error(errno).text;
    if (errcode != 0 && eof_marker_missing_) {
      return "file is truncated: its last BGZF block is incomplete and its end-of-file marker is "
             "missing";
    }
    if (errcode & (BGZF_ERR_CRC | BGZF_ERR_ZLIB)) {
      // Without the end-of-file marker to look at (a pipe), a cut block looks corrupt too.
      return eof_marker_present_ ? "data is corrupt: a BGZF block cannot be decoded"
                                 : "data is corrupt or truncated: a BGZF block cannot be decoded";
    }
    if (errcode & BGZF_ERR_HEADER) return "data is corrupt: invalid BGZF block header";
    if (errcode != 0) return "data cannot be read: a BGZF block is incomplete";
    return "record is incomplete or invalid";
  }

  std::string header_failure_reason() {
    if (auto error = feeder_failure()) return error->text;
    if (bgzf() != nullptr && bgzf()->errcode != 0) return read_failure_reason();
    if (eof_marker_missing_) return "header cannot be read: the file is truncated";
    return "header cannot be read: it is invalid";
  }

  // The compressed stream of a BAM or BCF file; nothing for CRAM.
  BGZF* bgzf() const { return format_ == BinaryFormat::Cram ? nullptr : fp_->fp.bgzf; }

  InputFile file_;
  BinaryFormat format_;
  std::string name_;
  InputOptions options_;
  std::thread feeder_;
  std::mutex feed_mutex_;
  std::optional<IoError> feed_error_;  // the feeder's read failure, guarded by feed_mutex_

  htsFile* fp_ = nullptr;
  sam_hdr_t* sam_header_ = nullptr;
  bcf_hdr_t* vcf_header_ = nullptr;
  bam1_t* record_ = nullptr;
  bcf1_t* variant_ = nullptr;
  KString line_;       // the header text, then each record's line
  std::string block_;  // lent to the reader until the next call

  bool opened_ = false;
  bool header_pending_ = false;
  bool ended_ = false;
  bool eof_marker_missing_ = false;  // looked for and not found
  bool eof_marker_present_ = false;  // looked for and found
  std::optional<IoError> failure_;
};

}  // namespace

std::unique_ptr<ByteStream> make_hts_stream(InputFile file, BinaryFormat format, std::string name,
                                            InputOptions options) {
  return std::make_unique<HtsStream>(std::move(file), format, std::move(name), options);
}

}  // namespace seqvet
