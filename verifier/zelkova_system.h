// The compiled model of one installed model and the process-wide state it needs: the clock,
// integer, meta and channel registries, the hidden clock, the state cost function and the
// clock difference diagram package. Exactly one ZelkovaSystem is active at a time; activating
// another one clears and refills those settings from its own record of them.
//
// The model is compiled once, at construction. A later activation refills the registries from
// the entries recorded after the first one, so states, expressions and caches made from the
// compiled System stay valid for the whole life of this object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/object.h"
#include "compiler/common_builder.h"
#include "model/state/channel_registry.h"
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
  // ModelCompilationError; the registries are then left cleared.
  ZelkovaSystem(Quill::TimedAutomataSystem& model, bool addHiddenClock, bool countDepth,
                bool passedMode, Quill::ErrorHandler* handler);
  // Deactivates this system when it is the active one.
  ~ZelkovaSystem() override;

  // Makes this system the active one: nothing when it already is; otherwise the registries,
  // the hidden clock and the diagram package are set up from this system's record.
  void activate();
  bool isActive() const { return active == this; }
  // The active system, or null.
  static ZelkovaSystem* getActive() { return active; }
  // Clears the process-wide settings of the active system, if any.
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
  void recordRegistries();
  void installRegistries() const;

  Quill::TimedAutomataSystem& model;
  bool clockResets = false;
  base::Ref<compiler::CommonBuilder> compiler;
  base::Ref<model::System> system;

  // The registries as this system left them after its first activation.
  std::vector<std::string> clocks;
  std::vector<model::VariableInfo> integers;
  std::vector<model::VariableInfo> metas;
  std::vector<model::ChannelInfo> channels;
  int32_t hiddenClockIndex = -1;

  static ZelkovaSystem* active;
};

}  // namespace verifier
