#pragma once
// The exceptions that cross library boundaries on their way to the command loop. Each keeps
// its message in a fixed buffer of 256 bytes (at most 255 characters), formatted printf-style
// and cut when too long. ProtocolError and InputError are caused by the client and become
// error replies; Bug is an internal inconsistency and ends the server.

#include <cstdarg>
#include <exception>

namespace base {

class FormattedError : public std::exception {
public:
  const char* what() const noexcept override { return message; }

protected:
  FormattedError() = default;
  void formatList(const char* fmt, va_list args);
  void copy(const char* text);

private:
  char message[256] = {};
};

// The client broke the protocol or sent a bad value.
class ProtocolError : public FormattedError {
public:
  explicit ProtocolError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// The client's input (a property, a state text) does not parse; the text is taken verbatim.
class InputError : public FormattedError {
public:
  explicit InputError(const char* text) { copy(text); }
};

// The fault is ours: an internal inconsistency.
class Bug : public FormattedError {
public:
  explicit Bug(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace base
