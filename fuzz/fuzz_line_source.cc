// LineSource over arbitrary bytes: plain, arbitrary bytes behind the gzip magic, and valid gzip
// streams (one or two members) whose decompressed lines must reproduce the original exactly.

#include <zlib.h>

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "input/lines/line_source.h"

namespace {

using seqvet::fuzz::MemFile;

std::string gzip_member(std::string_view text, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

enum class Method { Bytes, Text, View, Mixed };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t selector = seqvet::fuzz::take_byte(data, size);
  const std::string original(reinterpret_cast<const char*>(data), size);
  const auto method = static_cast<Method>(selector & 3);
  const bool compress = (selector & 4) != 0;
  const bool two_members = (selector & 8) != 0;

  std::string stored = original;
  if (compress) {
    const std::size_t cut = two_members ? original.size() / 2 : original.size();
    stored = gzip_member(std::string_view(original).substr(0, cut), (selector >> 4) % 10);
    if (two_members) stored += gzip_member(std::string_view(original).substr(cut), 1);
  }
  // Bytes that only look like gzip are not expected to round-trip.
  const bool exact = compress || stored.size() < 2 ||
                     !(static_cast<unsigned char>(stored[0]) == 0x1f &&
                       static_cast<unsigned char>(stored[1]) == 0x8b);

  MemFile file(stored);
  auto source = seqvet::open_input(file.path());
  FUZZ_REQUIRE(source.has_value());

  std::string joined;
  std::size_t lines = 0;
  bool failed = false;
  for (std::size_t step = 0;; ++step) {
    FUZZ_REQUIRE(lines <= original.size() + 1);
    Method m = method == Method::Mixed ? static_cast<Method>(step % 3) : method;
    std::string line;
    if (m == Method::View) {
      auto view = source->next_line();
      if (!view) {
        failed = true;
        break;
      }
      if (view->empty()) break;
      line.assign(view->data(), view->size());
    } else {
      line = "prefix";
      auto n = m == Method::Bytes ? source->read_line_bytes(line) : source->read_line_text(line);
      if (!n) {
        if (m == Method::Text && n.error().text == "stream did not contain valid UTF-8") {
          FUZZ_REQUIRE(line == "prefix");  // the buffer is restored
          continue;                        // the invalid line is consumed; reading goes on
        }
        // A read failure may leave the bytes decoded before it, but never touches the prefix.
        FUZZ_REQUIRE(line.starts_with("prefix"));
        failed = true;
        break;
      }
      FUZZ_REQUIRE(line.size() == 6 + *n);
      line.erase(0, 6);
      if (*n == 0) break;
    }
    ++lines;
    // One line: no LF inside, an LF at the end unless it is the last line.
    const auto lf = line.find('\n');
    FUZZ_REQUIRE(lf == std::string::npos || lf == line.size() - 1);
    joined += line;
  }
  if (failed) {
    FUZZ_REQUIRE(!exact);
    // Every later read repeats the failure.
    std::string more;
    FUZZ_REQUIRE(!source->read_line_bytes(more).has_value());
    return 0;
  }
  if (exact && method != Method::Text && method != Method::Mixed) {
    FUZZ_REQUIRE(joined == original);
  }
  // At the end, every read keeps reporting the end.
  std::string more;
  auto again = source->read_line_bytes(more);
  FUZZ_REQUIRE(again.has_value() && *again == 0 && more.empty());
  return 0;
}
