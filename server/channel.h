#pragma once
// The framing of the line protocol: command and option lines, multi-line text blocks ended by a
// "." line, and the shapes of success and error replies. The channel reads and writes C
// streams (the process's standard input and output in the server, memory streams in tests).

#include <cstdio>
#include <string>

namespace server {

class Channel {
public:
  Channel(FILE* in, FILE* out) : in(in), out(out) {}

  // Reads one line verbatim (carriage returns included) and consumes its newline. At most
  // `limit` characters are kept; the rest of a longer line is discarded and `overlong` set.
  // Returns false when the input ended before any character was read.
  bool readLine(std::string& line, size_t limit, bool& overlong);

  // One character with carriage returns skipped; EOF at the end of the input.
  int readChar();

  // Appends a client block to `sink`: everything before the first "\n.\n" (searched from the
  // block's first character), then one newline. False when the input ended first.
  bool readBlock(std::string& sink);

  // Writes `text` with every full stop doubled, then ".\n".
  void writeBlock(const std::string& text);

  void write(const char* text) { std::fputs(text, out); }
  void write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }
  void writeOk() { write("ok\n"); }
  // "error", the message verbatim, then the "." line.
  void writeError(const char* message);
  void flush() { std::fflush(out); }

private:
  FILE* in;
  FILE* out;
};

// Decimal integer at the start of `text` (leading blanks skipped, a sign allowed, anything after
// the number ignored). Values beyond the 32-bit range saturate. Throws ProtocolError
// "Bad integer value" when no integer starts the text.
int parseInt(const std::string& text);

// "T" and "1" are true, "F" and "0" false; anything else throws ProtocolError
// "Protocol violation: T, F, 0 or 1 expected".
bool parseBool(char c);

}  // namespace server
