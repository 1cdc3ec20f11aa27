#pragma once
// Test helper: a model read from its text form that outlives the checkers made from it.

#include <gtest/gtest.h>

#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"

namespace verifier::test {

struct Parsed {
  explicit Parsed(const char* text) {
    EXPECT_TRUE(Quill::parseXTABuffer(text, &handler, &system, true));
  }
  Quill::TimedAutomataSystem system;
  Quill::ErrorHandler handler;
};

}  // namespace verifier::test
