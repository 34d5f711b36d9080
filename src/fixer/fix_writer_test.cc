/*
 * Drives FixWriter through its plain, gzip and BGZF outputs and checks the finished files with
 * zlib rather than with the project's own reader. The helpers build texts of known shape, feed
 * them in pieces that take the different paths of the write buffer, and read the result back. The
 * remaining tests cover failures: a full device, a missing directory, and a writer destroyed
 * without finish().
 */
#include "fixer/fix_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fixer/fix_test_util.h"
#include "fixer/output_compression.h"
#include "input/bgzf/bgzf_header.h"

namespace seqvet {
namespace {

// Enough text for several buffer flushes, with one write larger than the buffer.
std::string sample_text() {
  // Each line has 12 bytes plus the digits of i, 328890 bytes in total.
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "chr1\t" + std::to_string(i) + "\t.\tA\tT\n";
  return text;
}

// Small writes, then one larger than the buffer, then small ones again.
void write_in_pieces(FixWriter& writer, std::string_view text) {
  // The 10 bytes wait in the buffer, so the 140000 that follow must first flush them and then
  // bypass the 131072-byte buffer. The 37-byte pieces do not divide the buffer size evenly, so a
  // later flush happens with some room left.
  const std::size_t sizes[] = {10, 140000};
  for (std::size_t size : sizes) {
    // An empty text works too: substr(0, n) of an empty view is valid and gives an empty write.
    // ASSERT_TRUE leaves only this helper, not the test that called it.
    ASSERT_TRUE(writer.write(text.substr(0, size)).has_value());
    text.remove_prefix(std::min(size, text.size()));
  }
  for (; !text.empty(); text.remove_prefix(std::min<std::size_t>(37, text.size()))) {
    ASSERT_TRUE(writer.write(text.substr(0, 37)).has_value());
  }
}

TEST(FixWriterTest, PlainWritesBytesUnchanged) {
  testing::ScratchDir dir;
  const std::string text = sample_text();
  auto writer = FixWriter::create(dir.file("out"), FixWriter::Compression::Plain);
  ASSERT_TRUE(writer.has_value());
  write_in_pieces(*writer, text);
  ASSERT_TRUE(writer->finish().has_value());
  EXPECT_EQ(testing::read_file(dir.file("out")), text);
}

TEST(FixWriterTest, GzipWritesOneMemberWithFixedHeader) {
  // The explicit length is needed because the header contains NUL bytes, at which a plain literal
  // would end.
  const std::string header("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
  for (const std::string& text : {sample_text(), std::string()}) {
    SCOPED_TRACE(text.size());
    testing::ScratchDir dir;
    auto writer = FixWriter::create(dir.file("out"), FixWriter::Compression::Gzip);
    ASSERT_TRUE(writer.has_value());
    write_in_pieces(*writer, text);
    ASSERT_TRUE(writer->finish().has_value());
    const std::string bytes = testing::read_file(dir.file("out"));
    // 18 bytes are the 10 of the header plus the 8 of the gzip trailer.
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes.substr(0, 10), header);
    EXPECT_EQ(testing::gunzip(bytes), text);
  }
}

TEST(FixWriterTest, FullDeviceReportsSystemText) {
  // Enough data for the compression threads to write blocks of their own: their failure must
  // name the system's reason too.
  std::string large;
  // The largest product, 199999 * 7919 = 1583792081, still fits in a 32-bit int.
  for (int i = 0; i < 200000; ++i) large += "chr1\t" + std::to_string(i * 7919 % 100003) + "\n";
  for (const std::string& text : {std::string("chr1\t1\n"), large}) {
    for (auto compression : {FixWriter::Compression::Plain, FixWriter::Compression::Gzip,
                             FixWriter::Compression::Bgzf}) {
      SCOPED_TRACE(static_cast<int>(compression));
      // Opening /dev/full succeeds and only writing to it fails, so the error has to come from
      // write() or finish().
      auto writer = FixWriter::create("/dev/full", compression, 2);
      ASSERT_TRUE(writer.has_value());
      auto written = writer->write(text);
      // The short text merely fills the buffer, so its error appears in finish(); the large one
      // may fail earlier. finish() is called only after a successful write, which keeps the first
      // error.
      if (written) written = writer->finish();
      ASSERT_FALSE(written.has_value());
      EXPECT_EQ(written.error().text, "No space left on device (os error 28)");
    }
  }
}

// Opening creates a missing file but not a missing directory, so here create() itself must return
// the error.
TEST(FixWriterTest, MissingDirectoryReportsSystemText) {
  auto writer = FixWriter::create("/nonexistent-dir/out.vcf", FixWriter::Compression::Plain);
  ASSERT_FALSE(writer.has_value());
  EXPECT_EQ(writer.error().text, "No such file or directory (os error 2)");
}

// Several MiB of varied records: several compression blocks.
std::string large_text() {
  std::string text;
  // 7 << 19 is 3670016 bytes, or 3.5 MiB. The size is tested before a line is added, so the text
  // ends with a whole record at or just past that mark.
  for (int i = 0; text.size() < (7 << 19); ++i) {
    text += "chr" + std::to_string(i % 23) + "\t" + std::to_string(i * 7919LL % 1000003) +
            "\t.\tACGT\tT\t" + std::to_string(i % 97) + "\tPASS\tDP=" + std::to_string(i % 50) +
            "\n";
  }
  return text;
}

std::string write_through(FixWriter::Compression compression, unsigned threads,
                          const std::string& text) {
  testing::ScratchDir dir;
  auto writer = FixWriter::create(dir.file("out"), compression, threads);
  EXPECT_TRUE(writer.has_value());
  if (!writer) return {};
  write_in_pieces(*writer, text);
  EXPECT_TRUE(writer->finish().has_value());
  // The file must be read here, after finish() and before dir is destroyed and removes it.
  return testing::read_file(dir.file("out"));
}

// Level-6 raw deflate of the whole text in one go, in the fixed gzip frame.
std::string one_shot_gzip(const std::string& text) {
  z_stream stream{};
  // Negative window bits make zlib write raw deflate data without header or trailer, so both are
  // added by hand below.
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives room for the worst case, which lets a single deflate call with Z_FINISH
  // complete the stream.
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  const auto crc =
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  std::string framed("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
  framed += out;
  // The gzip trailer is the CRC followed by the uncompressed size, both with the lowest byte
  // first. A size of 328890, or 0x000504BA, is appended as BA 04 05 00.
  for (const std::uint32_t value :
       {static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(text.size())}) {
    for (int i = 0; i < 4; ++i) framed += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return framed;
}

// Splitting the text into blocks costs some compression, so the size may exceed the one-shot
// stream by up to 1 percent, whatever the number of threads.
TEST(FixWriterTest, GzipOfSeveralBlocksIsOneMemberOnAnyNumberOfThreads) {
  const std::string text = large_text();
  const std::size_t one_shot_size = one_shot_gzip(text).size();
  for (unsigned threads : {1u, 2u, 3u}) {
    SCOPED_TRACE(threads);
    const std::string bytes = write_through(FixWriter::Compression::Gzip, threads, text);
    EXPECT_EQ(testing::gunzip(bytes), text);  // one member: nothing follows it
    EXPECT_LE(bytes.size(), one_shot_size + one_shot_size / 100);
  }
}

// Compares byte for byte, which is stricter than a round trip: header, deflate data and trailer
// must all match, for the empty text too.
TEST(FixWriterTest, GzipOfOneBlockIsTheOneShotStream) {
  for (const std::string& text : {sample_text(), std::string()}) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(write_through(FixWriter::Compression::Gzip, 2, text), one_shot_gzip(text));
  }
}

// The members of a BGZF file, decompressed one by one.
std::vector<std::string> bgzf_members(const std::string& bytes) {
  std::vector<std::string> members;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    EXPECT_TRUE(is_bgzf_header(bytes.substr(offset, 18))) << "member at " << offset;
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, 16 + MAX_WBITS), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
    stream.avail_in = static_cast<uInt>(bytes.size() - offset);
    // Twice the 65536 bytes a block may hold, so a member somewhat too large still decompresses
    // and is caught by the caller's size check.
    std::string member(1 << 17, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(member.data());
    stream.avail_out = static_cast<uInt>(member.size());
    const int code = inflate(&stream, Z_FINISH);
    EXPECT_EQ(code, Z_STREAM_END);
    member.resize(stream.total_out);
    // total_in covers the member's header and trailer as well, so offset lands on the first byte
    // of the next member.
    offset += stream.total_in;
    inflateEnd(&stream);
    members.push_back(std::move(member));
    // After a failed member the offset may not have advanced, and going on could loop forever.
    if (code != Z_STREAM_END) break;
  }
  return members;
}

TEST(FixWriterTest, BgzfIsBlocksOfAtMost64KiBAndTheEndOfFileBlock) {
  const std::string eof_block(
      "\x1F\x8B\x08\x04\x00\x00\x00\x00\x00\xFF\x06\x00\x42\x43\x02\x00\x1B\x00\x03\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00",
      28);
  const std::string large = large_text();
  const std::string empty;
  for (const std::string* text : {&large, &empty}) {
    SCOPED_TRACE(text->size());
    const std::string bytes = write_through(FixWriter::Compression::Bgzf, 2, *text);
    // Stops the test before the subtraction below could wrap around on a shorter file.
    ASSERT_GE(bytes.size(), eof_block.size());
    EXPECT_EQ(bytes.substr(bytes.size() - eof_block.size()), eof_block);
    std::string joined;
    for (const std::string& member : bgzf_members(bytes)) {
      EXPECT_LE(member.size(), 65536u);
      joined += member;
    }
    // The end-of-file block decompresses to nothing, so it adds nothing to joined; for the empty
    // text the result is empty while the file still ends in that block.
    EXPECT_EQ(joined, *text);
  }
}

// A fix that fails leaves what was written so far; a BGZF output must then not end in the
// end-of-file block, or the cut output would look complete to its readers.
TEST(FixWriterTest, AbandonedBgzfHasNoEndOfFileBlock) {
  testing::ScratchDir dir;
  const std::string text = large_text();
  {
    // The inner scope destroys the writer without finish(), so the file is read only after it has
    // been closed.
    auto writer = FixWriter::create(dir.file("out"), FixWriter::Compression::Bgzf, 2);
    ASSERT_TRUE(writer.has_value());
    write_in_pieces(*writer, text);
  }
  const std::string bytes = testing::read_file(dir.file("out"));
  std::string joined;
  if (!bytes.empty()) {
    for (const std::string& member : bgzf_members(bytes)) joined += member;
  }
  // Strictly shorter, since the bytes still in the write buffer are dropped with the writer. What
  // did reach the file must consist of whole members that together form a prefix of the text.
  EXPECT_LT(joined.size(), text.size());
  EXPECT_EQ(joined, text.substr(0, joined.size()));
  // These are the last 12 of the 28 bytes of the end-of-file block, enough to recognise it at the
  // end of the file.
  EXPECT_FALSE(
      bytes.ends_with(std::string("\x1B\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12)));
}

}  // namespace
}  // namespace seqvet
