/*
 * Turns the lines a client sends into a fresh model state. One line source is shared by three
 * readers that run in stream order: locations, then the zone, then integer and meta values, each
 * consuming its own closing "." line. Any refused line throws, which abandons the half-filled
 * state. The zone is only closed and tested for emptiness once all its constraints are in.
 */
#include "server/state_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/errors.h"
#include "dbm/dbm.h"
#include "state/model_context.h"
#include "state/state_guard.h"

namespace server {

namespace {

class StateLines {
public:
  explicit StateLines(Channel& channel) : channel(channel) {}

  // The next line; an overlong one raises `overlongMessage`.
  const std::string& next(const char* overlongMessage) {
    // The end of the input becomes an empty line, which is neither "." nor a number, so a
    // truncated state throws in whichever reader is active and the constraint loop cannot spin.
    bool overlong = false;
    if (!channel.readLine(line, STATE_LINE_LIMIT, overlong)) line.clear();
    if (overlong) throw base::ProtocolError("%s", overlongMessage);
    return line;
  }

  int number(const char* overlongMessage) { return parseInt(next(overlongMessage)); }

  void terminator(const char* message) {
    if (next(message) != ".") throw base::ProtocolError("%s", message);
  }

private:
  Channel& channel;
  // Reused by every read: the reference from next() shows the new text after the following call.
  std::string line;
};

constexpr const char* BAD_CONTROL_STATE = "Bad control state";
constexpr const char* INCONSISTENT = "State inconsistent with current system";
constexpr const char* BAD_CONSTRAINT = "Bad constraint";
constexpr const char* BAD_INTEGER = "Bad integer value";

void readLocations(StateLines& lines, model::System& system, model::GlobalState& state) {
  for (uint32_t p = 0; p < system.getProcessCount(); ++p) {
    const int number = lines.number(BAD_CONTROL_STATE);
    // Tested before the cast to size_t, which would turn -1 into a huge number and report it as an
    // inconsistency instead.
    if (number < 0) throw base::ProtocolError("%s", BAD_CONTROL_STATE);
    const auto& locations = system.getProcess(p)->locationsByNumber;
    // The table may have null gaps, so a number within its size can still name no location.
    if (static_cast<size_t>(number) >= locations.size() || locations[number] == nullptr) {
      throw base::ProtocolError("%s", INCONSISTENT);
    }
    state.setLocationIndex(p, static_cast<uint32_t>(locations[number]->globalIndex));
  }
  lines.terminator("No terminating . after control state");
}

// A clock index from the wire: negative is a bad constraint, beyond the zone an inconsistency.
uint32_t clockIndex(int value, uint32_t dim) {
  // The sign is tested first because -1 cast to uint32_t is 4294967295 and would get the other
  // message.
  if (value < 0) throw base::ProtocolError("%s", BAD_CONSTRAINT);
  if (static_cast<uint32_t>(value) >= dim) throw base::ProtocolError("%s", INCONSISTENT);
  return static_cast<uint32_t>(value);
}

void readZone(StateLines& lines, model::GlobalState& state) {
  int32_t* d = state.getZone();
  const uint32_t dim = state.getDim();
  dbmMakeUnconstrained(d, dim);
  bool consistent = true;
  for (;;) {
    const std::string& first = lines.next(BAD_CONSTRAINT);
    if (first == ".") break;
    // Parsed before j is read, since that read overwrites the buffer `first` refers to.
    const int i = parseInt(first);
    const int j = lines.number(BAD_CONSTRAINT);
    const int v = lines.number(BAD_CONSTRAINT);
    const uint32_t row = clockIndex(i, dim);
    const uint32_t column = clockIndex(j, dim);
    // Flipping the lowest bit undoes the wire form: 7 becomes 6 and 6 becomes 7.
    const RawBound bound = v ^ 1;
    if (bound != DBM_INFINITY && std::abs(dbmBoundValue(bound)) > DBM_MAX_CONSTANT) {
      throw base::ProtocolError("%s", BAD_CONSTRAINT);
    }
    if (row == column) {
      // x - x bounded by a bound below (0, <=) holds for no valuation; anything else for all.
      consistent = consistent && bound >= DBM_LE_ZERO;
    } else {
      int32_t& entry = d[row * dim + column];
      // Keeping the smaller bound makes repeated constraints independent of order: raw 21 and 11
      // for one pair leave 11 either way.
      entry = std::min(entry, bound);
    }
    lines.terminator("No terminating . after constraint");
  }
  // A contradictory diagonal is remembered until here, so a malformed later line is reported
  // first; it also skips the closing.
  if (!consistent || !dbmCanonicalise(d, dim)) throw base::ProtocolError("%s", BAD_CONSTRAINT);
}

void readValues(StateLines& lines, model::GlobalState& state) {
  int32_t* integers = state.getIntegers();
  for (uint32_t v = 0; v < state.getIntegerCount(); ++v) integers[v] = lines.number(BAD_INTEGER);
  int32_t* metas = state.getMetaVariables();
  const model::VariableRegistry& metaInfo = state.getContext().metas;
  for (uint32_t v = 0; v < state.getMetaCount(); ++v) {
    // Hidden metas consume no line, so reading one here would shift every later value. The size
    // test keeps entry(v) within the registry.
    if (v < metaInfo.size() && model::isHiddenMetaName(metaInfo.entry(v).name)) {
      metas[v] = metaInfo.entry(v).initial;
    } else {
      metas[v] = lines.number(BAD_INTEGER);
    }
  }
  lines.terminator("No terminating . after integer assignment");
}

}  // namespace

model::GlobalState* parseState(Channel& channel, model::System& system) {
  model::GlobalState* state = system.createState();
  // Owns the state while the readers may throw; take() hands it to the caller once all have
  // succeeded.
  model::StateGuard guard(state);
  state->searchMark = 0;
  state->traceId = -1;
  StateLines lines(channel);
  readLocations(lines, system, *state);
  readZone(lines, *state);
  readValues(lines, *state);
  return guard.take();
}

}  // namespace server
