// The parallel decoder of single gzip members held against the serial decoder over the same
// bytes: members written by zlib in each of its modes, cut into chunks of every size, and
// damaged, truncated or followed by other data in every way the serial decoder must report.

#include "input/gzip/parallel_gzip_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "input/gzip/gzip_test_util.h"
#include "input/gzip/parallel_gzip_probe.h"
#include "input/gzip/stream_test_util.h"

namespace seqvet {
namespace {

using test_support::decode_parallel_gzip;
using test_support::Decoded;
using test_support::gzip_member;
using test_support::memory_file;
using test_support::parts_of;
using test_support::Reading;

// Under the sanitizers every file is this many times smaller, so the suite stays quick there.
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kShrink = 4;
#else
constexpr std::size_t kShrink = 1;
#endif

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * 1024;

// Text that compresses as sequencing reads do: numbered headers, random bases, qualities in runs.
std::string fastq_text(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t read = 1; text.size() < size; ++read) {
    text += "@SRR6750041." + std::to_string(read) + ' ' + std::to_string(read) + "/1 length=150\n";
    for (int i = 0; i < 150; ++i) text += random() % 97 == 0 ? 'N' : "ACGT"[random() % 4];
    text += "\n+\n";
    char quality = 'F';
    for (int i = 0; i < 150; ++i) {
      if (random() % 6 == 0) quality = "#,:FFFFF"[random() % 8];
      text += quality;
    }
    text += '\n';
  }
  text.resize(size);
  return text;
}

// Text that compresses as variant calls do: rising positions, repeated columns, genotypes.
std::string vcf_text(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text =
      "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n";
  for (std::uint64_t pos = 10000; text.size() < size;) {
    pos += 1 + random() % 400;
    text += "chr7\t" + std::to_string(pos) + "\t.\t";
    text += "ACGT"[random() % 4];
    text += '\t';
    text += "ACGT"[random() % 4];
    text += '\t' + std::to_string(random() % 1000) + (random() % 9 ? "\tPASS\tDP=" : "\tq10\tDP=") +
            std::to_string(random() % 200) + ";AF=0." + std::to_string(random() % 1000) +
            "\tGT:DP\t0/1:" + std::to_string(random() % 90) +
            "\t1/1:" + std::to_string(random() % 90) + '\n';
  }
  text.resize(size);
  return text;
}

Decoded serial(const std::string& file) { return test_support::decode_serially(file); }

// One way to cut a file: compressed bytes per chunk and helper threads.
struct Cut {
  std::size_t chunk;
  unsigned helpers;
};

// From a few KiB to 256 KiB with 1 to 3 helpers, and chunks of a quarter and a seventh of the
// file, so that small files are cut too.
std::vector<Cut> cuts_of(const std::string& file) {
  return {{4 * kKiB, 1},
          {4 * kKiB, 3},
          {16 * kKiB, 2},
          {64 * kKiB, 1},
          {64 * kKiB, 3},
          {256 * kKiB, 2},
          {std::max<std::size_t>(1, file.size() / 4), 3},
          {std::max<std::size_t>(1, file.size() / 7), 1}};
}

std::string describe(const Cut& cut, Reading reading) {
  return "chunks of " + std::to_string(cut.chunk) + " bytes, " + std::to_string(cut.helpers) +
         " helpers, read " + (reading == Reading::kByCopy ? "by copy" : "by blocks");
}

// What the parallel decoder makes of `file` cut as `cut`, or nothing when the stream lends no
// blocks to read.
// With three helpers the decoder from the start waits for the chunks decoded ahead, so that
// they are taken whatever the load of the machine.
std::optional<Decoded> parallel(const std::string& file, const Cut& cut, Reading reading) {
  return decode_parallel_gzip(memory_file(file), cut.helpers,
                              {.chunk_size = cut.chunk, .wait_for_chunks_ahead = cut.helpers == 3},
                              reading);
}

bool suits(const std::string& file, std::size_t chunk) {
  return suits_parallel_gzip(memory_file(file), {.chunk_size = chunk});
}

// The serial decoder's bytes and error, whichever way the file is cut into three chunks or more
// and whichever way the text is taken.
void expect_as_serial(const std::string& file, const std::vector<Cut>& cuts) {
  const Decoded expected = serial(file);
  int decoded = 0;
  for (const Cut& cut : cuts) {
    if (!suits(file, cut.chunk)) continue;
    for (Reading reading : {Reading::kByCopy, Reading::kByBlocks}) {
      SCOPED_TRACE(describe(cut, reading));
      if (const auto got = parallel(file, cut, reading)) {
        EXPECT_EQ(*got, expected);
        ++decoded;
      }
    }
  }
  EXPECT_GT(decoded, 0);
}

void expect_as_serial(const std::string& file) { expect_as_serial(file, cuts_of(file)); }

TEST(ParallelGzipStreamTest, EveryLevelAndStrategyGivesTheText) {
  const std::string fastq = fastq_text(2 * kMiB / kShrink, 1);
  const std::string vcf = vcf_text(kMiB / kShrink, 2);
  // Deflate data as text: a stored member holds bytes that look like DEFLATE blocks everywhere.
  const std::string compressed_text = gzip_member({fastq_text(kMiB / kShrink, 3)});
  const struct {
    std::string name;
    const std::string& text;
    int level;
    int strategy;
  } cases[] = {
      {"level 1", fastq, 1, Z_DEFAULT_STRATEGY},
      {"level 6", fastq, 6, Z_DEFAULT_STRATEGY},
      {"level 9", vcf, 9, Z_DEFAULT_STRATEGY},
      {"filtered", vcf, 6, Z_FILTERED},
      {"Huffman codes only", fastq, 6, Z_HUFFMAN_ONLY},
      {"run lengths only", fastq, 9, Z_RLE},
      {"fixed codes", vcf, 1, Z_FIXED},
      {"stored", vcf, 0, Z_DEFAULT_STRATEGY},
      {"stored DEFLATE data", compressed_text, 0, Z_DEFAULT_STRATEGY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = gzip_member({c.text}, {.level = c.level, .strategy = c.strategy});
    ASSERT_EQ(serial(file), (Decoded{c.text, std::nullopt}));
    expect_as_serial(file);
  }
}

TEST(ParallelGzipStreamTest, MembersFlushesAndWhatFollowsThem) {
  const std::string text = fastq_text(1200 * kKiB / kShrink, 4);
  const std::string vcf = vcf_text(kMiB / kShrink, 5);
  const std::string member = gzip_member({text});
  const std::string empty = gzip_member({});
  auto damaged = [](std::string file, std::size_t offset, char flip) {
    file[offset] = static_cast<char>(file[offset] ^ flip);
    return file;
  };
  const std::string second = gzip_member({vcf});
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {"full flush every 3000 bytes", gzip_member(parts_of(text, 3000), {.flush = Z_FULL_FLUSH})},
      {"sync flush every 10000 bytes",
       gzip_member(parts_of(vcf, 10000), {.level = 9, .flush = Z_SYNC_FLUSH})},
      {"sync flush every 100 bytes",
       gzip_member(parts_of(vcf.substr(0, vcf.size() / 4), 100), {.flush = Z_SYNC_FLUSH})},
      {"every optional header field",
       gzip_member({text}, {.header_crc = true,
                            .extra = std::string("SV\x04\x00seqv", 8),
                            .name = "reads_1.fastq",
                            .comment = "lane 7"})},
      {"two members", member + second},
      {"three members of different sizes",
       second + gzip_member({text.substr(0, 20000)}, {.level = 1}) + member},
      {"an empty member after a member", member + empty},
      {"an empty member before a member", empty + member},
      {"an empty member alone", empty},
      {"a header alone", empty.substr(0, 10)},
      {"text after the member", member + "trailing text\n"},
      {"9 zero bytes after the member", member + std::string(9, '\0')},
      {"10 zero bytes after the member", member + std::string(10, '\0')},
      {"64 KiB of zero bytes after the member", member + std::string(64 * kKiB, '\0')},
      {"a wrong CRC-32", damaged(member, member.size() - 7, 0x01)},
      {"a wrong length", damaged(member, member.size() - 2, 0x10)},
      {"the first member's CRC-32 wrong", damaged(member + second, member.size() - 5, 0x40)},
      {"a reserved flag in the second member's header",
       damaged(member + second, member.size() + 3, '\xE0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_as_serial(c.file);
  }
  // Chunks that begin exactly where a member begins.
  const std::size_t size = member.size();
  expect_as_serial(member + member + member, {{size, 1}, {size, 3}, {size / 2, 2}});
}

TEST(ParallelGzipStreamTest, TruncatedAnywhere) {
  const std::string text = fastq_text(600 * kKiB / kShrink, 6);
  const std::string file = gzip_member({text});
  const std::string two = file + gzip_member({vcf_text(200 * kKiB / kShrink, 7)});
  std::vector<std::string> truncated;
  for (std::size_t i = 1; i < 40; ++i) truncated.push_back(file.substr(0, file.size() * i / 40));
  // Inside the trailer, then inside the last block.
  for (std::size_t cut = 1; cut <= 8; ++cut) truncated.push_back(file.substr(0, file.size() - cut));
  for (std::size_t back = 9; back < 3000; back += 61) {
    truncated.push_back(file.substr(0, file.size() - back));
  }
  // Inside the second member's header, and just after it.
  for (std::size_t in : {1, 4, 9, 10, 11}) truncated.push_back(two.substr(0, file.size() + in));
  for (std::size_t i = 0; i < truncated.size(); ++i) {
    const Cut cut{std::clamp<std::size_t>(truncated[i].size() / 4, 1, 4 * kKiB),
                  static_cast<unsigned>(1 + i % 3)};
    const Reading reading = i % 2 ? Reading::kByBlocks : Reading::kByCopy;
    SCOPED_TRACE("cut after " + std::to_string(truncated[i].size()) + " bytes, " +
                 describe(cut, reading));
    const Decoded expected = serial(truncated[i]);
    ASSERT_TRUE(expected.error.has_value());
    if (const auto got = parallel(truncated[i], cut, reading)) {
      EXPECT_EQ(*got, expected);
    }
  }
}

// A byte damaged at a few hundred places through the file, and at the first bytes of each chunk:
// the damage may break the stream, change its text (the CRC-32 tells), or leave a stream that
// still decodes to something.
TEST(ParallelGzipStreamTest, DamagedAnywhere) {
  constexpr std::size_t kChunk = 4 * kKiB;
  const std::string plain = gzip_member({fastq_text(500 * kKiB / kShrink, 8)});
  std::vector<std::size_t> starts;
  const std::string flushed = gzip_member(parts_of(vcf_text(500 * kKiB / kShrink, 9), 8 * kKiB),
                                          {.flush = Z_SYNC_FLUSH}, &starts);
  // A second member goes to a decoder of its own after the first: damage in it too.
  const std::string two_members = plain + gzip_member({vcf_text(200 * kKiB / kShrink, 10)});
  const struct {
    std::string name;
    const std::string& file;
    std::vector<std::size_t> block_starts;  // byte-aligned, where chunks begin
  } files[] = {{"plain", plain, {}},
               {"sync flush every 8 KiB", flushed, starts},
               {"two members", two_members, {}}};
  for (const auto& f : files) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < 150; ++i) offsets.push_back(i * f.file.size() / 150 + i % 11);
    for (std::size_t chunk = kChunk; chunk < f.file.size(); chunk += kChunk) {
      // The first block at or after the chunk's start, where it is known.
      const auto start = std::lower_bound(f.block_starts.begin(), f.block_starts.end(), chunk);
      const std::size_t first = start == f.block_starts.end() ? chunk : *start;
      for (std::size_t in : {0, 1, 2}) offsets.push_back(first + in);
    }
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      if (offsets[i] >= f.file.size()) continue;
      std::string damaged = f.file;
      damaged[offsets[i]] = static_cast<char>(damaged[offsets[i]] ^ "\x01\x80\x5A\xFF\x10"[i % 5]);
      const Cut cut{kChunk, static_cast<unsigned>(1 + i % 3)};
      const Reading reading = i % 2 ? Reading::kByBlocks : Reading::kByCopy;
      SCOPED_TRACE(f.name + ", damaged at " + std::to_string(offsets[i]) + ", " +
                   describe(cut, reading));
      if (const auto got = parallel(damaged, cut, reading)) {
        EXPECT_EQ(*got, serial(damaged));
      }
    }
  }
}

