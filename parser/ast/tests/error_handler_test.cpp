/*
 * Checks how reported errors are recorded and printed. A handler holds a current position and
 * path, and a reported error or warning is stored together with both. Path objects belong to the
 * test, so either the path or the handler can be destroyed first, and the last test covers both
 * orders.
 */
#include "parser/ast/error_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace Quill {
namespace {

class FixedPath : public XPath {
public:
  explicit FixedPath(std::string text) : text(std::move(text)) {}
  std::string get() const override { return text; }

private:
  std::string text;
};

std::string print(const error_t& error) {
  std::ostringstream out;
  out << error;
  return out.str();
}

TEST(ErrorHandler, PrintsPositionsByTheirShape) {
  struct Case {
    int32_t firstLine, firstColumn, lastLine, lastColumn;
    const char* text;
  };
  const Case cases[] = {
      {3, 5, 3, 6, "m at /p line 3 pos 5"},     // one character
      {3, 5, 3, 5, "m at /p line 3 pos 5"},     // empty span
      {3, 5, 3, 10, "m at /p line 3 pos 5-9"},  // last column is one past the end
      {3, 5, 4, 2, "m at /p line 3 pos 5 to line 4 pos 1"},
      {-1, -1, -1, -1, "m at /p line -1 pos -1"},  // no position known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    error_t error{c.firstLine, c.firstColumn, c.lastLine, c.lastColumn, "/p", "m"};
    EXPECT_EQ(print(error), c.text);
  }
}

TEST(ErrorHandler, RecordsPositionPathAndCutMessage) {
  ErrorHandler errors;
  FixedPath path("/nta/template[1]");
  // This position must not show up in the error below, which prints -1 for line and column.
  errors.setCurrentPosition(2, 1, 2, 4);
  errors.setCurrentPath(&path);  // resets the position
  errors.handleError("bad %s", "x");
  // Set after the path, so this position survives and the warning reports first column 2.
  errors.setCurrentPosition(position_t(1, 2, 1, 3));
  // Of these 300 characters the first 255 are kept.
  errors.handleWarning("%s", std::string(300, 'w').c_str());
  ASSERT_EQ(errors.getErrors().size(), 1u);
  EXPECT_EQ(print(errors.getErrors()[0]), "bad x at /nta/template[1] line -1 pos -1");
  ASSERT_TRUE(errors.hasWarnings());
  const error_t& warning = errors.getWarnings()[0];
  EXPECT_EQ(warning.msg, std::string(255, 'w'));
  EXPECT_EQ(warning.xpath, "/nta/template[1]");
  EXPECT_EQ(warning.first_column, 2);
}

TEST(ErrorHandler, ForgetsAPathThatIsDestroyed) {
  ErrorHandler errors;
  {
    FixedPath path("/gone");
    errors.setCurrentPath(&path);
  }
  // The path is already destroyed here, so reading its text would use a dead object; the error
  // gets an empty path instead.
  errors.handleError("after");
  EXPECT_EQ(errors.getErrors()[0].xpath, "");

  // A path outliving its handler is not touched by the handler either.
  FixedPath lasting("/kept");
  {
    ErrorHandler shortLived;
    shortLived.setCurrentPath(&lasting);
  }
  // A second handler takes the same path after the first one is gone, which shows that the path
  // remains usable.
  ErrorHandler other;
  other.setCurrentPath(&lasting);
  other.handleError("x");
  EXPECT_EQ(other.getErrors()[0].xpath, "/kept");
}

}  // namespace
}  // namespace Quill
