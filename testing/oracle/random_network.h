// Random small networks for differential tests. A seed fixes the network on every platform
// (the generator draws raw 32-bit words from std::mt19937 and reduces them itself), so a seed
// that shows a disagreement can be kept as a regression case.
#pragma once

#include <cstdint>

#include "testing/oracle/network.h"

namespace oracle {

// 2 to 5 processes of 2 to 5 locations (4 when there are more than three processes), one to
// three global clocks and some local ones (four in all at most), v in [0, 1..3], sometimes the
// array w, one or two handshake channels, sometimes a broadcast channel and an array of
// handshake channels. Edges carry random closed clock guards (x <= c, x >= c, x == c with c
// in 0..3, x - y <= c or x - y >= c with c in -2..2, some bounds written v + c), integer
// guards, synchronisations (array elements by constant or by v % 2), clock resets (mostly to
// 0) and updates that may leave the variable's range; locations carry random invariants
// x <= c (c in 1..3, sometimes v + c) and are sometimes urgent or committed. In some networks
// the last global clock is never reset: it runs from the start and only its differences to
// the other clocks and its comparisons (with constants and with v) matter.
Network randomNetwork(uint32_t seed);

}  // namespace oracle
