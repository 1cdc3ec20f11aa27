/*
 * Checks what Process::prepare derives, the order in which a visitor sees the model, and how edges
 * print and edge arrays compare. Each test describes a small network to a TestSystem, with edges
 * given by location numbers and signed channels, and build() turns it into a prepared System whose
 * public fields are then inspected.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "model/tests/test_system.h"

namespace model {
namespace {

using test::EdgeDesc;
using test::LocationDesc;
using test::TestSystem;

// The lists are filled by appending, so a second run that did not clear them would give sizes of 2
// instead of 1.
TEST(Process, PrepareTwiceGivesTheSameLists) {
  TestSystem t;
  const int32_t go = t.channel("go", true, false);
  const uint32_t p = t.process("P", {{"A"}, {"B"}});
  t.edge(p, {0, 1, {}, {}, go, {}});
  t.edge(p, {1, 0});
  base::Ref<System> system = t.build();
  system->prepareProcesses();  // build() prepared once already
  Process* process = system->getProcess(0);
  EXPECT_EQ(process->outgoing[0].size(), 1u);
  EXPECT_EQ(process->incoming[0].size(), 1u);
  EXPECT_EQ(process->locationsByNumber[0]->urgentHandshakeEdges.size(), 1u);
  ASSERT_EQ(process->locationsByNumber[0]->outEdges.size(), 1u);
  // The entry must point to the very edge object that the process holds, not to a copy.
  EXPECT_EQ(process->locationsByNumber[0]->outEdges[0].edge, process->edges[0].get());
  EXPECT_EQ(process->locationsByNumber[0]->outEdges[0].constantSync, go);
  EXPECT_FALSE(process->locationsByNumber[0]->outEdges[0].computedSync);
  EXPECT_EQ(process->edges[0]->owner, process);
}

// Location A has a plain send and an urgent receive, B an urgent broadcast send and C the matching
// receive, so each branch that sorts channels is reached.
TEST(Process, ChannelSetsFollowUrgencyAndBroadcast) {
  TestSystem t;
  const int32_t plain = t.channel("plain");
  const int32_t urgent = t.channel("urgent", true, false);
  const int32_t urgentBroadcast = t.channel("ub", true, true);
  const uint32_t p = t.process("P", {{"A"}, {"B"}, {"C"}, {"D"}});
  t.edge(p, {0, 1, {}, {}, plain, {}});
  t.edge(p, {0, 1, {}, {}, -urgent, {}});
  t.edge(p, {1, 0, {}, {}, urgentBroadcast, {}});
  t.edge(p, {2, 0, {}, {}, -urgentBroadcast, {}});  // receivers are never urgent broadcasters
  base::Ref<System> system = t.build();
  const Process* process = system->getProcess(0);
  const ControlState* a = process->locationsByNumber[0];
  const ControlState* b = process->locationsByNumber[1];
  const ControlState* c = process->locationsByNumber[2];
  // Channel n has bit n - 1 of the first word, so channel 1 gives 1 and channel 2 gives 2. The
  // equality also shows that the urgent receive left no bit among the sends.
  EXPECT_EQ(a->channels.sending[0], 1u << (plain - 1));
  EXPECT_EQ(a->channels.receiving[0], 1u << (urgent - 1));
  // The plain channel must not appear in the urgent set, although the same location sends on it.
  EXPECT_EQ(a->urgentChannels.sending[0], 0u);
  EXPECT_EQ(a->urgentChannels.receiving[0], 1u << (urgent - 1));
  EXPECT_EQ(a->urgentHandshakeEdges.size(), 1u);
  EXPECT_TRUE(b->channels.isEmpty());  // broadcast channels set no bits
  EXPECT_EQ(b->urgentBroadcastEdges.size(), 1u);
  EXPECT_TRUE(c->urgentBroadcastEdges.empty());
  // Being a broadcast keeps the edge out of the handshake list, and its negative sign keeps it out
  // of the broadcast list.
  EXPECT_TRUE(c->urgentHandshakeEdges.empty());
}

// The search goes A, B, C and meets B while it is still on the stack, which marks B. D is entered
// from A afterwards, has no outgoing edges and closes nothing.
TEST(Process, LoopEntriesCloseCycles) {
  TestSystem t;
  // A -> B -> C -> B, A -> D: only B closes a cycle.
  const uint32_t p = t.process("P", {{"A"}, {"B"}, {"C"}, {"D"}});
  t.edge(p, {0, 1});
  t.edge(p, {1, 2});
  t.edge(p, {2, 1});
  t.edge(p, {0, 3});
  base::Ref<System> system = t.build();
  std::string flags;
  for (const ControlState* l : system->getProcess(0)->locationsByNumber) {
    flags += l->loopEntry ? '1' : '0';
  }
  EXPECT_EQ(flags, "0100");
}

TEST(Process, DeepLocationGraphsDoNotExhaustTheCallStack) {
  TestSystem t;
  // The largest count the System constructor accepts, so this also covers the upper limit.
  const uint32_t count = MAX_LOCATIONS;
  std::vector<LocationDesc> locations(count);
  const uint32_t p = t.process("Chain", std::move(locations));
  for (uint32_t k = 0; k + 1 < count; ++k) t.edge(p, {k, k + 1});
  // The closing edge is followed when all 65535 locations are on the search stack, its greatest
  // depth. It leads back to location 0, the only one marked.
  t.edge(p, {count - 1, 0});
  base::Ref<System> system = t.build();
  EXPECT_EQ(system->getLocationCount(), count);
  EXPECT_TRUE(system->getProcess(0)->locationsByNumber[0]->loopEntry);
  EXPECT_FALSE(system->getProcess(0)->locationsByNumber[1]->loopEntry);
}

// Appends one letter per visit plus the element's name or number, so the whole order can be
// compared as a single string.
class OrderVisitor : public ModelVisitor {
public:
  void visitSystem(System&) override { trail += "S"; }
  void visitProcess(Process& p) override { trail += "P" + p.name; }
  void visitLocation(ControlState& l) override { trail += "L" + l.name; }
  void visitEdge(Edge& e) override { trail += std::string("E").append(std::to_string(e.number)); }
  std::string trail;
};

// The trail reads La Lb E0 Pp for the first process, Lc E0 E1 Pq for the second, then S. Edge
// numbers start again at 0 in each process.
TEST(Process, VisitOrderIsLocationsEdgesProcessThenSystem) {
  TestSystem t;
  const uint32_t p = t.process("p", {{"a"}, {"b"}});
  t.edge(p, {0, 1});
  const uint32_t q = t.process("q", {{"c"}});
  t.edge(q, {0, 0});
  t.edge(q, {0, 0});
  base::Ref<System> system = t.build();
  OrderVisitor visitor;
  system->accept(visitor);
  EXPECT_EQ(visitor.trail, "LaLbE0PpLcE0E1PqS");
}

TEST(Edge, PrintShortAndEdgeArrays) {
  TestSystem t;
  const uint32_t p = t.process("P", {{"A"}});
  t.edge(p, {0, 0});
  t.edge(p, {0, 0});
  base::Ref<System> system = t.build();
  const Edge* first = system->getProcess(0)->edges[0].get();
  const Edge* second = system->getProcess(0)->edges[1].get();
  std::ostringstream out;
  first->printShort(out);
  second->printShort(out);
  // The first figure is the process, counted from 0; the second is the edge's number plus one, so
  // edges 0 and 1 print as 1 and 2.
  EXPECT_EQ(out.str(), "0 1\n0 2\n");

  const Edge* one[] = {first, nullptr};
  const Edge* sameOne[] = {first, nullptr};
  const Edge* two[] = {first, second, nullptr};
  const Edge* none[] = {nullptr};
  // Separate arrays with the same edges are equal: the contents count, not the address.
  EXPECT_EQ(ConstEdgeArray(one), ConstEdgeArray(sameOne));
  // One array is the beginning of the other. Both directions are tested because a comparison that
  // stopped at the end of its left side would fail in only one of them.
  EXPECT_FALSE(ConstEdgeArray(one) == ConstEdgeArray(two));
  EXPECT_FALSE(ConstEdgeArray(two) == ConstEdgeArray(one));
  // size() counts the closing null: two edges give 3 and an empty list gives 1. Only a
  // default-constructed array, which has no list at all, gives 0.
  EXPECT_EQ(ConstEdgeArray(two).size(), 3u);
  EXPECT_EQ(ConstEdgeArray(none).size(), 1u);
  EXPECT_EQ(ConstEdgeArray().size(), 0u);
}

}  // namespace
}  // namespace model
