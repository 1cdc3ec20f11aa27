// The interface through which compiled guards, invariants, synchronisations and updates read
// and change a symbolic state. A GlobalState implements it on its own block; the substitute
// states (ProxyState, ResetRecorder, RegionRecorder) redirect or record the clock operations so
// that the same compiled code can be replayed for analysis.
#pragma once

#include <cstdint>

struct ClockConstraint;

namespace model {

class ControlState;
class GlobalState;

class PublicState {
public:
  // Values of the integer variables, indexed by integer-registry index. The pointer stays valid
  // for the life of the state.
  virtual int32_t* getIntegers() = 0;
  // Values of the meta variables, indexed by meta-registry index.
  virtual int32_t* getMetaVariables() = 0;
  // Values of the static variables (function parameters and locals), indexed by slot: those of
  // the search that runs the code.
  virtual int32_t* getStatics() = 0;
  // Conjoins n constraints with the zone; false when the zone became empty.
  virtual bool constrain(const ClockConstraint* constraints, uint32_t n) = 0;
  // Assigns a constant to a clock.
  virtual void resetClock(uint32_t clock, int32_t value) = 0;
  // The current location of a process; no range check.
  virtual const ControlState* getLocation(uint32_t process) = 0;
  // The state itself when it is a GlobalState, else null.
  virtual GlobalState* getGlobalState() = 0;

protected:
  // States are never deleted through this interface: a GlobalState goes back to its pool, and
  // substitute states live on their users' stacks.
  virtual ~PublicState() = default;
};

}  // namespace model