// The line source looks at the first bytes of a file before choosing its decoder.
TEST(ParallelGzipStreamTest, BytesLookedAtBeforeAreNotLost) {
  const std::string file = gzip_member({vcf_text(kMiB / kShrink, 10)});
  const Decoded expected = serial(file);
  for (std::size_t peeked : {std::size_t{2}, std::size_t{18}, file.size() / 2}) {
    SCOPED_TRACE(std::to_string(peeked) + " bytes looked at");
    InputFile input = memory_file(file);
    ASSERT_EQ(input.peek(peeked).size(), peeked);
    EXPECT_EQ(
        decode_parallel_gzip(std::move(input), 2, {.chunk_size = 16 * kKiB}, Reading::kByCopy),
        expected);
  }
}

// Not vacuous: with small chunks and three helpers, chunks decoded ahead are taken.
TEST(ParallelGzipStreamTest, ChunksDecodedAheadAreTaken) {
  // Flushed every 32 KiB of text, so that every chunk holds blocks that start on a byte (in a
  // file without flushes, one block start in eight does). Not smaller under the sanitizers: the
  // chunks decoded ahead start a few chunks past where the reader's pause leaves the decoder.
  const std::string file =
      gzip_member(parts_of(fastq_text(4 * kMiB, 11), 32 * kKiB), {.flush = Z_SYNC_FLUSH});
  std::atomic<std::uint64_t> taken{0};
  auto stream = make_probed_parallel_gzip_stream(
      memory_file(file), 3,
      {.chunk_size = 16 * kKiB, .chunks_taken_ahead = &taken, .wait_for_chunks_ahead = true});
  // A pause after the first bytes lets the helpers run ahead of the reader.
  std::vector<char> buffer(128 * kKiB);
  Decoded got;
  const auto first = stream->read(buffer.data(), buffer.size());
  ASSERT_TRUE(first.has_value());
  got.bytes.assign(buffer.data(), *first);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Decoded rest = test_support::read_to_end(*stream);
  got.bytes += rest.bytes;
  got.error = rest.error;
  EXPECT_EQ(got, serial(file));
  EXPECT_GT(taken.load(), 0U);
}

