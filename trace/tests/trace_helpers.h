// Test helper: stand-in edge arrays told apart by number, and the walk of a trace written as
// those numbers. The arrays hold only a terminator; traces never look inside them.
#pragma once

#include <vector>

#include "model/edge.h"
#include "trace/trace.h"

namespace verifier::test {

inline const model::Edge* const standInLists[16][1] = {};

// Stand-in edge array number k (0 <= k < 16).
inline model::ConstEdgeArray edgeList(int k) { return model::ConstEdgeArray(standInLists[k]); }

// The stand-in numbers of the trace's elements from reset() to atEnd(); -1 for any other array.
inline std::vector<int> walk(Trace& trace) {
  std::vector<int> numbers;
  for (trace.reset(); !trace.atEnd(); trace.advance()) {
    const model::Edge* const* edges = trace.current().get();
    int number = -1;
    for (int k = 0; k < 16; ++k) {
      if (edges == standInLists[k]) number = k;
    }
    numbers.push_back(number);
  }
  return numbers;
}

}  // namespace verifier::test
