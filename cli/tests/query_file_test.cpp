#include "cli/query_file.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(QueryFile, CommentsAndBlankLinesAreSkipped) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::pair<int32_t, std::string>> properties;  // line, trimmed text
    int32_t unterminated;
  };
  const Case cases[] = {
      {"one per line", "E<> a\nA[] b\n", {{1, "E<> a"}, {2, "A[] b"}}, -1},
      {"no final line end", "E<> a", {{1, "E<> a"}}, -1},
      {"line comment", "E<> a // why\n// only a comment\n", {{1, "E<> a"}}, -1},
      {"block comment over lines",
       "/* one\n two */ E<> a\n\n  \nA[] b /* c */\n",
       {{2, "E<> a"}, {5, "A[] b"}},
       -1},
      {"division is no comment", "E<> a / 2 == 1\n", {{1, "E<> a / 2 == 1"}}, -1},
      {"comment never closed", "E<> a\n/* open\nA[] b\n", {{1, "E<> a"}}, 2},
      {"empty", "", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QueryFile file = splitQueries(c.text);
    ASSERT_EQ(file.properties.size(), c.properties.size());
    for (size_t k = 0; k < c.properties.size(); ++k) {
      EXPECT_EQ(file.properties[k].line, c.properties[k].first);
      EXPECT_EQ(trimmed(file.properties[k].text), c.properties[k].second);
    }
    EXPECT_EQ(file.unterminatedComment, c.unterminated);
  }
}

// Query files written on another system end their lines with a carriage return, which the
// property parser would take for a symbol of its own.
TEST(QueryFile, CarriageReturnLineEndsAreLineEnds) {
  const QueryFile file = splitQueries("E<> a\r\n// b\r\nA[] c /* d */\r\n\r\nE<> e\r");
  ASSERT_EQ(file.properties.size(), 3u);
  const std::pair<int32_t, std::string> expected[] = {
      {1, "E<> a"}, {3, "A[] c        "}, {5, "E<> e"}};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(file.properties[k].line, expected[k].first);
    EXPECT_EQ(file.properties[k].text, expected[k].second);
  }
}

// A parser's column in the property must be the column in the file.
TEST(QueryFile, CommentsKeepTheColumnsOfTheLine) {
  const QueryFile file = splitQueries("/* x */ E<> bad\n");
  ASSERT_EQ(file.properties.size(), 1u);
  EXPECT_EQ(file.properties[0].text.find("bad"), std::string("/* x */ E<> ").size());
}

}  // namespace
}  // namespace cli
