// The XML model reader, the type checker and the compiler on one document. A document that
// checks without errors must compile and yield an initial state, or be refused with a reported
// error (a runtime limit, a clock bound out of range) or an initial update that cannot be
// evaluated; any other outcome is a finding. Initial values run under a small step limit, so that
// one computed by a loop that never ends is refused after a millisecond.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/object.h"
#include "checker/checker_errors.h"
#include "checker/model_checker.h"
#include "fuzz/fuzz_input.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "parser/xml_reader.h"
#include "state/runtime_error.h"
#include "successor/zelkova_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Quill::TimedAutomataSystem system;
  Quill::ErrorHandler handler;
  try {
    Quill::parseXMLBuffer(text.c_str(), &handler, &system, true);
  } catch (const Quill::XMLReaderError&) {
    return 0;  // not a model document at all: the server answers with the reader's message
  }
  if (handler.hasErrors()) return 0;

  verifier::CheckerOptions options;
  options.stepLimit = 1000000;
  try {
    base::Ref<verifier::ModelChecker> checker =
        new verifier::ModelChecker(system, options, &handler);
    model::GlobalState* initial = checker->initialState();
    if (initial == nullptr) fuzz::fail("a compiled model has no initial state");
    checker->releaseState(initial);
  } catch (const verifier::ModelCompilationError&) {
    if (!handler.hasErrors()) fuzz::fail("compilation refused a model without reporting why");
  } catch (const model::CannotEvaluateExpression&) {
    // An initial value that cannot be computed; the server reports it as an error.
  }
  return 0;
}
