// The exceptions of the model parser. A TypeException carries a problem in the model that a
// caller reports to the ErrorHandler and then goes on; NotSupportedException means a builder
// was driven through a callback it does not implement, a fault of the caller.
#pragma once

#include <exception>
#include <iosfwd>
#include <string>

namespace Quill {

// A problem in the model. The message is formatted printf-style at construction and cut to
// 255 characters.
class TypeException : public std::exception {
public:
  explicit TypeException(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* what() const noexcept override { return message; }

private:
  char message[256];
};

// Writes "TypeException: " and the message.
std::ostream& operator<<(std::ostream& out, const TypeException& exception);

// A builder callback that the builder does not implement.
class NotSupportedException : public std::exception {
public:
  explicit NotSupportedException(std::string text) : message(std::move(text)) {}
  const char* what() const noexcept override { return message.c_str(); }

private:
  std::string message;
};

// Raised by frame_t::getParent on a frame without parent.
class NoParentException : public std::exception {
public:
  const char* what() const noexcept override { return "frame has no parent"; }
};

}  // namespace Quill
