#pragma once

#include <string>
#include <string_view>

namespace seqvet {

// Which characters of outside text (file contents, paths) a report shows escaped.
enum class ControlEscape {
  None,
  LineBreaks,  // CR and LF, so that a line-per-finding report keeps one line per finding
  Controls,    // every C0 control but TAB, DEL and C1: nothing reaches a terminal raw
};

// Appends valid UTF-8 `text` to `out` with the characters chosen by `escape` written as escapes:
// a C0 control or DEL as "\x" and two lower-case hexadecimal digits ("\x1b"), a C1 control
// (U+0080 to U+009F) as "\u{" two digits "}" ("\u{9b}"). Other bytes are copied unchanged.
void append_escaped(std::string& out, std::string_view text, ControlEscape escape);

}  // namespace seqvet
