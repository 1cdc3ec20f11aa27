// The compiled model of one installed model with everything its searches need: the model's
// context (clock, integer, meta and channel registries, the hidden clock, the state cost
// function), its state pool and its clock difference diagram package. Nothing of it is shared
// with another ZelkovaSystem, so systems compiled from one parsed model (the workers of a
// parallel search) or from different models run their searches side by side on threads of
// their own.
//
// The model is compiled once, at construction; states, expressions and caches made from the
// compiled System stay valid for the whole life of this object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/object.h"
#include "compiler/common_builder.h"
#include "dbm/cdd/cdd.h"
#include "model/system.h"
#include "state/clock_registry.h"
#include "state/global_state.h"

namespace Quill {
class ErrorHandler;
class TimedAutomataSystem;
}  // namespace Quill

namespace verifier {

// Thrown by construction when the model could not be compiled; the problems are in the error
// handler given to the constructor (the first one is this exception's message).
class ModelCompilationError : public base::FormattedError {
public:
  explicit ModelCompilationError(const char* message) { copy(message); }
};

class ZelkovaSystem : public base::Object {
public:
  // Compiles `model` (not owned; it must outlive this object). With `addHiddenClock` the clock
  // "#tau" is added last; with `countDepth` the meta variable "#depth" counts the transitions
  // (its index goes to the context); with `passedMode` the meta variable "#passed mode" is
  // added. Compilation problems go to `handler` (may be null) and raise ModelCompilationError; a
  // model, or diagram set-up, larger than the memory budget raises base::MemoryBudgetExceeded.
  // `stepLimit` bounds every run of the model's code (0: the default), compilation included.
  ZelkovaSystem(Quill::TimedAutomataSystem& model, bool addHiddenClock, bool countDepth,
                bool passedMode, uint64_t stepLimit, Quill::ErrorHandler* handler);
  ~ZelkovaSystem() override;

  const base::Ref<model::System>& getSystem() const { return system; }
  // The compiled model's registries and settings.
  model::ModelContext& getContext() const { return system->getContext(); }
  compiler::CommonBuilder& getCompiler() const { return *compiler; }
  Quill::TimedAutomataSystem& getModel() const { return model; }
  bool hasClockResets() const { return clockResets; }

private:
  Quill::TimedAutomataSystem& model;
  bool clockResets = false;
  // The diagram package of the system's own pool, set up for all its clocks; declared before
  // the compiled model so that it outlives every diagram the model's expressions hold.
  std::unique_ptr<CDDPackage> diagrams;
  base::Ref<compiler::CommonBuilder> compiler;
  base::Ref<model::System> system;
};

}  // namespace verifier
