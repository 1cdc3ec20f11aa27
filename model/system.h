// The compiled network of timed automata: processes, their locations and edges, the global
// updates, and the pool that every state of this model comes from. Built once per model by the
// compiler and held through counted references; the questions the successor generation and the
// property checks ask about a state are answered here.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/object.h"
#include "bytecode/expression.h"
#include "model/control_state.h"
#include "model/edge.h"
#include "model/edge_array_table.h"
#include "model/model_visitor.h"
#include "model/process.h"
#include "state/global_state.h"
#include "state/model_context.h"
#include "state/state_pool.h"

namespace model {

// The largest number of locations a system may have: locations are numbered in 16 bits on the
// way into the storages.
constexpr uint32_t MAX_LOCATIONS = 65535;

class System final : public base::Object, public ModelElement {
public:
  // Throws RuntimeError "Cannot handle systems with more than 65535 locations" when
  // `locationCount` is larger. The context holds the model's registries; the system keeps it.
  System(base::Ref<ModelContext> context, uint32_t processCount, uint32_t locationCount);
  ~System() override;

  void setProcess(uint32_t index, base::Ref<Process> process);
  uint32_t getProcessCount() const { return static_cast<uint32_t>(processes.size()); }
  Process* getProcess(uint32_t index) const { return processes[index].get(); }

  // Appends a location with globalIndex = the number of locations so far; null, and nothing
  // added, once the count given at construction is reached.
  ControlState* addLocation(int32_t process, int32_t number, const std::string& name,
                            bool committed, bool urgent);
  uint32_t getLocationCount() const { return static_cast<uint32_t>(locations.size()); }
  ControlState* getLocation(uint32_t globalIndex) { return &locations[globalIndex]; }

  // Chains a global update: the first is stored, later ones follow it in a comma expression.
  void addBeforeUpdate(compiler::ExpressionRef expression);
  void addAfterUpdate(compiler::ExpressionRef expression);
  compiler::ExpressionRef getBeforeUpdate() const { return beforeUpdate; }
  compiler::ExpressionRef getAfterUpdate() const { return afterUpdate; }
  void setInitialUpdate(compiler::ExpressionRef expression) {
    initialUpdate = std::move(expression);
  }

  const ModelContext& getContext() const { return *context; }
  ModelContext& getContext() { return *context; }

  GlobalState* createState() { return pool.createState(); }
  void releaseState(GlobalState* state) { pool.releaseState(state); }
  uint32_t stateWords() const { return pool.stateWords(); }
  uint32_t stateBytes() const { return pool.stateBytes(); }
  StatePool& getPool() { return pool; }
  // The interned edge arrays of this system's transitions, written by its searches.
  EdgeArrayTable& getEdgeArrays() { return edgeArrays; }

  // Every process in its initial location, all clocks zero, every variable at its registry
  // initial value, then the initial update. Invariants are not applied.
  GlobalState* createInitialState();
  // Constrains the zone by every current location's invariant in process order; false at the
  // first that empties it, or when one cannot be evaluated ("Cannot evaluate invariant: ").
  bool checkInvariants(GlobalState& state) const;
  int32_t countCommitted(GlobalState& state) const;
  bool anyUrgent(GlobalState& state) const;
  // Some urgent synchronisation is enabled by the integer guards alone: a sender on an urgent
  // broadcast channel, or a pair of processes with matching urgent handshake edges. An edge
  // whose synchronisation cannot be evaluated takes no part ("Cannot evaluate synchronisation: "
  // under diagnostics).
  bool urgentSynchronisationEnabled(GlobalState& state) const;
  // Time may pass in the state: no process is in an urgent or committed location and no
  // urgent synchronisation is enabled (urgentSynchronisationEnabled, evaluated only when the
  // locations allow delay).
  bool mayDelay(GlobalState& state) const;
  // False for a null or empty array; otherwise no participating process is in a loop entry.
  bool noLoopEntry(ConstEdgeArray edges, GlobalState& state) const;
  // Restricts `zone` to the valuations from which the transition can be taken: the invariants
  // of the current locations and the clock guards, with the clocks the updates assign freed
  // again after being pinned to their values. False, with the zone marked empty, when no
  // valuation of the zone can take the transition.
  bool enablingZone(GlobalState& state, ConstEdgeArray edges, ZoneBlock& zone) const;
  // Process::prepare on every process in order.
  void prepareProcesses();

  // Every process in order, then the system.
  void accept(ModelVisitor& visitor) override;

  std::vector<base::Ref<Process>> processes;
  compiler::ExpressionRef beforeUpdate;
  compiler::ExpressionRef afterUpdate;
  // (guard or null, measure) in declaration order.
  std::vector<std::pair<compiler::ExpressionRef, compiler::ExpressionRef>> progressMeasures;
  compiler::ExpressionRef initialUpdate;

private:
  // The locations with urgent handshake edges of one state, in process order, and whether some
  // location sends on an urgent broadcast. Kept on the caller's stack (the shared model keeps
  // no scratch that concurrent searches would write); with more locations than fit, every pair
  // of processes is walked instead.
  struct UrgentCandidates {
    static constexpr uint32_t MOST = 64;
    // Notes the location of the next process.
    void add(const ControlState* location);
    const ControlState* locations[MOST];
    uint32_t count = 0;
    bool allFit = true;
    bool broadcasts = false;
  };
  // Whether an urgent synchronisation is enabled in the state whose locations the candidates
  // list: an urgent broadcast whose sender's guard holds (in process order), else a handshake.
  bool urgentEnabled(GlobalState& state, const UrgentCandidates& candidates) const;
  // Whether an urgent handshake of two of the candidates is enabled by the integer guards.
  bool urgentPairEnabled(GlobalState& state, const UrgentCandidates& candidates) const;

  std::vector<ControlState> locations;  // capacity fixed at construction: never reallocates
  base::Ref<ModelContext> context;
  StatePool pool;
  EdgeArrayTable edgeArrays;
};

}  // namespace model
