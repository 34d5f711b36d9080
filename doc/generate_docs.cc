// Writes the man page and the bash completion from their templates in doc/, filling in what the
// program's own tables hold (rule codes and titles, the values of the options), so that a new rule
// or value appears in both without editing them.
//
//   generate_docs SOURCE_DOC_DIR OUTPUT_DIR

#include <fmt/format.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "check/output_format.h"
#include "diagnostics/file_format.h"
#include "diagnostics/rule_catalogue.h"
#include "utils/chr/chr_style.h"

namespace {

using seqvet::RULE_CATALOGUE;

template <typename Rows>
std::string names(const Rows& rows, std::string_view separator = " ") {
  std::string joined;
  for (const auto& row : rows) {
    joined += fmt::format("{}{}", joined.empty() ? "" : separator, row.cli_name);
  }
  return joined;
}

std::string_view tag_of(std::string_view code) { return code.substr(0, code.size() - 3); }

// Every format tag (a prefix that selects its rules), then every code.
std::string rule_codes() {
  std::string codes;
  std::string_view last_tag;
  for (const auto& rule : RULE_CATALOGUE) {
    if (tag_of(rule.code) != last_tag) {
      last_tag = tag_of(rule.code);
      codes += fmt::format("{}{}", codes.empty() ? "" : " ", last_tag);
    }
  }
  for (const auto& rule : RULE_CATALOGUE) codes += fmt::format(" {}", rule.code);
  return codes;
}

// Text as roff shows it literally: backslashes escaped, hyphens as minus signs, no control
// character at the start of a line.
std::string roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// "VCF001 to VCF009, FQ001 to FQ006, ..."
std::string rule_ranges() {
  std::string ranges;
  for (std::size_t i = 0; i < RULE_CATALOGUE.size();) {
    std::size_t last = i;
    while (last + 1 < RULE_CATALOGUE.size() &&
           tag_of(RULE_CATALOGUE[last + 1].code) == tag_of(RULE_CATALOGUE[i].code)) {
      ++last;
    }
    ranges += fmt::format("{}{} to {}", ranges.empty() ? "" : ", ", RULE_CATALOGUE[i].code,
                          RULE_CATALOGUE[last].code);
    i = last + 1;
  }
  return ranges;
}

// One tagged paragraph per rule: the code, then its title, severity and whether fix repairs it.
std::string rule_list() {
  std::string out;
  for (const auto& rule : RULE_CATALOGUE) {
    out += fmt::format(".TP\n.B {}\n{} ({}{})\n", rule.code, roff(rule.title),
                       rule.severity == seqvet::Severity::Error ? "error" : "warning",
                       rule.auto_fixable ? "; fixable" : "");
  }
  return out;
}

bool generate(const std::string& in_path, const std::string& out_path) {
  std::ifstream in(in_path, std::ios::binary);
  if (!in) {
    std::cerr << "generate_docs: cannot read " << in_path << '\n';
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  const std::pair<std::string_view, std::string> fills[] = {
      {"@GENERATED@", "generated from " + in_path.substr(in_path.rfind('/') + 1) +
                          " and the program's tables; edit that file"},
      {"@RULE_CODES@", rule_codes()},
      {"@RULE_RANGES@", rule_ranges()},
      {"@RULE_LIST@\n", rule_list()},
      {"@RULE_COUNT@", std::to_string(RULE_CATALOGUE.size())},
      {"@FILE_FORMATS@", names(seqvet::kFileFormats)},
      {"@FILE_FORMAT_LIST@", names(seqvet::kFileFormats, ", ")},
      {"@CHR_STYLES@", names(seqvet::kChrStyles)},
      {"@OUTPUT_FORMATS@", names(seqvet::kOutputFormats)},
  };
  for (const auto& [placeholder, value] : fills) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
      text.replace(at, placeholder.size(), value);
    }
  }
  // A placeholder left unfilled would ship as it is.
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
    const std::size_t end = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", at + 1);
    if (end != std::string::npos && end > at + 1 && text[end] == '@') {
      std::cerr << "generate_docs: " << in_path << ": unknown placeholder "
                << text.substr(at, end - at + 1) << '\n';
      return false;
    }
  }
  std::ofstream out(out_path, std::ios::binary);
  out << text;
  if (!out) {
    std::cerr << "generate_docs: cannot write " << out_path << '\n';
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: generate_docs SOURCE_DOC_DIR OUTPUT_DIR\n";
    return 2;
  }
  const std::string from = argv[1];
  const std::string to = argv[2];
  const bool done = generate(from + "/seqvet.1.in", to + "/seqvet.1") &&
                    generate(from + "/seqvet.bash.in", to + "/seqvet.bash");
  return done ? 0 : 1;
}
