/*
 * Checks that the base builder refuses the callbacks it does not implement. A table pairs a call
 * with the exact exception text it must give, and one loop runs them all against a single builder.
 */
#include "parser/abstract_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "parser/ast/exceptions.h"

namespace Quill {
namespace {

TEST(AbstractBuilder, RefusesWithTheCallbackName) {
  AbstractBuilder builder;
  struct Case {
    const char* message;
    std::function<void()> call;
  };
  // The lambdas hold the shared builder by reference, so it must be declared before the table and
  // outlive it.
  const Case cases[] = {
      {"typeName is not supported", [&] { builder.typeName(0, "int", 0); }},
      {"declInitialieserList is not supported", [&] { builder.declInitialiserList(2); }},
      {"exprNar is not supported", [&] { builder.exprNat(1); }},
      {"process is not supported", [&] { builder.process("P"); }},
      {"procSync is not supported", [&] { builder.procSync(1); }},
      {"property", [&] { builder.property(60, 1); }},
      {"beforeUpdate", [&] { builder.beforeUpdate(); }},
      {"afterUpdate", [&] { builder.afterUpdate(); }},
      {"blockBegin is not supported", [&] { builder.blockBegin(); }},
      {"higherPriority is not supported", [&] { builder.higherPriority("a"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.call();
      // Reached only if the call returned, so a callback that quietly does nothing fails here.
      ADD_FAILURE() << "no exception";
    } catch (const NotSupportedException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_FALSE(builder.isType("int"));
  builder.quit();  // the only callbacks that accept silently
  builder.done();
}

}  // namespace
}  // namespace Quill
