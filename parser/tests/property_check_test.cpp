// Type checking of properties against a model: what a property may say, and the first
// problem reported when it says something else.

#include <gtest/gtest.h>

#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "parser/parser.h"
#include "parser/tests/property_checker.h"

namespace Quill {
namespace {

const char* const MODEL = R"(<nta>
<declaration>clock x; int[0,3] i;</declaration>
<template><name>P</name>
<location id="a"><name>a</name></location><location id="b"><name>b</name></location>
<init ref="a"/><transition><source ref="a"/><target ref="b"/></transition></template>
<system>system P;</system>
</nta>)";

TEST(PropertyCheck, FirstProblemOfEachProperty) {
  struct Case {
    const char* property;
    const char* problem;  // empty: accepted
  };
  const Case cases[] = {
      {"E<> P.b and i == 0", ""},
      {"A[] not deadlock", ""},
      {"E<> deadlock", ""},
      {"A[] deadlock imply P.b", ""},
      {"E<> P.a and x > 1 and not deadlock", ""},
      {"E[] x - 0 <= 2 or P.b", ""},
      {"P.a --> P.b and x >= 1", ""},
      {"A[] i = 1", "Property must be side effect free"},
      {"E<> x", "Property must be a constraint"},
      {"P.a --> x", "Property must be a constraint"},
      {"E<> P.c", "P has no member named c"},
      // A location is read through its process, never written: the checker would have to
      // evaluate a write to it.
      {"A[] P.b = 1 and i == 0", "Left hand side value expected"},
      {"E<> P.a++ > 0", "Left hand side value expected"},
  };
  TimedAutomataSystem system;
  ErrorHandler modelErrors;
  ASSERT_TRUE(parseXMLBuffer(MODEL, &modelErrors, &system, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    ErrorHandler errors;
    test::PropertyChecker checker(system, errors);
    EXPECT_EQ(parsePropertyText(c.property, &checker, &errors), 0);
    EXPECT_EQ(checker.lines.size(), 1u);
    EXPECT_EQ(errors.getErrors().empty() ? "" : errors.getErrors().front().msg, c.problem);
  }
}

}  // namespace
}  // namespace Quill
