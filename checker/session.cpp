/*
 * Builds a checker from a model and keeps the two together. install and build both go through
 * tryBuild, which turns an exception into a typed outcome. The checker is compiled from the model,
 * so wherever both go, the checker is released first.
 */
#include "checker/session.h"

#include <new>

#include "base/interrupt.h"
#include "base/memory_budget.h"
#include "checker/checker_errors.h"
#include "checker/model_checker.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "property/abstract_job.h"
#include "state/runtime_error.h"

namespace verifier {

namespace {

// A new checker in `built`, or the failure that prevented it.
BuildOutcome tryBuild(Quill::TimedAutomataSystem& model, const CheckerOptions& options,
                      Quill::ErrorHandler* handler, base::Ref<ModelChecker>& built) {
  // Called only from the catch clauses below, because std::current_exception returns the exception
  // being handled and would be null elsewhere.
  const auto failed = [](BuildFailure failure, const std::exception& e) {
    return BuildOutcome{failure, e.what(), std::current_exception()};
  };
  try {
    built = new ModelChecker(model, options, handler);
    return BuildOutcome{};
  } catch (const base::Interrupted& e) {
    return failed(BuildFailure::INTERRUPTED, e);
  } catch (const base::MemoryBudgetExceeded& e) {
    return failed(BuildFailure::MEMORY_LIMIT, e);
  } catch (const std::bad_alloc& e) {
    return failed(BuildFailure::OUT_OF_MEMORY, e);
  } catch (const ModelCompilationError& e) {
    return failed(BuildFailure::MODEL_ERRORS, e);
  } catch (const model::CannotEvaluateExpression& e) {
    return failed(BuildFailure::CANNOT_EVALUATE, e);
  } catch (const InvalidOptionsException& e) {
    return failed(BuildFailure::INVALID_OPTIONS, e);
  } catch (const std::exception& e) {
    // This clause has to stay last: placed earlier, it would take the failures that have a kind of
    // their own.
    return failed(BuildFailure::OTHER, e);
  }
}

}  // namespace

std::optional<Verdict> verdictOf(int32_t status) {
  switch (status) {
  case JOB_SATISFIED: return Verdict::HOLDS;
  case JOB_NOT_SATISFIED: return Verdict::DOES_NOT_HOLD;
  case JOB_MAYBE_SATISFIED: return Verdict::MAY_HOLD;
  default: return std::nullopt;
  }
}

Session::Session() = default;

Session::~Session() { clear(); }

BuildOutcome Session::install(std::unique_ptr<Quill::TimedAutomataSystem> candidate,
                              const CheckerOptions& options, Quill::ErrorHandler* handler) {
  base::Ref<ModelChecker> built;
  BuildOutcome outcome = tryBuild(*candidate, options, handler, built);
  // A constructor that returns normally can still have left problems in the handler. That counts
  // as a failure with the first problem's text, and cause is null because nothing was thrown.
  if (outcome.ok() && handler != nullptr && handler->hasErrors()) {
    outcome = BuildOutcome{BuildFailure::MODEL_ERRORS, handler->getErrors().front().msg, nullptr};
  }
  if (!outcome.ok()) {
    built = nullptr;  // released before the candidate it was compiled from
    return outcome;
  }
  // The old pair is dropped only once the new checker exists, and before the assignment below,
  // which would otherwise destroy the old model under its checker.
  clear();
  model = std::move(candidate);
  checker = built;
  return outcome;
}

BuildOutcome Session::build(const CheckerOptions& options) {
  // Releasing the old checker first means the two are not held by the session at once. If the
  // constructor throws, the assignment in tryBuild never happens and the checker stays null.
  checker = nullptr;
  return tryBuild(*model, options, nullptr, checker);
}

void Session::dropChecker() { checker = nullptr; }

void Session::clear() {
  // The checker compiles from the model.
  checker = nullptr;
  model.reset();
}

}  // namespace verifier
