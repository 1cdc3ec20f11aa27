// The exceptions of the checker's set-up: options that cannot go together, and a model or
// property that the chosen method cannot handle. Both hold a formatted message of at most 255
// characters; in the server they end the process.
#pragma once

#include "base/errors.h"

namespace verifier {

class InvalidOptionsException : public base::FormattedError {
public:
  explicit InvalidOptionsException(const char* message) { copy(message); }
};

class SystemException : public base::FormattedError {
public:
  explicit SystemException(const char* message) { copy(message); }
};

}  // namespace verifier
