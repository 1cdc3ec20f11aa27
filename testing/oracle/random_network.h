// Random small networks for differential tests. A seed fixes the network on every platform
// (the generator draws raw 32-bit words from std::mt19937 and reduces them itself), so a seed
// that shows a disagreement can be kept as a regression case.
#pragma once

#include <cstdint>

#include "testing/oracle/network.h"

namespace oracle {

// 2 or 3 processes of 2 to 4 locations, one or two clocks, v in [0, 1..3], one or two
// channels. Edges carry random closed clock guards (x <= c, x >= c, x == c with c in 0..3,
// and x - y <= c or x - y >= c with c in -2..2), integer guards, handshakes, clock resets
// (mostly to 0) and updates of v that may leave its range; locations carry random invariants
// x <= c with c in 1..3.
Network randomNetwork(uint32_t seed);

}  // namespace oracle
