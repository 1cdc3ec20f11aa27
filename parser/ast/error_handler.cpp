/*
 * Collects errors and warnings in two lists, stamping each with the position and XML path set
 * beforehand, and prints a record as text. Handler and path point at each other, and whichever is
 * destroyed first clears the other's pointer; setCurrentPath keeps the two links matched. A caller
 * sets the path before the position, because setting a path resets the position.
 */
#include "parser/ast/error_handler.h"

#include <cstdarg>
#include <cstdio>
#include <ostream>

namespace Quill {

std::ostream& operator<<(std::ostream& out, const error_t& error) {
  out << error.msg << " at " << error.xpath << " ";
  // The stored end is exclusive while the printed one is inclusive: columns 3 to 8 print as `pos
  // 3-7`, and 3 to 4 as `pos 3`.
  const int32_t lastShown = error.last_column - 1;
  if (error.first_line == error.last_line) {
    out << "line " << error.first_line << " pos " << error.first_column;
    if (lastShown > error.first_column) out << "-" << lastShown;
  } else {
    out << "line " << error.first_line << " pos " << error.first_column << " to line "
        << error.last_line << " pos " << lastShown;
  }
  return out;
}

XPath::~XPath() {
  if (holder && holder->currentPath == this) holder->currentPath = nullptr;
}

ErrorHandler::~ErrorHandler() {
  if (currentPath) currentPath->holder = nullptr;
}

void ErrorHandler::setCurrentPath(XPath* path) {
  // The old path is unlinked first; otherwise its destructor would still reach for this handler,
  // which may be gone by then.
  if (currentPath && currentPath != path) currentPath->holder = nullptr;
  currentPath = path;
  if (path) {
    // A path is watched by one handler at a time: the newest.
    if (path->holder && path->holder != this) path->holder->currentPath = nullptr;
    path->holder = this;
  }
  current = position_t();
}

void ErrorHandler::setCurrentPosition(int32_t firstLine, int32_t firstColumn, int32_t lastLine,
                                      int32_t lastColumn) {
  current = position_t(firstLine, firstColumn, lastLine, lastColumn);
}

void ErrorHandler::setCurrentPosition(const position_t& position) { current = position; }

void ErrorHandler::record(std::vector<error_t>& list, const char* format, va_list args) {
  char message[256];
  std::vsnprintf(message, sizeof(message), format, args);
  error_t& error = list.emplace_back();
  error.first_line = current.first_line;
  error.first_column = current.first_column;
  error.last_line = current.last_line;
  error.last_column = current.last_column;
  error.msg = message;
  // The path is stored as text, so the record stays valid after the path object is destroyed.
  if (currentPath) error.xpath = currentPath->get();
}

void ErrorHandler::handleError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  record(errors, format, args);
  va_end(args);
}

void ErrorHandler::handleWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  record(warnings, format, args);
  va_end(args);
}

}  // namespace Quill