TEST(ParallelGzipStreamTest, StoppingEarlyJoinsTheHelpers) {
  const std::string file = gzip_member({fastq_text(2 * kMiB / kShrink, 12)});
  for (unsigned helpers : {1U, 3U}) {
    for (bool read_first : {false, true}) {
      auto stream = make_parallel_gzip_stream(memory_file(file), helpers, {.chunk_size = 8 * kKiB});
      if (read_first) {
        char buffer[4096];
        const auto got = stream->read(buffer, sizeof buffer);
        ASSERT_TRUE(got.has_value());
        EXPECT_GT(*got, 0U);
      }
    }  // destroyed with chunks in flight
  }
}

// A gzip member of `size` bytes of one line repeated, made without holding the text: it
// compresses about 1000 to 1.
std::string repeated_line_member(std::size_t size) {
  const std::string line = "chr1\t1000\t2000\tfeature\t0\t+\n";
  std::string block;
  while (block.size() < kMiB) block += line;
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string out;
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = std::min(block.size(), size - done);
    done += n;
    z.next_in = reinterpret_cast<Bytef*>(block.data());
    z.avail_in = static_cast<uInt>(n);
    const int flush = done == size ? Z_FINISH : Z_NO_FLUSH;
    do {
      const std::size_t have = out.size();
      out.resize(have + 65536);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
      z.avail_out = 65536;
      deflate(&z, flush);
      out.resize(out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Chunks of highly compressible text, decoded ahead, would each grow to hundreds of MiB: text is
// bounded per chunk and in all, and the stream's memory stays far below the text's size. Measured
// in a child process, whose resident memory is its own.
TEST(ParallelGzipStreamTest, HighlyCompressibleTextKeepsMemoryBounded) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own memory would be measured";
#endif
  const std::string file = repeated_line_member(200 * kMiB);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const long before = status_kib("VmRSS");
    {
      auto stream = make_probed_parallel_gzip_stream(
          memory_file(file), 4, {.chunk_size = 32 * kKiB, .wait_for_chunks_ahead = true});
      std::uint64_t total = 0;
      for (;;) {
        auto block = stream->next_block();
        if (!block) ::_exit(254);
        if (block->empty()) break;
        total += block->size();
      }
      if (total != 200 * kMiB) ::_exit(253);
    }
    ::_exit(static_cast<int>(std::min<long>((status_kib("VmHWM") - before) / 1024, 250)));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_LT(WEXITSTATUS(status), 64) << "MiB of growth (253, 254: wrong text)";
}

TEST(ParallelGzipStreamTest, SuitsRegularFilesOfThreeChunksOrMore) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  ::close(pipe_ends[1]);
  EXPECT_FALSE(suits_parallel_gzip(InputFile(pipe_ends[0]), {.chunk_size = 1}));
  const std::string bytes(10 * kKiB, 'x');
  const struct {
    std::size_t chunk;
    bool suits;
  } cases[] = {{10 * kKiB, false}, {5 * kKiB, false}, {kKiB, true}, {2 * kKiB, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(suits(bytes, c.chunk), c.suits) << "chunks of " << c.chunk;
  }
}

}  // namespace
}  // namespace seqvet
