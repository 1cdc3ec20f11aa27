// Test helper: a sink at the end of a successor chain that writes down every transition it
// receives as "p.n" per edge (process, template-local edge number), blank separated, "end" for
// an empty edge list. It releases the states it receives unless told that they belong to the
// caller, and can keep a copy of each for inspection.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "model/transition.h"
#include "pipeline/roles.h"

namespace verifier::test {

inline std::string describeEdges(model::ConstEdgeArray edges) {
  if (edges.isNull() || edges[0] == nullptr) return "end";
  std::ostringstream out;
  for (uint32_t k = 0; edges[k] != nullptr; ++k) {
    if (k > 0) out << ' ';
    out << edges[k]->process << '.' << edges[k]->number;
  }
  return out.str();
}

// The zone part of a state's wire text in minimal form: i, j, v and "." per constraint.
inline std::string zoneText(const model::GlobalState& state) {
  std::ostringstream out;
  state.print(out, /*minimal=*/true);
  std::istringstream in(out.str());
  std::string line;
  while (std::getline(in, line) && line != ".") {}  // the locations
  std::string zone;
  while (std::getline(in, line) && line != ".") {
    zone += line + "\n";
    for (int k = 0; k < 3 && std::getline(in, line); ++k) zone += line + "\n";
  }
  return zone;
}

class TransitionRecorder : public pipeline::Sink<model::Transition> {
public:
  // ownsStates: the sink releases every state it receives (the chain handed it over).
  explicit TransitionRecorder(bool ownsStates = true) : ownsStates(ownsStates) {}
  ~TransitionRecorder() override {
    for (model::GlobalState* s : kept) s->release();
  }

  bool put(model::Transition* transition) override {
    seen.push_back(describeEdges(transition->edges));
    states.push_back(transition->state);
    if (keepCopies) kept.push_back(transition->state->clone());
    if (ownsStates) transition->state->release();
    return answer;
  }

  std::vector<std::string> seen;
  std::vector<model::GlobalState*> states;  // as received; dangling once released
  std::vector<model::GlobalState*> kept;    // copies, released by the destructor
  bool keepCopies = false;
  bool answer = true;

private:
  bool ownsStates;
};

}  // namespace verifier::test
