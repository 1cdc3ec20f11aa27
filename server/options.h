#pragma once
// The settings a client chooses through setOptions: the record a checker copies when it is
// built, the simulator's zone format and two flags kept only for the client's sake. A change
// of any value must discard the prepared checker; setOption tells the caller when that is due.

#include <cstdint>
#include <string>

namespace server {

// Eight 32-bit words, copied by value into every checker that is built.
struct CheckerOptions {
  int32_t representation =
      1;                  // 0 DBM, 1 compact, 2 under-, 3 over-approximation; bit 4: passed mode
  int32_t order = 0;      // 0 breadth first, 1 depth first, 2 random depth first
  int32_t trace = 0;      // 0 none, 1 some, 2 shortest, 3 fastest
  int32_t reduction = 1;  // 0 none, 1 conservative, 2 aggressive
  int32_t passedSize = 134217728;
  int32_t reserved = 0;
  uint8_t diagnostics = 0;
  uint8_t reuse = 0;
  uint8_t progress = 0;
  uint8_t sweepLine = 0;
  int32_t extrapolation = 0;  // 0 automatic, 1 difference, 2 local, 3 lower/upper
};
static_assert(sizeof(CheckerOptions) == 32, "the options record is eight words");

struct OptionSettings {
  CheckerOptions checker;
  int32_t zoneFormat = 1;
  bool normalise = false;
  bool storeFlag = false;

  // Converts and stores one option value. Returns true when a stored value changed (the caller
  // then discards the prepared checker); unknown names change nothing. Throws ProtocolError
  // with the option's message for a value it refuses, leaving that option unchanged.
  bool setOption(const std::string& name, const std::string& value);
};

// The option description that getOptionsInfo sends, before block framing.
const std::string& optionsInfoText();

}  // namespace server
