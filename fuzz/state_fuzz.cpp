// The state-text reader against a fixed model: a state the reader accepts must have a
// canonical non-empty zone, and its transitions and deadlocked zones must print (the rest of a
// getTransitions reply). A refused text must be refused with a ProtocolError.

#include <cstddef>
#include <cstdint>

#include "base/errors.h"
#include "dbm/dbm.h"
#include "fuzz/fixed_model.h"
#include "fuzz/fuzz_input.h"
#include "server/channel.h"
#include "server/state_reader.h"
#include "server/transition_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FixedModel& model = fuzz::fixedModel();
  model::System& system = *model.checker->getSystem();
  fuzz::InputStream input(data, size);
  server::Channel channel(input.get(), fuzz::nullOutput());
  model::GlobalState* state = nullptr;
  try {
    state = server::parseState(channel, system);
  } catch (const base::ProtocolError&) {
    return 0;
  }
  const uint32_t dim = state->getDim();
  if (dbmIsMarkedEmpty(state->getZone()) || !dbmIsCanonical(state->getZone(), dim)) {
    fuzz::fail("an accepted state has an empty or non-canonical zone");
  }
  server::writeTransitions(channel, system, state, size % 2 == 0);
  return 0;
}
