#pragma once
// Reads the text of one symbolic state sent by the simulator's client: the location number of
// every process, a "." line, constraints as four lines each (i, j, v, ".") and a "." line, the
// value of every integer variable and of every visible meta variable, and a "." line. A bound
// v on the wire is the raw zone bound with its lowest bit inverted.
//
// Nothing a client sends can reach a zone operation's preconditions: locations and clocks are
// range-checked, bound values are limited to what the zone library accepts, and a zone that
// turns out empty is refused.

#include "model/system.h"
#include "server/channel.h"
#include "state/global_state.h"

namespace server {

// The longest state line kept (a 99-character buffer); a longer line is refused.
constexpr size_t STATE_LINE_LIMIT = 98;

// A new state of `system` read from the channel; the caller releases it. Each constraint
// tightens the unconstrained zone (all clocks non-negative); the zone is then closed. Meta
// variables whose names begin with "#" are not sent and take their initial values. Integer
// values are not checked against their domains.
//
// Throws ProtocolError, after releasing the state, with "Bad control state" (a negative or
// overlong location), "State inconsistent with current system" (a location or clock index
// beyond the system's), "No terminating . after control state", "Bad constraint" (a negative
// clock index, an overlong constraint line, a bound beyond the zone library's constants, or an
// empty zone), "No terminating . after constraint", "Bad integer value" (a line that is not a
// number, or an overlong value line) or "No terminating . after integer assignment". The lines
// after the offending one are left unread. The end of the input reads as empty lines.
model::GlobalState* parseState(Channel& channel, model::System& system);

}  // namespace server
