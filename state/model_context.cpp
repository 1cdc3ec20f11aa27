/*
 * Reports through two independent channels, so one failure can reach both, either or neither. An
 * empty `where` gives the listener an empty string.
 */
#include "state/model_context.h"

#include <iostream>

namespace model {

void ModelContext::reportEvaluationFailure(const char* prefix, const std::exception& failure,
                                           const std::function<std::string()>& where) const {
  if (diagnostics) std::cerr << prefix << failure.what() << '\n';
  if (evaluationListener != nullptr) {
    evaluationListener->evaluationFailed(prefix, failure, where ? where() : "");
  }
}

}  // namespace model
