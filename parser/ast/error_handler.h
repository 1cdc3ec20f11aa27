// The collector of the problems found in one model or property: parser, XML reader,
// builders and type checker report errors and warnings here and go on, so that one reply
// lists them all. Each record carries the current source position and XML path.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "parser/ast/position.h"

namespace Quill {

class ErrorHandler;

struct error_t {
  int32_t first_line = -1;
  int32_t first_column = -1;
  int32_t last_line = -1;
  int32_t last_column = -1;  // one past the last character
  std::string xpath;
  std::string msg;
};

// "<msg> at <xpath> line L pos C", with "-E" when the span covers more than one column, or
// "line L pos C to line L2 pos E" when it spans lines.
std::ostream& operator<<(std::ostream& out, const error_t& error);

// The current location in the XML document. An ErrorHandler that holds a path forgets it
// when the path object is destroyed, so a handler never reads a dead path.
class XPath {
public:
  XPath() = default;
  XPath(const XPath&) = delete;
  XPath& operator=(const XPath&) = delete;
  virtual ~XPath();
  virtual std::string get() const = 0;

private:
  friend class ErrorHandler;
  ErrorHandler* holder = nullptr;
};

class ErrorHandler {
public:
  ErrorHandler() = default;
  ErrorHandler(const ErrorHandler&) = delete;
  ErrorHandler& operator=(const ErrorHandler&) = delete;
  ~ErrorHandler();

  // Stores the path (not owned; may be null) and forgets the current position.
  void setCurrentPath(XPath* path);
  void setCurrentPosition(int32_t firstLine, int32_t firstColumn, int32_t lastLine,
                          int32_t lastColumn);
  void setCurrentPosition(const position_t& position);
  position_t getCurrentPosition() const { return current; }

  // Formats the message printf-style, cut to 255 characters, and records it with the
  // current position and path. Pass foreign texts as the argument of "%s".
  void handleError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void handleWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The same for callers that are variadic themselves and pass on their arguments.
  void handleErrorArgs(const char* format, va_list args) { record(errors, format, args); }
  void handleWarningArgs(const char* format, va_list args) { record(warnings, format, args); }

  const std::vector<error_t>& getErrors() const { return errors; }
  const std::vector<error_t>& getWarnings() const { return warnings; }
  bool hasErrors() const { return !errors.empty(); }
  bool hasWarnings() const { return !warnings.empty(); }

private:
  friend class XPath;
  // Formats the message (cut to 255 characters) and appends it to `list`.
  void record(std::vector<error_t>& list, const char* format, va_list args);

  std::vector<error_t> errors;
  std::vector<error_t> warnings;
  XPath* currentPath = nullptr;
  position_t current;
};

}  // namespace Quill
