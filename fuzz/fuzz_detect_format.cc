// detect_format on arbitrary content under a name that tells nothing, and the content rules
// directly on the first and third lines.

#include <cstdint>
#include <string>

#include "format/detect_format.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  seqvet::fuzz::MemFile file(content);
  const auto detected = seqvet::detect_format(file.path());
  // A name without an extension never decides, so the answer is stable from call to call.
  FUZZ_REQUIRE(seqvet::detect_format(file.path()) == detected);
  FUZZ_REQUIRE(!seqvet::format_from_path(file.path()).has_value());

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
