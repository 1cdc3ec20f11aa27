// A whole protocol session, fed to the command loop in-process: commands, option lists, model
// documents, state texts and properties in any order. Whatever the client sends, the loop must
// end normally at the end of the input; its fatal route ("CAUGHT EXCEPTION") is a finding.
// Searches run under a small memory budget, so that a model with a large state space ends in
// the out-of-memory reply rather than in the fuzzer's own memory or time limit. A model whose
// discrete states each carry many incomparable zones can still outlast the time limit within
// the budget (every new zone is compared with each stored zone of its discrete state): such a
// timeout is the cost of the search, not a fault. Model code runs under a small step limit for
// the same reason: a loop that never ends fails its transition after a millisecond.

#include <cstddef>
#include <cstdint>

#include "base/memory_budget.h"
#include "fuzz/fuzz_input.h"
#include "server/channel.h"
#include "server/server.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  base::setMemoryLimit(uint64_t{16} << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputStream input(data, size);
  server::Channel channel(input.get(), fuzz::nullOutput());
  server::Server session(channel, /*stepLimit=*/1000000);
  if (session.run() != 0) fuzz::fail("the command loop took its fatal route");
  return 0;
}
