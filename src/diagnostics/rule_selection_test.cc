#include "diagnostics/rule_selection.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

TEST(RuleSelectionTest, CodesMapToTheirCatalogueRows) {
  EXPECT_EQ(rule_index("VCF001"), 0);
  EXPECT_EQ(rule_index("VCF022"), 21);
  EXPECT_EQ(rule_index("FQ006"), 36);
  EXPECT_EQ(rule_index("GLB005"), static_cast<int>(RULE_CATALOGUE.size()) - 1);
  for (const char* code : {"VCF099", "VCF000", "BED", "XYZ001", "GLB00a", "", "SAM0010"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(rule_index(code), -1);
  }
}

struct SelectionCase {
  std::vector<std::string> select;
  std::vector<std::string> ignore;
  std::vector<const char*> allowed;
  std::vector<const char*> dropped;
};

TEST(RuleSelectionTest, SelectThenIgnoreByCodeOrPrefix) {
  const SelectionCase cases[] = {
      {{}, {}, {"VCF001", "GLB004", "SAM010"}, {}},
      {{"BED"}, {}, {"BED001", "BED008"}, {"VCF001", "GLB002"}},
      {{"GLB00"}, {"GLB004"}, {"GLB001", "GLB003"}, {"GLB004", "BED001"}},
      {{}, {"VCF", "FQ001"}, {"FQ002", "FA001"}, {"VCF001", "VCF009", "FQ001"}},
      {{"SAM001"}, {}, {"SAM001"}, {"SAM010", "SAM002"}},
      {{"VCF004"}, {"VCF004"}, {}, {"VCF004"}},
  };
  for (const auto& c : cases) {
    auto selection = RuleSelection::from_lists(c.select, c.ignore);
    ASSERT_TRUE(selection);
    for (const char* code : c.allowed) EXPECT_TRUE(selection->allows(code)) << code;
    for (const char* code : c.dropped) EXPECT_FALSE(selection->allows(code)) << code;
  }
}

TEST(RuleSelectionTest, UnknownItemsAreRefused) {
  for (const char* item : {"VCF099", "vcf", "X", "", "BED0010"}) {
    SCOPED_TRACE(item);
    EXPECT_FALSE(RuleSelection::from_lists({item}, {}));
    EXPECT_FALSE(RuleSelection::from_lists({}, {item}));
    EXPECT_NE(unknown_rule_message(item).find("valid codes: VCF001-VCF031, FQ001-FQ008"),
              std::string::npos);
  }
  EXPECT_EQ(unknown_rule_message("VCF"), "");
}

}  // namespace
}  // namespace seqvet
