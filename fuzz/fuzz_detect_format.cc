// detect_format on arbitrary content under a name that tells nothing, the same detection on an
// open source (which must give back every byte), and the content rules directly on the first and
// third lines.

#include <cstdint>
#include <string>

#include "format/detect_format.h"
#include "fuzz_support.h"
#include "input/lines/line_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  seqvet::fuzz::MemFile file(content);
  const auto detected = seqvet::detect_format(file.path());
  // A name without an extension never decides, so the answer is stable from call to call.
  FUZZ_REQUIRE(seqvet::detect_format(file.path()) == detected);
  FUZZ_REQUIRE(!seqvet::format_from_path(file.path()).has_value());

  // From an open source the first lines are read and put back: the same answer, and then every
  // byte of the content (unless it only looks like gzip, which is not expected to round-trip).
  auto source = seqvet::open_input(file.path());
  FUZZ_REQUIRE(source.has_value());
  FUZZ_REQUIRE(seqvet::format_from_content(*source) == detected);
  if (!content.starts_with("\x1F\x8B")) {
    std::string all;
    for (;;) {
      auto read = source->read_line_bytes(all);
      FUZZ_REQUIRE(read.has_value());
      if (*read == 0) break;
    }
    FUZZ_REQUIRE(all == content);
  }

  const std::string_view text(content);
  const auto first_end = text.find('\n');
  const auto first = text.substr(0, first_end);
  std::optional<std::string_view> third;
  if (first_end != std::string_view::npos) {
    const auto second_end = text.find('\n', first_end + 1);
    if (second_end != std::string_view::npos) third = text.substr(second_end + 1);
  }
  (void)seqvet::format_from_first_lines(first, third);
  return 0;
}
