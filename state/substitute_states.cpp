/*
 * Applies the clock operations of compiled code to the zone given to a proxy, or merely notes them
 * in a recorder. Recorders copy the integers and metas when built, so writes to those stay off the
 * target, while static variables are still shared with it.
 */
#include "state/substitute_states.h"

namespace model {

bool ProxyState::constrain(const ClockConstraint* constraints, uint32_t n) {
  int32_t* d = zone->getMatrix();
  const uint32_t dim = zone->getDim();
  if (n == 1) {
    return dbmTighten(d, dim, static_cast<uint32_t>(constraints->i),
                      static_cast<uint32_t>(constraints->j), constraints->b);
  }
  return dbmTightenList(d, dim, constraints, n);
}

void ProxyState::resetClock(uint32_t clock, int32_t value) {
  dbmAssignClock(zone->getMatrix(), zone->getDim(), clock, value);
}

ResetRecorder::ResetRecorder(PublicState* target, uint32_t nInt, uint32_t nMeta,
                             uint32_t clockCount, int32_t* resetCount)
    : integers(target->getIntegers(), target->getIntegers() + nInt),
      metaVariables(target->getMetaVariables(), target->getMetaVariables() + nMeta),
      resetFlags(clockCount, 0), resetCount(resetCount), target(target) {}

void ResetRecorder::resetClock(uint32_t clock, int32_t) {
  // The flag makes repeated resets count once: clocks 1, 2, 1 add 2 to *resetCount. The starting
  // value is the caller's, as nothing here zeroes it.
  if (resetFlags[clock] == 0) {
    resetFlags[clock] = 1;
    ++*resetCount;
  }
}

RegionRecorder::RegionRecorder(PublicState* target, uint32_t nInt, uint32_t nMeta)
    : integers(target->getIntegers(), target->getIntegers() + nInt),
      metaVariables(target->getMetaVariables(), target->getMetaVariables() + nMeta),
      target(target) {}

bool RegionRecorder::constrain(const ClockConstraint* recorded, uint32_t n) {
  constraints.insert(constraints.end(), recorded, recorded + n);
  return true;
}

}  // namespace model
