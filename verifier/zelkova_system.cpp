#include "verifier/zelkova_system.h"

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
  deactivate();
  active = this;
  Quill::ErrorHandler ownHandler;
  Quill::ErrorHandler* errors = handler != nullptr ? handler : &ownHandler;
  const size_t before = errors->getErrors().size();
  compiler = new compiler::CommonBuilder(model, errors);
  system = compiler->compileSystem();
  if (!system) {
    const std::string first = errors->getErrors().size() > before
                                  ? errors->getErrors()[before].msg
                                  : std::string("The model could not be compiled");
    deactivate();
    throw ModelCompilationError(first.c_str());
  }
  if (addHiddenClock) {
    hiddenClockIndex = model::clockRegistry().addClock("#tau");
    model::hiddenClock = hiddenClockIndex;
  }
  if (countDepth) {
    const model::VariableRegistry& metaInfo = model::metaRegistry();
    bool present = false;
    for (uint32_t k = 0; k < metaInfo.size(); ++k) present |= metaInfo.entry(k).name == "#depth";
    if (!present) {
      const int32_t index = model::metaRegistry().add("#depth", 0, 2147483647, 0);
      system->addAfterUpdate(new compiler::IncrementMeta(index));
    }
  }
  if (passedMode) model::metaRegistry().add("#passed mode", 0, 1, 0);
  clockResets = compiler->hasClockResets();
  system->prepareProcesses();
  recordRegistries();
  cddInit(CDD_WIDTH, CDD_CACHE, CDD_STACK);
  cddAddClocks(model::clockRegistry().size());  // the reference clock included
}

ZelkovaSystem::~ZelkovaSystem() {
  if (active == this) deactivate();
}

void ZelkovaSystem::deactivate() {
  if (active == nullptr) {
    clearProcessWideSettings();
    return;
  }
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
  onActivation();
}

void ZelkovaSystem::recordRegistries() {
  for (uint32_t k = 0; k < model::clockRegistry().size(); ++k) {
    clocks.push_back(model::clockRegistry().entry(k).name);
  }
  for (uint32_t k = 0; k < model::integerRegistry().size(); ++k) {
    integers.push_back(model::integerRegistry().entry(k));
  }
  for (uint32_t k = 0; k < model::metaRegistry().size(); ++k) {
    metas.push_back(model::metaRegistry().entry(k));
  }
  for (uint32_t k = 1; k <= model::channelRegistry().size(); ++k) {
    channels.push_back(model::channelRegistry().entry(static_cast<int32_t>(k)));
  }
}

void ZelkovaSystem::installRegistries() const {
  for (const std::string& name : clocks) model::clockRegistry().addClock(name);
  for (const model::VariableInfo& v : integers) {
    model::integerRegistry().add(v.name, v.lower, v.upper, v.initial);
  }
  for (const model::VariableInfo& v : metas) {
    model::metaRegistry().add(v.name, v.lower, v.upper, v.initial);
  }
  for (const model::ChannelInfo& c : channels) {
    model::channelRegistry().addChannel(c.urgent != 0, c.broadcast != 0, c.name, c.priority);
  }
}

}  // namespace verifier
