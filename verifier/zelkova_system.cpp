/*
 * Compiles a model and moves its registries in and out of process-wide storage, so that several
 * compiled systems can exist while one is active. Construction fills the global registries
 * directly; deactivating moves them into the active object, and activate() moves them back. The
 * diagram package is not saved with them: it is shut down and set up anew at each switch.
 */
#include "verifier/zelkova_system.h"

#include <utility>

#include "base/memory_budget.h"
#include "compiler/expr/expression.h"
#include "dbm/cdd/cdd.h"
#include "model/state/clock_registry.h"
#include "parser/ast/error_handler.h"
#include "storage/list_factories.h"

namespace verifier {

namespace {

// Sizes the diagram package is set up with: node width hint, cache and work stack.
constexpr uint32_t CDD_WIDTH = 64;
constexpr uint32_t CDD_CACHE = 10000;
constexpr uint32_t CDD_STACK = 10000;

void clearProcessWideSettings() {
  model::clockRegistry().clear();
  model::integerRegistry().clear();
  model::metaRegistry().clear();
  model::channelRegistry().clear();
  model::hiddenClock = -1;
  model::stateCostFunction = nullptr;
  cddDone();
}

}  // namespace

ZelkovaSystem* ZelkovaSystem::active = nullptr;

ZelkovaSystem::ZelkovaSystem(Quill::TimedAutomataSystem& model, bool addHiddenClock,
                             bool countDepth, bool passedMode, Quill::ErrorHandler* handler)
    : model(model) {
  // Saves the previous system's registries before compilation writes into the global ones.
  deactivate();
  active = this;
  // A construction that throws never runs the destructor: leave nothing active behind.
  struct DeactivateOnUnwind {
    bool done = false;
    ~DeactivateOnUnwind() {
      if (!done) deactivate();
    }
  } guard;
  Quill::ErrorHandler ownHandler;
  Quill::ErrorHandler* errors = handler != nullptr ? handler : &ownHandler;
  // A caller's handler may already hold errors. With 2 on entry, the first error of this
  // compilation is at index 2.
  const size_t before = errors->getErrors().size();
  compiler = new compiler::CommonBuilder(model, errors);
  system = compiler->compileSystem();
  if (!system) {
    const std::string first = errors->getErrors().size() > before
                                  ? errors->getErrors()[before].msg
                                  : std::string("The model could not be compiled");
    throw ModelCompilationError(first.c_str());
  }
  if (addHiddenClock) {
    // Must come before cddAddClocks() below, which takes its count from this registry.
    hiddenClockIndex = model::clockRegistry().addClock("#tau");
    model::hiddenClock = hiddenClockIndex;
  }
  if (countDepth) {
    const model::VariableRegistry& metaInfo = model::metaRegistry();
    bool present = false;
    for (uint32_t k = 0; k < metaInfo.size(); ++k) present |= metaInfo.entry(k).name == "#depth";
    // When the compiled model already has "#depth", neither a second variable nor a second
    // increment is added.
    if (!present) {
      const int32_t index = model::metaRegistry().add("#depth", 0, 2147483647, 0);
      system->addAfterUpdate(new compiler::IncrementMeta(index));
    }
  }
  if (passedMode) model::metaRegistry().add("#passed mode", 0, 1, 0);
  clockResets = compiler->hasClockResets();
  system->prepareProcesses();
  cddInit(CDD_WIDTH, CDD_CACHE, CDD_STACK);
  cddAddClocks(model::clockRegistry().size());  // the reference clock included
  base::checkMemoryBudget();
  guard.done = true;
}

ZelkovaSystem::~ZelkovaSystem() {
  // An inactive system has its registries in its own members, so its destruction must leave the
  // globals of the active one alone.
  if (active == this) {
    active = nullptr;
    clearProcessWideSettings();
  }
}

void ZelkovaSystem::deactivate() {
  // Has to run before the clearing below, or the system would keep empty registries.
  if (active != nullptr) active->keepRegistries();
  active = nullptr;
  clearProcessWideSettings();
}

void ZelkovaSystem::activate() {
  if (active == this) return;
  deactivate();
  installRegistries();
  active = this;
  model::hiddenClock = hiddenClockIndex;
  cddInit(CDD_WIDTH, CDD_CACHE, CDD_STACK);
  cddAddClocks(model::clockRegistry().size());  // the reference clock included
  // Runs last so that overrides find the registries installed, as ModelChecker does when it looks
  // up "#depth". The constructor does not call it; ModelChecker's own constructor does.
  onActivation();
}

void ZelkovaSystem::keepRegistries() {
  clocks = std::move(model::clockRegistry());
  integers = std::move(model::integerRegistry());
  metas = std::move(model::metaRegistry());
  channels = std::move(model::channelRegistry());
}

void ZelkovaSystem::installRegistries() {
  model::clockRegistry() = std::move(clocks);
  model::integerRegistry() = std::move(integers);
  model::metaRegistry() = std::move(metas);
  model::channelRegistry() = std::move(channels);
  clocks.clear();
  integers.clear();
  metas.clear();
  channels.clear();
}

}  // namespace verifier
