#include "server/channel.h"

#include <cctype>
#include <climits>

#include "base/errors.h"

namespace server {

bool Channel::readLine(std::string& line, size_t limit, bool& overlong) {
  line.clear();
  overlong = false;
  int c = std::getc(in);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(in)) {
    if (line.size() < limit) {
      line.push_back(static_cast<char>(c));
    } else {
      overlong = true;
    }
  }
  return true;
}

int Channel::readChar() {
  int c;
  do {
    c = std::getc(in);
  } while (c == '\r');
  return c;
}

bool Channel::readBlock(std::string& sink) {
  // A window of the last three characters read; the block ends when it reads "\n.\n". The
  // window starts empty, so a "." line at the very start is content, not the terminator.
  std::string content;
  for (;;) {
    const int c = readChar();
    if (c == EOF) return false;
    content.push_back(static_cast<char>(c));
    const size_t n = content.size();
    if (n >= 3 && content[n - 3] == '\n' && content[n - 2] == '.' && content[n - 1] == '\n') {
      content.resize(n - 2);  // keep the newline before the ".", which ends the last line
      sink += content;
      return true;
    }
  }
}

void Channel::writeBlock(const std::string& text) {
  for (char c : text) {
    if (c == '.') std::fputc('.', out);
    std::fputc(c, out);
  }
  write(".\n");
}

void Channel::writeError(const char* message) {
  write("error\n");
  write(message);
  write("\n.\n");
}

int parseInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) {
    throw base::ProtocolError("Bad integer value");
  }
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX + 1LL) value = INT_MAX + 1LL;  // saturate; keep INT_MIN reachable
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

bool parseBool(char c) {
  switch (c) {
  case 'T':
  case '1': return true;
  case 'F':
  case '0': return false;
  default: throw base::ProtocolError("Protocol violation: T, F, 0 or 1 expected");
  }
}

}  // namespace server
