#pragma once
// Test helper: a channel over an input text held in memory, collecting what it writes.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/channel.h"

namespace server::test {

class MemoryChannel {
public:
  explicit MemoryChannel(const std::string& input)
      : inputText(input),
        in(fmemopen(inputText.data(), inputText.size() == 0 ? 1 : inputText.size(), "r")),
        out(open_memstream(&outBuffer, &outSize)), channel(in, out) {
    if (inputText.empty()) std::fgetc(in);  // an empty input: be at its end
  }
  ~MemoryChannel() {
    std::fclose(in);
    std::fclose(out);
    std::free(outBuffer);
  }
  MemoryChannel(const MemoryChannel&) = delete;
  MemoryChannel& operator=(const MemoryChannel&) = delete;

  std::string written() {
    std::fflush(out);
    return std::string(outBuffer, outSize);
  }
  // Everything not read yet.
  std::string unread() {
    std::string rest;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) rest.push_back(static_cast<char>(c));
    return rest;
  }

  std::string inputText;
  FILE* in;
  char* outBuffer = nullptr;
  size_t outSize = 0;
  FILE* out;
  server::Channel channel;
};

}  // namespace server::test
