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

  // Converts and stores one option value. Returns true when a stored value changed (the caller
  // then discards the prepared checker); unknown names change nothing. Throws ProtocolError
  // with the option's message for a value it refuses, leaving that option unchanged.
  // `representation` takes any integer: a code other than 0 to 3 is stored as UNSUPPORTED and
  // refused when a check runs, and bit 4 of the code (16) asks for passed mode. The unannounced
  // option `seed` sets the seed of the random depth-first order, so that a random search can
  // be repeated.
  bool setOption(const std::string& name, const std::string& value);
};

// The option description that getOptionsInfo sends, before block framing.
const std::string& optionsInfoText();

}  // namespace server
