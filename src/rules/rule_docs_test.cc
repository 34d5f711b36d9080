/*
 * Checks that RULE_DOCS and RULE_CATALOGUE stay in step. The first test matches their codes in
 * both directions; the second holds the fields of each entry against the auto_fixable flag of its
 * row. Both reach a row through row_of_code, which turns a negative rule_index into a null
 * pointer.
 */
#include "rules/rule_docs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "diagnostics/rule_catalogue.h"
#include "diagnostics/rule_selection.h"

namespace seqvet {
namespace {

// A last line without a line feed counts too: "a\nb" gives 1 + 1 = 2, "a\n" gives 1 and an empty
// text 0.
std::size_t line_count(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count(text, '\n')) +
         (!text.empty() && text.back() != '\n' ? 1 : 0);
}

const RuleInfo* row_of_code(std::string_view code) {
  const int index = rule_index(code);
  return index < 0 ? nullptr : &RULE_CATALOGUE[static_cast<std::size_t>(index)];
}

TEST(RuleDocsTest, EveryCatalogueRowHasOneEntryAndEveryEntryARow) {
  for (const RuleInfo& rule : RULE_CATALOGUE) {
    SCOPED_TRACE(rule.code);
    EXPECT_EQ(std::ranges::count(RULE_DOCS, rule.code, &RuleDoc::code), 1)
        << "add an entry for " << rule.code << " to RULE_DOCS in src/rules/rule_docs.h";
  }
  for (const RuleDoc& doc : RULE_DOCS) {
    EXPECT_NE(row_of_code(doc.code), nullptr) << doc.code << " is not a code of the catalogue";
  }
  EXPECT_EQ(rule_doc("VCF999"), nullptr);
}

TEST(RuleDocsTest, EntriesAgreeWithTheirRow) {
  for (const RuleDoc& doc : RULE_DOCS) {
    const RuleInfo* row = row_of_code(doc.code);
    // The test above already reports a code without a row, and row is dereferenced below.
    if (row == nullptr) continue;
    SCOPED_TRACE(doc.code);
    if (!doc.example.empty()) {
      EXPECT_FALSE(doc.file_name.empty());
      EXPECT_GE(doc.faulty_line, 1u);
      EXPECT_LE(doc.faulty_line, line_count(doc.example));
    }
    if (row->auto_fixable) {
      // A fixable rule says when fix repairs it, and its example shows the repair.
      EXPECT_FALSE(doc.fix_how.empty());
      if (!doc.example.empty()) {
        EXPECT_FALSE(doc.fixed.empty());
        // No lower bound here: fixed_line 0 says that the repair removes the line.
        EXPECT_LE(doc.fixed_line, line_count(doc.fixed));
      }
    } else {
      EXPECT_TRUE(doc.fix_how.empty());
      EXPECT_TRUE(doc.fix_options.empty());
      EXPECT_TRUE(doc.fixed.empty());
    }
  }
}

}  // namespace
}  // namespace seqvet
