// A whole protocol session, fed to the command loop in-process: commands, option lists, model
// documents, state texts and properties in any order. Whatever the client sends, the loop must
// end normally at the end of the input; its fatal route ("CAUGHT EXCEPTION") is a finding.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "server/channel.h"
#include "server/server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  server::Channel channel(input.get(), fuzz::nullOutput());
  server::Server session(channel);
  if (session.run() != 0) fuzz::fail("the command loop took its fatal route");
  return 0;
}
