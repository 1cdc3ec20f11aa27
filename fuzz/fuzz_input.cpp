/*
 * Gives the fuzz targets C streams over memory and the null device, and text from example files; a
 * failed open ends in fail, which aborts.
 */
#include "fuzz/fuzz_input.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fuzz {

// The stream reads text's own buffer, so text must be initialised before file and outlive it.
InputStream::InputStream(const uint8_t* data, size_t size)
    : text(reinterpret_cast<const char*>(data), size),
      file(fmemopen(text.data(), text.empty() ? 1 : text.size(), "r")) {
  if (file == nullptr) fail("cannot open the input as a stream");
  if (text.empty()) std::fgetc(file);  // fmemopen needs one byte: read it to reach the end
}

InputStream::~InputStream() { std::fclose(file); }

FILE* nullOutput() {
  static FILE* sink = std::fopen("/dev/null", "w");
  if (sink == nullptr) fail("cannot open /dev/null");
  return sink;
}

std::string readExample(const char* name) {
  std::ifstream in(std::string(ZK_EXAMPLES_DIR) + "/" + name);
  if (!in) fail("cannot read an example model");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  // abort need not flush stdio buffers, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
