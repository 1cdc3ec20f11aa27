/*
 * Formats a printf-style message into the base error and stores the source position beside it.
 */
#include "compiler/compile_error.h"

#include <cstdarg>

namespace compiler {

CompileError::CompileError(Quill::position_t position, const char* fmt, ...) : position(position) {
  va_list args;
  va_start(args, fmt);
  formatList(fmt, args);
  va_end(args);
}

}  // namespace compiler
