/*
 * Opens a reference either as a list of contig names and lengths or as a FASTA file whose bases
 * can be read by position. Both ways fill contigs_ first and then call index_names(), which builds
 * the name lookup and the list of MD5 texts by position in contigs_; that vector must not change
 * afterwards. For a FASTA file, an index beside it is used when readable, else one is built by
 * reading the whole text. Last comes a path that htslib can open with its index files, which needs
 * the finished contigs_.
 */
#include "genome/reference_genome.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <htslib/hts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "utils/io_error.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

// The whole of a small file (an index, a sizes list).
std::expected<std::string, std::string> read_small_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error(errno).text);
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, because close() may change errno.
      const int error = errno;
      ::close(fd);
      return std::unexpected(os_error(error).text);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

bool is_readable_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

bool write_file(const std::string& path, std::string_view bytes) {
  // O_EXCL makes an existing file a failure instead of overwriting it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  while (!bytes.empty() && ok) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    // A write may take only part of the bytes, so the loop goes on with the rest; a result of 0
    // counts as a failure and keeps it from spinning.
    ok = put > 0;
    if (ok) bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return ::close(fd) == 0 && ok;
}

void put_u64(std::string& out, std::uint64_t value) {
  // Lowest byte first whatever the machine's byte order, as the .gzi format asks: 258 becomes 02
  // 01 and six zero bytes.
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The .gzi of a BGZF text: the number of blocks after the first, then the file and text offsets
// where each of them starts.
std::string bgzf_index_bytes(const std::vector<BgzfBlock>& blocks) {
  std::string bytes;
  put_u64(bytes, blocks.empty() ? 0 : blocks.size() - 1);
  // The first block is left out because it starts at 0 in both the file and the text.
  for (std::size_t i = 1; i < blocks.size(); ++i) {
    put_u64(bytes, blocks[i].file_offset);
    put_u64(bytes, blocks[i].text_offset);
  }
  return bytes;
}

// NAME TAB LENGTH, with any further columns (a .fai) ignored.
std::expected<std::vector<FastaIndexEntry>, std::string> parse_sizes(std::string_view text) {
  std::vector<FastaIndexEntry> entries;
  std::uint64_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const std::string_view line = take_index_line(text);
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    const std::string_view name = line.substr(0, tab);
    const std::string_view length =
        tab == std::string_view::npos
            ? std::string_view()
            : line.substr(tab + 1).substr(0, line.substr(tab + 1).find('\t'));
    // Only the name and length are set. With line_bases at 0, offset_of() would divide by zero, so
    // it must not be called on these entries.
    FastaIndexEntry entry;
    entry.name = name;
    if (name.empty() || !read_u64(length, entry.length) || length.starts_with('+')) {
      return std::unexpected(fmt::format(
          "line {} is not a contig name and its length separated by a TAB", line_number));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

ReferenceGenome::~ReferenceGenome() {
  // Without a temporary directory, htslib_path_ may be the user's own FASTA file, which must not
  // be removed.
  if (temporary_directory_.empty()) return;
  for (const char* suffix : {"", ".fai", ".gzi"}) {
    (void)::unlink((htslib_path_ + suffix).c_str());
  }
  (void)::rmdir(temporary_directory_.c_str());
}

void ReferenceGenome::index_names() {
  positions_.reserve(contigs_.size());
  // emplace() leaves an existing key alone, so a repeated name keeps pointing to its first contig.
  for (std::size_t i = 0; i < contigs_.size(); ++i) positions_.emplace(contigs_[i].name, i);
  md5s_.resize(contigs_.size());
}

const FastaIndexEntry* ReferenceGenome::find(std::string_view name) const {
  const auto it = positions_.find(name);
  return it == positions_.end() ? nullptr : &contigs_[it->second];
}

std::expected<std::unique_ptr<ReferenceGenome>, std::string> ReferenceGenome::open_sizes(
    const std::string& path) {
  auto text = read_small_file(path);
  if (!text) return std::unexpected(text.error());
  auto entries = parse_sizes(*text);
  if (!entries) return std::unexpected(entries.error());
  std::unique_ptr<ReferenceGenome> genome(new ReferenceGenome());
  genome->contigs_ = std::move(*entries);
  // A name listed twice keeps its first length.
  genome->index_names();
  return genome;
}

std::expected<std::unique_ptr<ReferenceGenome>, std::string> ReferenceGenome::open_fasta(
    const std::string& path) {
  auto text = ReferenceText::open(path);
  if (!text) return std::unexpected(text.error());
  std::unique_ptr<ReferenceGenome> genome(new ReferenceGenome());
  genome->text_ = std::move(*text);
  const std::string index_path = path + ".fai";
  if (is_readable_file(index_path)) {
    auto index_text = read_small_file(index_path);
    if (!index_text) return std::unexpected(fmt::format("{}: {}", index_path, index_text.error()));
    auto entries = parse_fasta_index(*index_text);
    if (!entries) return std::unexpected(fmt::format("{}: {}", index_path, entries.error()));
    for (const FastaIndexEntry& entry : *entries) {
      // Catches an index that reaches past the text, such as one made before the FASTA file was
      // shortened; an index that is wrong but fits inside the text passes this test.
      if (entry.end_offset() > genome->text_->size()) {
        return std::unexpected(fmt::format(
            "{}: sequence '{}' lies beyond the end of the FASTA file: the index belongs to "
            "another file",
            index_path, entry.name));
      }
    }
    genome->contigs_ = std::move(*entries);
  } else {
    FastaIndexBuilder builder;
    auto read = genome->text_->read_all([&](std::string_view piece) { builder.feed(piece); });
    if (!read) return std::unexpected(read.error());
    auto entries = builder.finish();
    if (!entries) return std::unexpected(fmt::format("it cannot be indexed: {}", entries.error()));
    genome->contigs_ = std::move(*entries);
  }
  genome->index_names();
  genome->make_htslib_path(path);
  return genome;
}

void ReferenceGenome::make_htslib_path(const std::string& path) {
  const bool compressed = text_->compressed();
  // The user's own path is enough only when the index files are there too: the .fai, and for
  // compressed text also the .gzi.
  if (is_readable_file(path + ".fai") && (!compressed || is_readable_file(path + ".gzi"))) {
    htslib_path_ = path;
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string directory =
      fmt::format("{}/seqvet-reference-XXXXXX", tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
  // mkdtemp() replaces the X characters in place, so directory holds the real name afterwards.
  if (::mkdtemp(directory.data()) == nullptr) return;
  temporary_directory_ = directory;
  // A relative link target would be looked up from the temporary directory, not from the working
  // directory, so the path is made absolute.
  char* absolute = ::realpath(path.c_str(), nullptr);
  const std::string target = absolute != nullptr ? absolute : path;
  std::free(absolute);
  htslib_path_ = directory + (compressed ? "/reference.fa.gz" : "/reference.fa");
  const bool made =
      ::symlink(target.c_str(), htslib_path_.c_str()) == 0 &&
      write_file(htslib_path_ + ".fai", fasta_index_text(contigs_)) &&
      (!compressed || write_file(htslib_path_ + ".gzi", bgzf_index_bytes(text_->blocks())));
  if (!made) htslib_path_.clear();
}

std::string_view ReferenceGenome::md5(const FastaIndexEntry& contig) const {
  // The position comes from the address, so `contig` must be an element of contigs_, as find()
  // returns it, and not a copy.
  const std::size_t position = static_cast<std::size_t>(&contig - contigs_.data());
  // Held through the whole calculation: a second thread asking for the same contig waits and then
  // gets the stored text. The returned view points into md5s_.
  const std::lock_guard lock(md5_mutex_);
  std::string& hex = md5s_[position];
  if (!hex.empty() || !has_sequences()) return hex;
  hts_md5_context* context = hts_md5_init();
  if (context == nullptr) return hex;
  Reader reader(*this);
  std::string upper;
  bool readable = true;
  // Line by line: the bases of one line lie in one piece of the text.
  const std::uint64_t step = contig.line_bases == 0 ? contig.length : contig.line_bases;
  for (std::uint64_t start = 0; start < contig.length && readable; start += step) {
    const std::string_view bases = reader.bases(
        contig, start, static_cast<std::size_t>(std::min(step, contig.length - start)));
    readable = !bases.empty();
    upper.clear();
    for (char c : bases) {
      // As for the M5 tag of SAM, only printable characters without the space count, with letters
      // in upper case, so soft-masked bases give the same sum.
      if (c < 33 || c > 126) continue;
      upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    hts_md5_update(context, upper.data(), upper.size());
  }
  unsigned char digest[16];
  hts_md5_final(digest, context);
  hts_md5_destroy(context);
  // Nothing is stored after a failed read, so the result is empty and the next call tries again.
  if (!readable) return hex;
  char text[33];
  hts_md5_hex(text, digest);
  hex.assign(text, 32);
  return hex;
}

std::string_view ReferenceGenome::Reader::bases(const FastaIndexEntry& contig, std::uint64_t start,
                                                std::size_t count) {
  if (count == 0) return {};
  // Bases left on the line of `start`: with 4 to a line and start 6, 4 - 2 = 2. A request within
  // them needs no joining.
  const std::uint64_t in_line = contig.line_bases - start % contig.line_bases;
  if (count <= in_line) return cursor_.read(contig.offset_of(start), count, scratch_);
  // Across line ends: one piece per line.
  gathered_.clear();
  for (std::uint64_t position = start; gathered_.size() < count;) {
    // With 4 bases to a line, start 2 and count 5, the first piece takes 2 bases and the second 3.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(
        count - gathered_.size(), contig.line_bases - position % contig.line_bases));
    const std::string_view piece = cursor_.read(contig.offset_of(position), take, scratch_);
    if (piece.size() != take) return {};
    // Copied at once, because the next read may reuse scratch_. The joined text is itself
    // overwritten by a later call, so callers must use the view before asking again.
    gathered_.append(piece);
    position += take;
  }
  return gathered_;
}

}  // namespace seqvet
