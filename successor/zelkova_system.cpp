/*
 * Compiles a parsed model into a System, registers the extra clock and meta variables the caller
 * asks for, and attaches a diagram package sized for the result. The order of steps carries the
 * design: additions to the registries come before prepareProcesses, and the package receives its
 * clocks only once the hidden one is counted. Errors surface early, so a failed compilation throws
 * before the context is touched.
 */
#include "successor/zelkova_system.h"

#include <utility>

#include "base/memory_budget.h"
#include "bytecode/expression.h"
#include "parser/ast/error_handler.h"
#include "state/model_context.h"
#include "successor/deadlock_expr.h"

namespace verifier {

namespace {

// Sizes the diagram package is set up with: node width hint, cache and work stack.
constexpr uint32_t CDD_WIDTH = 64;
constexpr uint32_t CDD_CACHE = 10000;
constexpr uint32_t CDD_STACK = 10000;

}  // namespace

ZelkovaSystem::ZelkovaSystem(Quill::TimedAutomataSystem& model, bool addHiddenClock,
                             bool countDepth, bool passedMode, uint64_t stepLimit,
                             Quill::ErrorHandler* handler)
    : model(model), diagrams(std::make_unique<CDDPackage>()) {
  Quill::ErrorHandler ownHandler;
  Quill::ErrorHandler* errors = handler != nullptr ? handler : &ownHandler;
  // A handler passed in may already hold earlier errors. With 2 of them here, errors[2] is the
  // first problem of this compilation and becomes the exception's message.
  const size_t before = errors->getErrors().size();
  compiler = new compiler::CommonBuilder(model, errors);
  compiler->setDeadlockFactory(&deadlockPredicate);
  if (stepLimit != 0) compiler->getContext().stepLimit = stepLimit;
  system = compiler->compileSystem();
  if (!system) {
    const std::string first = errors->getErrors().size() > before
                                  ? errors->getErrors()[before].msg
                                  : std::string("The model could not be compiled");
    throw ModelCompilationError(first.c_str());
  }
  model::ModelContext& context = system->getContext();
  if (addHiddenClock) context.hiddenClock = context.clocks.addClock("#tau");
  if (countDepth) {
    // An existing "#depth" is reused by index, and then no IncrementMeta is added here; a second
    // increment would count each transition twice.
    for (uint32_t k = 0; k < context.metas.size(); ++k) {
      if (context.metas.entry(k).name == "#depth") context.depthIndex = static_cast<int32_t>(k);
    }
    if (context.depthIndex < 0) {
      context.depthIndex = context.metas.add("#depth", 0, 2147483647, 0);
      system->addAfterUpdate(new compiler::IncrementMeta(context.depthIndex));
    }
  }
  if (passedMode) context.metas.add("#passed mode", 0, 1, 0);
  clockResets = compiler->hasClockResets();
  system->prepareProcesses();
  cddInit(*diagrams, CDD_WIDTH, CDD_CACHE, CDD_STACK);
  // The count is read after "#tau" may have been added, so the diagrams cover that clock too.
  cddAddClocks(*diagrams, context.clocks.size());  // the reference clock included
  system->getPool().setDiagrams(diagrams.get());
  base::checkMemoryBudget();
}

ZelkovaSystem::~ZelkovaSystem() {
  // The system may outlive this object through other references; its pool must not keep a
  // package that is gone.
  if (system) system->getPool().setDiagrams(nullptr);
}

}  // namespace verifier
