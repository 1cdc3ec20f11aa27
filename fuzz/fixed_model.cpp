/*
 * Parses an example model and compiles it into a checker on first use, then hands out that same
 * instance.
 */
#include "fuzz/fixed_model.h"

#include <string>

#include "fuzz/fuzz_input.h"
#include "parser/ast/error_handler.h"
#include "parser/model_reader.h"

namespace fuzz {

FixedModel& fixedModel() {
  static FixedModel* installed = [] {
    // The checker is built from model->system, so both live in one heap object that is never
    // deleted.
    auto* model = new FixedModel;
    const std::string text = readExample("features.xml");
    Quill::ErrorHandler handler;
    Quill::parseXMLBuffer(text.c_str(), &handler, &model->system, true);
    if (handler.hasErrors()) fail("the fixed model does not check");
    verifier::CheckerOptions options;
    options.trace = verifier::TraceKind::SOME;
    model->checker = new verifier::ModelChecker(model->system, options, &handler);
    return model;
  }();
  return *installed;
}

}  // namespace fuzz
