/*
 * Counts the findings of a run per rule and renders the counts as aligned text or as a JSON array.
 * Both renderers keep the order they are given, so sorting happens only in count_findings_by_rule.
 * Title, severity and fixability are taken from the rule, not from the single findings.
 */
#include "output/rule_statistics.h"

#include <fmt/format.h>

#include <algorithm>

#include "output/json_writer.h"
#include "output/severity_text.h"
#include "output/style.h"

namespace seqvet {
namespace {

constexpr std::size_t kCodeWidth = 6;      // "VCF001"
constexpr std::size_t kSeverityWidth = 7;  // "warning"

}  // namespace

std::vector<RuleCount> count_findings_by_rule(const CheckSummary& summary) {
  std::vector<std::uint64_t> per_row(RULE_CATALOGUE.size(), 0);
  for (const FileReport& report : summary.file_reports) {
    for (const Diagnostic& diagnostic : report.diagnostics) {
      // The distance from the start of the catalogue is the row index. This holds only while
      // `rule` points into RULE_CATALOGUE; a null pointer or a copy of a rule would break it.
      ++per_row[static_cast<std::size_t>(diagnostic.rule - RULE_CATALOGUE.data())];
    }
  }
  std::vector<RuleCount> counts;
  for (std::size_t i = 0; i < per_row.size(); ++i) {
    if (per_row[i] > 0) counts.push_back({&RULE_CATALOGUE[i], per_row[i]});
  }
  // Stable, so rules with equal counts stay in catalogue order: counts 3, 5, 3 become 5 and then
  // the two 3s as they stood.
  std::ranges::stable_sort(counts, std::ranges::greater{}, &RuleCount::count);
  return counts;
}

std::string statistics_text(std::span<const RuleCount> counts, bool color) {
  // The widest count sets the column: with 12 and 3 it is two wide, and the 3 gets a leading
  // space.
  std::size_t count_width = 1;
  for (const RuleCount& row : counts) {
    count_width = std::max(count_width, fmt::formatted_size("{}", row.count));
  }
  std::string out;
  for (const RuleCount& row : counts) {
    fmt::format_to(std::back_inserter(out), "{:>{}}  ", row.count, count_width);
    out += paint(row.rule->code, kBold, color, kCodeWidth);
    out += "  ";
    out += paint(severity_name(row.rule->severity), severity_style(row.rule->severity), color,
                 kSeverityWidth);
    out += "  ";
    out += row.rule->title;
    out += '\n';
  }
  return out;
}

std::string statistics_json(std::span<const RuleCount> counts) {
  std::string out;
  JsonWriter writer(out);
  writer.begin_array();
  for (const RuleCount& row : counts) {
    writer.begin_object();
    writer.string_member("code", row.rule->code);
    writer.uint_member("count", row.count);
    writer.string_member("severity", row.rule->severity == Severity::Error ? "Error" : "Warning");
    writer.string_member("title", row.rule->title);
    writer.bool_member("auto_fixable", row.rule->auto_fixable);
    writer.end_object();
  }
  writer.end_array();
  // The writer adds no final line feed. It appends to this same string, so one can simply follow.
  out += '\n';
  return out;
}

}  // namespace seqvet
