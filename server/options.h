#pragma once
// The settings a client chooses through setOptions: the record a checker copies when it is
// built, the simulator's zone format and two flags kept only for the client's sake. A change
// of any value must discard the prepared checker; setOption tells the caller when that is due.

#include <cstdint>
#include <string>

#include "property/checker_options.h"

namespace server {

// The record a checker copies when it is built.
using CheckerOptions = verifier::CheckerOptions;

struct OptionSettings {
  CheckerOptions checker;
  int32_t zoneFormat = 1;
  bool normalise = false;
  bool storeFlag = false;
  // The seed of the random depth-first order, set by the unannounced option `seed` so that a
  // random search can be repeated; without it every checker draws its own from the C library.
  bool seeded = false;
  int32_t seed = 0;

  // Converts and stores one option value. Returns true when a stored value changed (the caller
  // then discards the prepared checker); unknown names change nothing. Throws ProtocolError
  // with the option's message for a value it refuses, leaving that option unchanged.
  bool setOption(const std::string& name, const std::string& value);
};

// The option description that getOptionsInfo sends, before block framing.
const std::string& optionsInfoText();

}  // namespace server
