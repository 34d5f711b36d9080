/*
 * Renders a check summary as one SARIF log through a streaming JSON writer: first the tool with
 * its rules, then the base URI, then one result per finding. Results refer to rules by catalogue
 * position, so the rules array must keep the order of RULE_CATALOGUE. The same template serves
 * both entry points: one collects the whole log in a string, the other passes the text on in
 * pieces while results are written. The path helpers work on text alone and never touch the file
 * system.
 */
#include "output/sarif_report.h"

#include <filesystem>

#include "diagnostics/rule_catalogue.h"
#include "output/json_writer.h"
#include "output/severity_text.h"
#include "output/write_in_pieces.h"

namespace seqvet {
namespace {

// The base that relative locations are resolved against, as SARIF consumers expect it.
constexpr std::string_view kSourceRoot = "%SRCROOT%";

// Explicit ASCII ranges keep the result independent of the locale and reject bytes above 0x7F,
// whether char is signed or not.
bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Works byte by byte and leaves "/" alone so that path segments survive; a space becomes "%20".
std::string percent_encoded(std::string_view path) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    if (is_unreserved(c) || c == '/') {
      out += c;
    } else {
      // Where char is signed, a byte such as 0xC3 would be negative and index outside kHex. As
      // unsigned it gives 12 and 3, hence "%C3".
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// A directory as a file URI ending in "/".
std::string directory_uri(std::string_view directory) {
  std::string uri = "file://" + percent_encoded(directory);
  if (uri.back() != '/') uri += '/';
  return uri;
}

void text_object(JsonWriter& writer, std::string_view key, std::string_view text) {
  writer.begin_object(key);
  writer.text_member("text", text);
  writer.end_object();
}

// The level written here is the rule's default from the catalogue; each result carries the
// severity of its own finding. An empty help text leaves the member out.
void write_rule(JsonWriter& writer, const RuleInfo& rule, std::string_view help) {
  writer.begin_object();
  writer.string_member("id", rule.code);
  writer.string_member("name", sarif_rule_name(rule.title));
  text_object(writer, "shortDescription", rule.title);
  text_object(writer, "fullDescription", rule.description);
  if (!help.empty()) text_object(writer, "help", help);
  writer.begin_object("defaultConfiguration");
  writer.string_member("level", severity_name(rule.severity));
  writer.end_object();
  writer.end_object();
}

// `message` is a scratch buffer lent by the caller so that its capacity is reused; its earlier
// content is dropped.
void write_result(JsonWriter& writer, const Diagnostic& diagnostic, std::string_view current,
                  std::string& message) {
  writer.begin_object();
  writer.string_member("ruleId", diagnostic.code());
  // The index is a pointer difference, so `diagnostic.rule` must point into RULE_CATALOGUE itself,
  // not at a copy of a row. The third row gives 2.
  writer.uint_member("ruleIndex",
                     static_cast<std::uint64_t>(diagnostic.rule - RULE_CATALOGUE.data()));
  writer.string_member("level", severity_name(diagnostic.severity));
  message.clear();
  diagnostic.message.append_to(message);
  writer.begin_object("message");
  writer.text_member("text", message);
  writer.end_object();
  writer.begin_array("locations");
  writer.begin_object();
  writer.begin_object("physicalLocation");
  const SarifUri uri = sarif_uri(diagnostic.file_path, current);
  writer.begin_object("artifactLocation");
  writer.string_member("uri", uri.uri);
  if (uri.relative) writer.string_member("uriBaseId", kSourceRoot);
  writer.end_object();
  // Line 0 is the file as a whole: no region. SARIF counts lines and columns from 1.
  if (diagnostic.line_number > 0) {
    writer.begin_object("region");
    writer.uint_member("startLine", diagnostic.line_number);
    // A missing column and column 0 are treated alike: the region then has a start line only.
    if (diagnostic.col_number.value_or(0) > 0) {
      writer.uint_member("startColumn", *diagnostic.col_number);
    }
    writer.end_object();
  }
  writer.end_object();
  writer.end_object();
  writer.end_array();
  writer.end_object();
}

// Returns false as soon as `hand_on` does, which leaves the JSON unfinished. On true, whatever was
// not handed on is still in `out` for the caller.
template <class HandOn>
bool render(const CheckSummary& summary, const SarifContext& context, std::string& out,
            HandOn&& hand_on) {
  JsonWriter writer(out);
  writer.begin_object();
  writer.string_member("$schema", "https://json.schemastore.org/sarif-2.1.0.json");
  writer.string_member("version", "2.1.0");
  writer.begin_array("runs");
  writer.begin_object();
  writer.begin_object("tool");
  writer.begin_object("driver");
  writer.string_member("name", "seqvet");
  writer.string_member("version", context.tool_version);
  writer.string_member("semanticVersion", context.tool_version);
  writer.begin_array("rules");
  for (std::size_t i = 0; i < RULE_CATALOGUE.size(); ++i) {
    // The help list may be shorter than the catalogue; rules beyond its end get no help.
    write_rule(writer, RULE_CATALOGUE[i],
               i < context.rule_help.size() ? std::string_view(context.rule_help[i]) : "");
  }
  writer.end_array();
  writer.end_object();
  writer.end_object();
  writer.begin_object("originalUriBaseIds");
  writer.begin_object(kSourceRoot);
  writer.string_member("uri", directory_uri(context.current_directory));
  writer.end_object();
  writer.end_object();
  writer.begin_array("results");
  std::string message;
  for (const FileReport& report : summary.file_reports) {
    for (const Diagnostic& diagnostic : report.diagnostics) {
      write_result(writer, diagnostic, context.current_directory, message);
      // The size is tested only after a complete result, so a piece can exceed kPieceSize, and a
      // log without findings is never handed on here.
      if (out.size() >= kPieceSize && !hand_on(out)) return false;
    }
  }
  writer.end_array();
  writer.end_object();
  writer.end_array();
  writer.end_object();
  out += '\n';
  return true;
}

}  // namespace

// Tries three forms in turn: a relative path is only normalised, an absolute one below the
// directory is made relative, and the rest become file URIs. Symbolic links are not resolved.
SarifUri sarif_uri(std::string_view path, std::string_view current_directory) {
  namespace fs = std::filesystem;
  const fs::path given{std::string(path)};
  if (!given.is_absolute()) {
    return {percent_encoded(given.lexically_normal().generic_string()), true};
  }
  // Compares whole components: against "/work/project", "/work/project/data/x.bed" gives
  // "data/x.bed", but "/work/projectile/x.bed" gives "../projectile/x.bed".
  const fs::path below = given.lexically_normal().lexically_relative(
      fs::path{std::string(current_directory)}.lexically_normal());
  // The result is empty when no relative form exists, for instance if the directory is not
  // absolute. Testing the first component rather than the first characters keeps a name like
  // "..data" below the directory.
  if (!below.empty() && *below.begin() != "..") {
    return {percent_encoded(below.generic_string()), true};
  }
  return {"file://" + percent_encoded(given.lexically_normal().generic_string()), false};
}

std::string sarif_rule_name(std::string_view title) {
  std::string name;
  bool word_start = true;
  for (const char c : title) {
    const bool alphanumeric =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alphanumeric) {
      word_start = true;
      continue;
    }
    // Only a lower-case letter at a word start changes, so "REF" keeps its capitals.
    name += word_start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    word_start = false;
  }
  return name;
}

std::string render_sarif_report(const CheckSummary& summary, const SarifContext& context) {
  std::string out;
  // This callback never empties the string, so the whole log gathers in `out`.
  render(summary, context, out, [](std::string&) { return true; });
  return out;
}

std::expected<void, IoError> write_sarif_report(std::FILE* out, const CheckSummary& summary,
                                                const SarifContext& context) {
  return write_in_pieces(out, [&](std::string& text, auto&& hand_on) {
    return render(summary, context, text, hand_on);
  });
}

}  // namespace seqvet
