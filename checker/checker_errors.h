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

// On a rank other than 0 of a distributed run: this rank takes no part in the property's
// search (it runs on rank 0 alone, or rank 0 went on without it). Rank 0 reports the property.
class SearchAbandoned : public std::exception {
public:
  const char* what() const noexcept override { return "The search runs without this rank"; }
};

}  // namespace verifier
