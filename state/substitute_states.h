// Substitute states that run compiled code against a state while redirecting or recording its
// clock operations. All three are built on their user's stack around one evaluation and forward
// location questions to their target; none of them is a GlobalState.
#pragma once

#include <cstdint>
#include <vector>

#include "dbm/zone_block.h"
#include "state/public_state.h"

namespace model {

// Reads the target's values and locations but constrains and resets a separate zone; neither is
// owned.
class ProxyState final : public PublicState {
public:
  ProxyState(PublicState* target, ZoneBlock* zone) : target(target), zone(zone) {}
  ~ProxyState() override = default;

  int32_t* getIntegers() override { return target->getIntegers(); }
  int32_t* getMetaVariables() override { return target->getMetaVariables(); }
  int32_t* getStatics() override { return target->getStatics(); }
  bool constrain(const ClockConstraint* constraints, uint32_t n) override;
  void resetClock(uint32_t clock, int32_t value) override;
  const ControlState* getLocation(uint32_t process) override {
    return target->getLocation(process);
  }
  GlobalState* getGlobalState() override { return nullptr; }

  PublicState* target;
  ZoneBlock* zone;
};

// Learns which clocks an update resets: works on private copies of the target's values, ignores
// constraints, and counts the distinct clocks reset into *resetCount.
class ResetRecorder final : public PublicState {
public:
  // Copies nInt integer and nMeta meta values from the target; flags `clockCount` clocks.
  ResetRecorder(PublicState* target, uint32_t nInt, uint32_t nMeta, uint32_t clockCount,
                int32_t* resetCount);
  ~ResetRecorder() override = default;

  int32_t* getIntegers() override { return integers.data(); }
  int32_t* getMetaVariables() override { return metaVariables.data(); }
  int32_t* getStatics() override { return target->getStatics(); }
  bool constrain(const ClockConstraint*, uint32_t) override { return true; }
  void resetClock(uint32_t clock, int32_t value) override;
  const ControlState* getLocation(uint32_t process) override {
    return target->getLocation(process);
  }
  GlobalState* getGlobalState() override { return nullptr; }

  bool wasReset(uint32_t clock) const { return resetFlags[clock] != 0; }

  std::vector<int32_t> integers;
  std::vector<int32_t> metaVariables;
  std::vector<uint8_t> resetFlags;
  int32_t* resetCount;
  PublicState* target;
};

// Records the clock constraints and the clock assignments that compiled code performs, on
// private copies of the target's values; every constraint "holds".
class RegionRecorder final : public PublicState {
public:
  struct Reset {
    uint32_t clock;
    int32_t value;
  };

  RegionRecorder(PublicState* target, uint32_t nInt, uint32_t nMeta);
  ~RegionRecorder() override = default;

  int32_t* getIntegers() override { return integers.data(); }
  int32_t* getMetaVariables() override { return metaVariables.data(); }
  int32_t* getStatics() override { return target->getStatics(); }
  bool constrain(const ClockConstraint* constraints, uint32_t n) override;
  void resetClock(uint32_t clock, int32_t value) override { resets.push_back({clock, value}); }
  const ControlState* getLocation(uint32_t process) override {
    return target->getLocation(process);
  }
  GlobalState* getGlobalState() override { return nullptr; }

  std::vector<int32_t> integers;
  std::vector<int32_t> metaVariables;
  std::vector<ClockConstraint> constraints;
  std::vector<Reset> resets;
  PublicState* target;
};

}  // namespace model
