/*
 * Formats a TypeException's text once, into a buffer inside the object, so what() can return it
 * later without allocating or throwing.
 */
#include "parser/ast/exceptions.h"

#include <cstdarg>
#include <cstdio>
#include <ostream>

namespace Quill {

TypeException::TypeException(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
}

std::ostream& operator<<(std::ostream& out, const TypeException& exception) {
  return out << "TypeException: " << exception.what();
}

}  // namespace Quill
