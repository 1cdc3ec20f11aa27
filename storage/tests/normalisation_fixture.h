#pragma once
// Helpers for the normalisation filter tests: a sink that keeps what a filter passes on, and
// states of a hand-built system whose zone is written as text over the system's clocks.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "dbm/tests/test_zone.h"
#include "model/system.h"
#include "pipeline/roles.h"

namespace storage::test {

// Keeps every state it receives, in order, and releases them when it dies. It answers with
// the queued answers in turn, then true.
class Collector : public pipeline::Sink<model::GlobalState> {
public:
  ~Collector() override {
    for (model::GlobalState* s : states) s->release();
  }
  bool put(model::GlobalState* state) override {
    states.push_back(state);
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::vector<model::GlobalState*> states;
  std::deque<bool> answers;
};

// A state of `system` with process p in location locations[p] (global indices) and the zone
// `zone` over `clocks` (clock k + 1 is clocks[k]; they must be all the system's clocks).
inline model::GlobalState* makeState(model::System& system, const std::vector<uint32_t>& locations,
                                     const std::string& zone,
                                     const std::vector<std::string>& clocks) {
  model::GlobalState* s = system.createState();
  for (uint32_t p = 0; p < locations.size(); ++p) s->setLocationIndex(p, locations[p]);
  const TestZone z = TestZone::parse(zone, clocks);
  EXPECT_EQ(z.dim(), s->getDim()) << "name every clock of the system";
  EXPECT_FALSE(z.isEmpty()) << zone;
  std::copy(z.matrix().begin(), z.matrix().end(), s->getZone());
  return s;
}

// The state's zone, comparable with TestZone::parse of the expected text.
inline TestZone zoneOf(const model::GlobalState& s, const std::vector<std::string>& clocks) {
  const uint32_t dim = s.getDim();
  return TestZone::fromMatrix(std::vector<int32_t>(s.getZone(), s.getZone() + dim * dim), clocks);
}

}  // namespace storage::test
