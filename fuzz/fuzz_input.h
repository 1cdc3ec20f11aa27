#pragma once
// What the fuzz targets share: the fuzzer's bytes as a C stream that the server's channel can
// read, a sink for the replies, the example models the fixed-model targets load, and the way a
// target reports a broken invariant (an abort, which the fuzzer records as a finding).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

// The bytes as a readable stream; an empty input is a stream already at its end. The stream
// lives as long as this object.
class InputStream {
public:
  InputStream(const uint8_t* data, size_t size);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  FILE* get() const { return file; }

private:
  std::string text;
  FILE* file;
};

// A stream that discards what is written to it; opened once and never closed.
FILE* nullOutput();

// The text of examples/<name>; aborts when it cannot be read (the target would test nothing).
std::string readExample(const char* name);

// Writes "fuzz: <what>" to standard error and aborts.
[[noreturn]] void fail(const char* what);

}  // namespace fuzz
