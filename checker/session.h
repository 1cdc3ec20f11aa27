// What both executables hold for one installed model: the parsed model and the checker built
// from it with a set of options. Building a checker reports how it failed as a typed outcome,
// so that each front end words the failure its own way (the server as an error reply, the
// command-line verifier as a located problem), and a finished job's status turns into a
// verdict here once.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "base/object.h"
#include "property/checker_options.h"

namespace Quill {
class ErrorHandler;
class TimedAutomataSystem;
}  // namespace Quill

namespace verifier {

class ModelChecker;

enum class Verdict { HOLDS, DOES_NOT_HOLD, MAY_HOLD };

// The verdict of a finished job's status (JobStatus); none for a status that is no verdict.
std::optional<Verdict> verdictOf(int32_t status);

// Why a checker could not be built.
enum class BuildFailure {
  NONE,
  MODEL_ERRORS,     // the model does not compile; the problems are in the error handler
  CANNOT_EVALUATE,  // an initial value cannot be evaluated
  INVALID_OPTIONS,  // the options cannot go together
  MEMORY_LIMIT,     // the model needs more than the memory budget
  OUT_OF_MEMORY,
  INTERRUPTED,  // an interrupt stopped a function computing an initial value
  OTHER,        // any other fault (an internal one, a model too large for the checker)
};

struct BuildOutcome {
  BuildFailure failure = BuildFailure::NONE;
  std::string message;  // the exception's text; empty for NONE
  // The exception itself, for a front end that lets the failures it does not report go on
  // as they were thrown; null for NONE.
  std::exception_ptr cause;

  bool ok() const { return failure == BuildFailure::NONE; }
};

class Session {
public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Builds a checker for `model` with `options`, reporting compilation problems to `handler`
  // (may be null). On success the session holds the model and the new checker; on failure,
  // including a build that left errors in the handler (MODEL_ERRORS), it holds what it held
  // before and the new model is gone.
  BuildOutcome install(std::unique_ptr<Quill::TimedAutomataSystem> model,
                       const CheckerOptions& options, Quill::ErrorHandler* handler = nullptr);
  // Builds a checker for the installed model with `options`, replacing the one held; on
  // failure the session holds the model without a checker. Precondition: hasModel().
  BuildOutcome build(const CheckerOptions& options);

  // Forgets the checker; the model stays.
  void dropChecker();
  // Forgets the checker and the model.
  void clear();

  bool hasModel() const { return model != nullptr; }
  bool hasChecker() const { return static_cast<bool>(checker); }
  Quill::TimedAutomataSystem& getModel() { return *model; }
  ModelChecker& getChecker() { return *checker; }

private:
  std::unique_ptr<Quill::TimedAutomataSystem> model;
  base::Ref<ModelChecker> checker;  // compiled from `model`
};

}  // namespace verifier
