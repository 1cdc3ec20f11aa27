// The body of the getTransitions reply, on a hand-built system.

#include "server/transition_printer.h"

#include <gtest/gtest.h>

#include <string>

#include "dbm/cdd/cdd.h"
#include "model/tests/test_system.h"
#include "server/state_reader.h"
#include "server/tests/memory_channel.h"
#include "state/clock_registry.h"
#include "successor/tests/diagram_package.h"

namespace {

using model::test::EdgeDesc;
using model::test::LocationDesc;
using model::test::TestSystem;

TEST(WriteTransitions, SourceEdgesAndTargetThenTheDeadlockedZones) {
  TestSystem t;
  const int32_t x = t.clock("x");
  // A (x <= 10) --x <= 3--> B
  t.process("P", {LocationDesc("A", false, false, TestSystem::clockBound(x, 0, 10, false)), {"B"}});
  t.edge(0, EdgeDesc(0, 1, {}, TestSystem::clockBound(x, 0, 3, false)));
  base::Ref<model::System> system = t.build();
  {
    verifier::test::DiagramPackage package(*system);
    server::test::MemoryChannel m("0\n.\n0\n1\n0\n.\n1\n0\n20\n.\n.\n.\n");  // A, x <= 10
    model::GlobalState* s = server::parseState(m.channel, *system);
    server::writeTransitions(m.channel, *system, s, /*minimal=*/true);
    EXPECT_EQ(m.written(),
              "0\n.\n0\n1\n0\n.\n1\n0\n6\n.\n.\n.\n"    // source: A, x <= 3
              "1\n0 1\n.\n"                             // one edge: P's first
              "1\n.\n0\n1\n0\n.\n.\n.\n"                // target: B, x >= 0
              "0\n.\n0\n1\n-5\n.\n1\n0\n20\n.\n.\n.\n"  // deadlocked: A, 3 < x <= 10
              "0\n.\n");
  }
}

}  // namespace
