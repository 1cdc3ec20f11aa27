// One process of the compiled network: its locations by template-local number and its edges.
// prepare() derives the per-location edge lists, channel sets and loop-entry flags that the
// successor generation and the liveness checks read; it may run any number of times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/object.h"
#include "model/control_state.h"
#include "model/edge.h"
#include "model/model_visitor.h"

namespace model {

class ModelContext;

class Process final : public base::Object, public ModelElement {
public:
  // `locationCount` slots for the template's locations, filled by setLocation.
  Process(const std::string& name, uint32_t locationCount)
      : locationsByNumber(locationCount, nullptr), name(name) {}

  // Locations by number, then edges in order, then the process.
  void accept(ModelVisitor& visitor) override;
  void setLocation(int32_t number, ControlState* location) {
    locationsByNumber[static_cast<uint32_t>(number)] = location;
  }
  void addEdge(base::Ref<Edge> edge) { edges.push_back(std::move(edge)); }

  // Rebuilds, from `edges` and the channel registry: the edges' owners, `outgoing` and
  // `incoming`, every location's channel sets and urgent-edge lists, and the loop-entry flags
  // (a location is a loop entry when a depth-first search from the initial location reaches it
  // again while it is on the search stack). Earlier results are discarded first. The search
  // keeps its own stack, so deep location graphs cannot overflow the call stack.
  void prepare(const ModelContext& context);

  ControlState* initial = nullptr;
  std::vector<ControlState*> locationsByNumber;
  std::vector<std::vector<base::Ref<Edge>>> outgoing;  // by source number
  std::vector<std::vector<base::Ref<Edge>>> incoming;  // by target number
  std::vector<base::Ref<Edge>> edges;
  int32_t index = -1;
  std::string name;

private:
  void markLoopEntries();
};

}  // namespace model
