// The compiled model of one installed model and the process-wide state it needs: the clock,
// integer, meta and channel registries, the hidden clock, the state cost function and the
// clock difference diagram package. Exactly one ZelkovaSystem is active at a time; activating
// another one takes the registries of the active one into its keeping and puts its own back.
//
// The model is compiled once, at construction. The registries move between the process-wide
// slots and the system's keeping without being copied or changed, so states, expressions and
// caches made from the compiled System stay valid for the whole life of this object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/object.h"
#include "compiler/common_builder.h"
#include "model/state/channel_registry.h"
#include "model/state/clock_registry.h"
#include "model/state/global_state.h"
#include "model/state/variable_registry.h"
#include "model/system.h"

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
  // Compiles `model` (not owned; it must outlive this object) and activates the result. With
  // `addHiddenClock` the clock "#tau" is added last; with `countDepth` the meta variable
  // "#depth" counts the transitions; with `passedMode` the meta variable "#passed mode" is
  // added. Compilation problems go to `handler` (may be null) and raise
  // ModelCompilationError; a model, or diagram set-up, larger than the memory budget raises
  // base::MemoryBudgetExceeded. Either way no system is left active and the registries are
  // left cleared.
  ZelkovaSystem(Quill::TimedAutomataSystem& model, bool addHiddenClock, bool countDepth,
                bool passedMode, Quill::ErrorHandler* handler);
  // Deactivates this system when it is the active one.
  ~ZelkovaSystem() override;

  // Makes this system the active one: nothing when it already is; otherwise the registries,
  // the hidden clock and the diagram package are set up from this system's keeping.
  void activate();
  bool isActive() const { return active == this; }
  // The active system, or null.
  static ZelkovaSystem* getActive() { return active; }
  // Takes the registries of the active system, if any, back into its keeping and clears the
  // process-wide settings.
  static void deactivate();

  const base::Ref<model::System>& getSystem() const { return system; }
  compiler::CommonBuilder& getCompiler() const { return *compiler; }
  Quill::TimedAutomataSystem& getModel() const { return model; }
  bool hasClockResets() const { return clockResets; }

protected:
  // Called after this system became the active one (also on the first activation), so that a
  // derived checker can install its own process-wide settings.
  virtual void onActivation() {}

private:
  // The registries and the hidden clock move between the process-wide slots and this system.
  void keepRegistries();
  void installRegistries();

  Quill::TimedAutomataSystem& model;
  bool clockResets = false;
  base::Ref<compiler::CommonBuilder> compiler;
  base::Ref<model::System> system;

  // The registries while this system is not active (empty while it is).
  model::ClockRegistry clocks;
  model::VariableRegistry integers;
  model::VariableRegistry metas;
  model::ChannelRegistry channels;
  int32_t hiddenClockIndex = -1;

  static ZelkovaSystem* active;
};

}  // namespace verifier
