// The pool of GlobalState blocks of one compiled system, and the directory that maps the 32-bit
// location indices stored in states back to the system's locations. The system owns its pool;
// states are carved from large chunks and recycled through a free list, so once warm, creating
// and releasing a state touches no heap. Blocks go back to the heap only when the pool dies;
// until then its chunks are charged to the memory budget.
#pragma once

#include <cstdint>
#include <vector>

#include "state/global_state.h"

class CDDPackage;

namespace model {

class ModelContext;

class StatePool {
public:
  // `owner` is the system handed out by GlobalState::getSystem(); it is not dereferenced here.
  // The context (not owned) must outlive the pool; its registries give the states' layout.
  StatePool(const ModelContext& context, System* owner, uint32_t processCount);
  StatePool(const StatePool&) = delete;
  StatePool& operator=(const StatePool&) = delete;
  ~StatePool();

  // A state of this pool's layout: a recycled block as its last user left it, or a fresh one
  // with searchMark 0, traceId -1 and the value-vector counts and zone dimension written. The
  // first call fixes the layout from the context's registry sizes at that moment.
  GlobalState* createState();
  // Takes the block back for reuse.
  void releaseState(GlobalState* state) { statePool.push_back(state); }

  // Words per state: the fixed layout, or before the first state the one the registries give.
  uint32_t stateWords() const;
  uint32_t stateBytes() const { return 4 * stateWords(); }
  bool isLayoutFixed() const { return blockBytes != 0; }
  // States handed out and not yet released: zero once every user has let go, which is how
  // tests show that a pipeline leaks no state, also when it stops early.
  uint32_t outstandingStates() const;
  uint32_t getProcessCount() const { return processCount; }
  System* getOwner() const { return owner; }
  const ModelContext& getContext() const { return *context; }
  // The diagram package of the search that owns this pool (not owned; null when none was
  // given): what the deadlock analyses of this pool's states compute in.
  CDDPackage* getDiagrams() const { return diagrams; }
  void setDiagrams(CDDPackage* package) { diagrams = package; }
  // The static values of the code this pool's states run: the context's initial values when
  // first asked for, then whatever that code wrote. A slot declared after the first call (a
  // property compiled later) starts at its initial value.
  int32_t* getStatics() {
    if (statics.size() < staticCount()) addStatics();
    return statics.data();
  }

  // Records the location with that global index and its template-local number (the number
  // written on the wire).
  void registerLocation(uint32_t globalIndex, const ControlState* location, int32_t number);
  const ControlState* locationAt(uint32_t globalIndex) const { return locations[globalIndex]; }
  int32_t locationNumber(uint32_t globalIndex) const { return locationNumbers[globalIndex]; }
  uint32_t locationCount() const { return static_cast<uint32_t>(locations.size()); }

private:
  void fixLayout();
  uint32_t staticCount() const;
  void addStatics();

  const ModelContext* context;
  CDDPackage* diagrams = nullptr;
  System* owner;
  uint32_t processCount;
  uint32_t nInt = 0;
  uint32_t nMeta = 0;
  uint32_t dim = 0;
  uint32_t blockBytes = 0;  // 0 until the layout is fixed
  std::vector<GlobalState*> statePool;
  std::vector<char*> chunks;
  char* chunkNext = nullptr;
  char* chunkEnd = nullptr;
  std::vector<int32_t> statics;
  std::vector<const ControlState*> locations;
  std::vector<int32_t> locationNumbers;
};

// The location of a process of a pool's state, inlined for the loops of successor generation
// (GlobalState::getLocation is the same lookup behind the public state's interface).
inline const ControlState* locationOf(const GlobalState& state, uint32_t process) {
  return state.getPool()->locationAt(state.getLocationIndex(process));
}

}  // namespace model
