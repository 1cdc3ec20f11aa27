/*
 * Variadic constructors pass their started argument list to formatList; copy stores text without
 * interpreting percent signs.
 */
#include "base/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace base {

void FormattedError::formatList(const char* fmt, va_list args) {
  std::vsnprintf(message, sizeof message, fmt, args);
}

void FormattedError::copy(const char* text) {
  // strncpy writes no terminator when the text has 255 or more characters; the next line
  // guarantees one.
  std::strncpy(message, text, sizeof message - 1);
  message[sizeof message - 1] = '\0';
}

ProtocolError::ProtocolError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  formatList(fmt, args);
  va_end(args);
}

Bug::Bug(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  formatList(fmt, args);
  va_end(args);
}

}  // namespace base
