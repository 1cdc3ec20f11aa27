/*
 * Checks that TypeException fills in its message like printf, is streamed with its type name in
 * front, and cuts 400 characters to 255.
 */
#include "parser/ast/exceptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Quill {
namespace {

TEST(TypeException, FormatsAndCutsItsMessage) {
  const TypeException formatted("Duplicate definition of %s", "x");
  EXPECT_STREQ(formatted.what(), "Duplicate definition of x");
  std::ostringstream out;
  out << formatted;
  EXPECT_EQ(out.str(), "TypeException: Duplicate definition of x");
  // The last 145 characters are lost.
  const TypeException cut("%s", std::string(400, 'c').c_str());
  EXPECT_EQ(std::string(cut.what()), std::string(255, 'c'));
}

}  // namespace
}  // namespace Quill
