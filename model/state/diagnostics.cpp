/*
 * Sends an evaluation failure to two independent outlets, the error stream and one installed
 * listener, each governed by a process-wide variable.
 */
#include "model/state/diagnostics.h"

#include <iostream>

namespace model {

bool diagnostics = false;

namespace {

EvaluationFailureListener* listener = nullptr;

}  // namespace

EvaluationFailureListener* setEvaluationFailureListener(EvaluationFailureListener* next) {
  EvaluationFailureListener* previous = listener;
  listener = next;
  return previous;
}

void reportEvaluationFailure(const char* prefix, const std::exception& failure,
                             const std::function<std::string()>& where) {
  if (diagnostics) std::cerr << prefix << failure.what() << '\n';
  // Calling an empty std::function throws, hence the test before asking for the place.
  if (listener != nullptr) listener->evaluationFailed(prefix, failure, where ? where() : "");
}

}  // namespace model
