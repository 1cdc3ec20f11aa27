// One symbolic state of the network in one contiguous block: a fixed header, then the location
// of every process as a 32-bit index into the system's location directory, the integer values,
// the meta values and the zone (dimension word, then dim x dim raw bounds, row-major). All
// states of one pool share one layout, fixed when the pool creates its first state; the header
// pointers always point into the block itself. States come only from a StatePool and go back to
// it through release(); they are never deleted.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <vector>

#include "dbm/zone_block.h"
#include "state/public_state.h"

namespace model {

class ModelContext;
class StatePool;
class System;

// Result of comparing two states: bit 0 "this is included in other", bit 1 "this includes
// other". Note that the zone library's Relation numbers the two inclusions the other way round.
enum StateRelation : int32_t { Different = 0, Subset = 1, Superset = 2, Equal = 3 };

class GlobalState final : public PublicState {
public:
  int32_t* getIntegers() override { return integers + 1; }
  int32_t* getMetaVariables() override { return metaVariables + 1; }
  int32_t* getStatics() override;
  // One constraint goes through the zone's single tightening, several through one list
  // tightening with a single closure. False when the zone is empty; the zone is then marked
  // empty and must be discarded.
  bool constrain(const ClockConstraint* constraints, uint32_t n) override;
  void resetClock(uint32_t clock, int32_t value) override;
  const ControlState* getLocation(uint32_t process) override;
  GlobalState* getGlobalState() override { return this; }

  // The owning system (the pool's owner).
  System* getSystem() const;
  StatePool* getPool() const { return pool; }
  // The context of the model this state belongs to (its pool's).
  const ModelContext& getContext() const;
  uint32_t getProcessCount() const { return processCount; }

  // Location of a process as an index into the system's locations (ControlState::globalIndex).
  uint32_t* getLocationIndices() {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(this) + sizeof(GlobalState));
  }
  const uint32_t* getLocationIndices() const {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(this) +
                                             sizeof(GlobalState));
  }
  uint32_t getLocationIndex(uint32_t process) const { return getLocationIndices()[process]; }
  void setLocationIndex(uint32_t process, uint32_t globalIndex) {
    getLocationIndices()[process] = globalIndex;
  }

  uint32_t getIntegerCount() const { return static_cast<uint32_t>(integers[0]); }
  uint32_t getMetaCount() const { return static_cast<uint32_t>(metaVariables[0]); }
  // The zone's matrix and dimension (reference clock included).
  int32_t* getZone() { return zone->getMatrix(); }
  const int32_t* getZone() const { return zone->getMatrix(); }
  uint32_t getDim() const { return zone->getDim(); }
  ZoneBlock* getZoneBlock() { return zone; }
  const ZoneBlock* getZoneBlock() const { return zone; }

  // Time elapse: every upper bound x_i - x_0 becomes infinite.
  void delay();
  bool isTimeUnbounded() const;

  // A new state of the same pool equal to this one (header fields searchMark and traceId
  // included). One block copy.
  GlobalState* clone() const;
  // A new state with this one's discrete part, searchMark and traceId; its zone holds whatever
  // the reused block held and the caller must overwrite it.
  GlobalState* cloneDiscrete() const;
  // Copies locations, values, zone, traceId and searchMark of a state of the same pool.
  GlobalState* copyFrom(const GlobalState& other);
  // The state as plain words, for a pool of the same layout elsewhere (another worker's copy
  // of the same compiled system): traceId, searchMark, then locations, values and zone.
  uint32_t packedWords() const { return tailWords() + 2; }
  void pack(int32_t* out) const;
  // Overwrites this state with words written by pack from a state of the same layout.
  void unpack(const int32_t* in);
  // The same with the zone in the compact encoding of its minimal constraints: fewer words
  // for states that cross between processes, for the cost of computing the constraints. The
  // zone must be canonical and non-empty. packCompact appends to `out`; unpackCompact returns
  // the number of words it read.
  void packCompact(std::vector<int32_t>& out) const;
  uint32_t unpackCompact(const int32_t* in);
  // Hands the block back to the pool; the state must not be used afterwards.
  void release();

  // Equal locations and integer values; meta variables do not count. One block compare.
  bool discreteEqual(const GlobalState& other) const {
    return std::memcmp(getLocationIndices(), other.getLocationIndices(),
                       sizeof(uint32_t) * (processCount + 1 + getIntegerCount())) == 0;
  }
  // discreteEqual and identical zones.
  bool equal(const GlobalState& other) const;
  // Inclusion of this state in other (see StateRelation), refined by the context's cost function
  // when it has one.
  // Throws Bug on a zone relation outside the four known answers.
  StateRelation relation(const GlobalState& other) const;

  // The wire form: the location numbers, ".", the zone constraints (every finite bound, or
  // with `minimal` only those of the minimal constraint set) as i, j, v, "." each, ".", the
  // integer values and the visible meta values, ".". One item per line; the hidden clock never
  // appears. v is the raw bound with its lowest bit inverted.
  void print(std::ostream& out, bool minimal) const;

  int32_t searchMark = 0;
  int32_t traceId = -1;

private:
  friend class StatePool;
  GlobalState(StatePool* pool, uint32_t processCount, uint32_t nInt, uint32_t nMeta, uint32_t dim);
  ~GlobalState() override = default;

  // Words after the header that copyFrom and clone move in one block copy.
  uint32_t tailWords() const;

  uint32_t processCount;
  ZoneBlock* zone;
  int32_t* integers;
  int32_t* metaVariables;
  StatePool* pool;
};

}  // namespace model
