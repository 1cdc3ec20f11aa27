/*
 * Each constructor hands its variable arguments as a va_list to the formatter inherited from
 * base::FormattedError, after that base is built.
 */
#include "state/runtime_error.h"

namespace model {

RuntimeError::RuntimeError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  formatList(fmt, args);
  va_end(args);
}

CannotEvaluateExpression::CannotEvaluateExpression(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  formatList(fmt, args);
  va_end(args);
}

}  // namespace model
