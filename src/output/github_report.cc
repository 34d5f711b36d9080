/*
 * Builds one workflow command from a finding, in the order severity, file, line, column, title and
 * message, with stricter escaping for the property values than for the message.
 */
#include "output/github_report.h"

#include <fmt/format.h>

#include <string_view>

#include "output/severity_text.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

enum class Escaping { Message, Property };

void append_escaped(std::string& out, std::string_view text, Escaping escaping) {
  for (const char c : text) {
    switch (c) {
      // The percent sign is escaped as well, so that literal text %0A becomes %250A and is not
      // taken for an encoded line break.
      case '%':
        out += "%25";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      case ':':
        out += escaping == Escaping::Property ? "%3A" : ":";
        break;
      case ',':
        out += escaping == Escaping::Property ? "%2C" : ",";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

std::string github_annotation(const Diagnostic& diagnostic) {
  std::string out = fmt::format("::{} file=", severity_name(diagnostic.severity));
  append_escaped(out, path_text(diagnostic.file_path), Escaping::Property);
  if (diagnostic.line_number > 0) {
    fmt::format_to(std::back_inserter(out), ",line={}", diagnostic.line_number);
    if (diagnostic.col_number.value_or(0) > 0) {
      fmt::format_to(std::back_inserter(out), ",col={}", *diagnostic.col_number);
    }
  }
  out += ",title=";
  append_escaped(out, diagnostic.code(), Escaping::Property);
  out += "::";
  append_escaped(out, diagnostic.message.text(), Escaping::Message);
  out += '\n';
  return out;
}

}  // namespace seqvet
