#include "model/state/diagnostics.h"

#include <iostream>

namespace model {

bool diagnostics = false;

void reportEvaluationFailure(const char* prefix, const std::exception& failure) {
  if (diagnostics) std::cerr << prefix << failure.what() << '\n';
}

}  // namespace model
