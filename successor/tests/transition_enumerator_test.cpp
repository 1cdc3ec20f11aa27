// The order and the rules of transition enumeration, seen through the filter that hands every
// transition on at once.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "model/tests/test_system.h"
#include "property/property_keys.h"
#include "successor/enumerating_transition_filter.h"
#include "successor/tests/transition_recorder.h"

namespace verifier {
namespace {

using model::test::EdgeDesc;
using model::test::LocationDesc;
using model::test::TestSystem;

// The transitions of the system's initial state, "end" last.
std::vector<std::string> transitionsOfInitialState(model::System& system) {
  EnumeratingTransitionFilter filter;
  // The filter passes on the very state it was given, once per transition, so a recorder that
  // released it would drop a reference it does not hold. The one reference taken here is released
  // after the last use.
  test::TransitionRecorder recorder(/*ownsStates=*/false);
  filter.connect(&recorder);
  filter.setProperty(KEY_SYSTEM, &system);
  filter.initialise();
  // The system has to be set before initialise, which reads its sizes, and the state must come
  // from that same system because the enumerator asserts that the process counts agree.
  model::GlobalState* s = system.createInitialState();
  EXPECT_TRUE(filter.put(s));
  for (model::GlobalState* received : recorder.states) EXPECT_EQ(received, s);
  s->release();
  return recorder.seen;
}

using Model = std::function<void(TestSystem&)>;

// Shorthands: an edge 0 -> 0 sending (+c) or receiving (-c) on channel c, maybe guarded.
EdgeDesc channelEdge(int32_t channel, compiler::ExpressionRef guard = {}) {
  return EdgeDesc(0, 0, std::move(guard), {}, channel);
}
// With no channel given the edge needs no partner and is emitted during the scan itself.
EdgeDesc tau(compiler::ExpressionRef guard = {}) { return EdgeDesc(0, 0, std::move(guard)); }
// A process whose only location is this one starts in it, which puts the whole enumeration into
// committed mode.
const LocationDesc COMMITTED("C", /*committed=*/true);

// Each row builds a small system and compares the complete list, so a missing, surplus or
// misplaced transition fails it. In "p.n", p counts the process calls and n the edges added to
// that process, both from 0.
TEST(TransitionEnumeration, OrderAndRules) {
  struct Case {
    const char* name;
    Model build;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"tau edges in scan order, failing guards left out",
       [](TestSystem& t) {
         const int32_t i = t.integer("i", 0, 1, 0);
         t.process("P", {{}});
         // The guard i == 1 fails in the initial state, so 0.0 is absent. The next edge still
         // appears as 0.1, since numbers count declared edges and not enabled ones.
         t.edge(0, tau(t.compare(i, compiler::OP_EQ, 1)));
         t.edge(0, tau());
         t.process("Q", {{}});
         t.edge(1, tau());
       },
       {"0.1", "1.0", "end"}},
      {"handshakes sender by sender, receiver by receiver",
       [](TestSystem& t) {
         const int32_t a = t.channel("a");
         t.process("P", {{}});
         t.edge(0, channelEdge(a));
         t.edge(0, channelEdge(a));
         t.process("Q", {{}});
         // Two senders times two receivers give four pairs, and the receiver changes faster than
         // the sender.
         t.edge(1, channelEdge(-a));
         t.process("R", {{}});
         t.edge(2, channelEdge(-a));
       },
       {"0.0 1.0", "0.0 2.0", "0.1 1.0", "0.1 2.0", "end"}},
      {"no handshake within one process",
       [](TestSystem& t) {
         const int32_t a = t.channel("a");
         t.process("P", {{}});
         t.edge(0, channelEdge(a));
         // This edge could answer 0.0 on the same channel, but both belong to P, so only Q's
         // receiver pairs with it.
         t.edge(0, channelEdge(-a));
         t.process("Q", {{}});
         t.edge(1, channelEdge(-a));
       },
       {"0.0 1.0", "end"}},
      {"a failing receiver is replaced by the last one",
       [](TestSystem& t) {
         const int32_t i = t.integer("i", 0, 1, 0);
         const int32_t a = t.channel("a");
         t.process("P", {{}});
         t.edge(0, channelEdge(a));
         for (const char* name : {"Q", "R", "S"}) t.process(name, {{}});
         // The receivers are scanned as 1.0, 2.0, 3.0. When 1.0 fails, 3.0 moves into its slot and
         // the list becomes 3.0, 2.0, which is why the expected order looks reversed.
         t.edge(1, channelEdge(-a, t.compare(i, compiler::OP_EQ, 1)));
         t.edge(2, channelEdge(-a));
         t.edge(3, channelEdge(-a));
       },
       {"0.0 3.0", "0.0 2.0", "end"}},
      {"all tau edges first, then channels in increasing number",
       [](TestSystem& t) {
         const int32_t a = t.channel("a");
         const int32_t b = t.channel("b");
         t.process("P", {{}});
         // P's send on b is scanned before R's send on a, yet a has the lower channel number and
         // comes first. In "2.0 1.1" the sender leads although its process number is higher.
         t.edge(0, channelEdge(b));
         t.edge(0, tau());
         t.process("Q", {{}});
         t.edge(1, channelEdge(-b));
         t.edge(1, channelEdge(-a));
         t.process("R", {{}});
         t.edge(2, channelEdge(a));
       },
       {"0.1", "2.0 1.1", "0.0 1.0", "end"}},
      {"a handshake sender without an enabled receiver gives nothing",
       [](TestSystem& t) {
         const int32_t i = t.integer("i", 0, 1, 0);
         const int32_t a = t.channel("a");
         t.process("P", {{}});
         t.edge(0, channelEdge(a));
         t.process("Q", {{}});
         // The only receiver fails its guard, the filtered list is empty, and a handshake channel
         // is then skipped.
         t.edge(1, channelEdge(-a, t.compare(i, compiler::OP_EQ, 1)));
       },
       {"end"}},
      {"broadcast receivers as an odometer, the lowest process fastest",
       [](TestSystem& t) {
         const int32_t b = t.channel("b", false, /*broadcast=*/true);
         t.process("P", {{}});
         t.edge(0, channelEdge(b));
         t.edge(0, channelEdge(b));
         t.process("Q", {{}});
         t.edge(1, channelEdge(-b));
         t.edge(1, channelEdge(-b));
         t.process("R", {{}});
         t.edge(2, channelEdge(-b));
         t.edge(2, channelEdge(-b));
         // Q offers 2 choices and R offers 3, so each of the two senders yields 2 * 3 = 6
         // transitions, 12 in all. Q's edge changes at every step, R's only after Q has gone
         // through both.
         t.edge(2, channelEdge(-b));
       },
       {"0.0 1.0 2.0", "0.0 1.1 2.0", "0.0 1.0 2.1", "0.0 1.1 2.1", "0.0 1.0 2.2", "0.0 1.1 2.2",
        "0.1 1.0 2.0", "0.1 1.1 2.0", "0.1 1.0 2.1", "0.1 1.1 2.1", "0.1 1.0 2.2", "0.1 1.1 2.2",
        "end"}},
      {"a broadcast sender without receivers goes alone",
       [](TestSystem& t) {
         const int32_t b = t.channel("b", false, true);
         t.process("P", {{}});
         // Unlike a handshake, a broadcast does not need a partner, so the edge list holds the
         // sender alone.
         t.edge(0, channelEdge(b));
         t.process("Q", {{}});
       },
       {"0.0", "end"}},
      {"a broadcast leaves out the receivers of the sender's process",
       [](TestSystem& t) {
         const int32_t b = t.channel("b", false, true);
         t.process("P", {{}});
         t.edge(0, channelEdge(b));
         // P's own receiver forms a group that is passed over both when choosing and when
         // advancing, so it neither appears nor multiplies the result.
         t.edge(0, channelEdge(-b));
         t.process("Q", {{}});
         t.edge(1, channelEdge(-b));
       },
       {"0.0 1.0", "end"}},
      {"committed: only transitions with a committed process",
       [](TestSystem& t) {
         const int32_t a = t.channel("a");
         const int32_t b = t.channel("b");
         t.process("P", {COMMITTED});
         t.edge(0, tau());
         t.edge(0, channelEdge(a));
         t.process("Q", {{}});
         t.edge(1, tau());
         t.edge(1, channelEdge(-a));
         t.edge(1, channelEdge(-b));
         t.process("R", {{}});
         // Channel b joins R and Q, neither of them committed, so "2.0 1.2" is missing, as is Q's
         // tau edge 1.0. On channel a the committed sender P is enough.
         t.edge(2, channelEdge(b));
       },
       {"0.0", "0.1 1.1", "end"}},
      {"committed: a broadcast needs a committed sender or receiver",
       [](TestSystem& t) {
         const int32_t b = t.channel("b", false, true);
         t.process("P", {COMMITTED});
         // The committed process only receives here, which still lets the broadcast through. The
         // sender is listed first, then the receivers by increasing process.
         t.edge(0, channelEdge(-b));
         t.process("Q", {{}});
         t.edge(1, channelEdge(b));
         t.process("R", {{}});
         t.edge(2, channelEdge(-b));
       },
       {"1.0 0.0 2.0", "end"}},
      {"committed: a lone broadcast sender that is not committed is dropped",
       [](TestSystem& t) {
         const int32_t b = t.channel("b", false, true);
         t.process("P", {COMMITTED});
         t.process("Q", {{}});
         // The broadcast could go alone, but then Q is its only participant and is not committed.
         // P has no edges, so nothing is left.
         t.edge(1, channelEdge(b));
       },
       {"end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh builder for each case lets process, channel and edge numbers start over, which the
    // expected strings rely on.
    TestSystem t;
    c.build(t);
    base::Ref<model::System> system = t.build();
    EXPECT_EQ(transitionsOfInitialState(*system), c.expected);
  }
}

// Q's receiver stays enabled throughout, so the result is empty only because none of P's three
// senders can be used.
TEST(TransitionEnumeration, UnusableSynchronisationsDisableTheirEdge) {
  TestSystem t;
  const int32_t i = t.integer("i", 0, 1, 0);
  const int32_t a = t.channel("a");
  t.process("P", {{}});
  t.edge(0, channelEdge(a));  // its channel is replaced below
  t.edge(0, channelEdge(a));
  t.edge(0, channelEdge(a));
  t.process("Q", {{}});
  t.edge(1, channelEdge(-a));
  base::Ref<model::System> system = t.build();
  const auto& edges = system->getProcess(0)->edges;
  edges[0]->sync = new compiler::Constant(2);  // one past the last channel
  // A negative value means receiving, and the message shows the channel without its sign, as 1000.
  edges[1]->sync = new compiler::Constant(-1000);
  // This computes 1 / i with i at 0, so evaluation throws during the scan and the enumerator goes
  // on with the next edge.
  edges[2]->sync = t.code({{compiler::OP_PUSH, 1}, {compiler::OP_LID, i}, {compiler::OP_DIV}});
  system->prepareProcesses();  // the edges read constant synchronisations when prepared
  // The failures are reported only under diagnostics; the edges are disabled either way.
  t.context->diagnostics = true;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(transitionsOfInitialState(*system), (std::vector<std::string>{"end"}));
  const std::string messages = ::testing::internal::GetCapturedStderr();
  t.context->diagnostics = false;
  // One message per edge in scan order: each synchronisation is evaluated once per enumeration.
  EXPECT_EQ(messages, "Cannot evaluate synchronisation: channel 2 is outside 1..1\n"
                      "Cannot evaluate synchronisation: channel 1000 is outside 1..1\n"
                      "Cannot evaluate synchronisation: Division by zero at line 1\n");
}

TEST(TransitionEnumeration, FiltersSizeTheirScratchFromTheSystem) {
  TestSystem t;
  t.channel("a");
  t.channel("b");
  t.process("P", {{}, {}});
  t.edge(0, tau());
  t.edge(0, tau());
  // This edge leaves P's second location. A process is in one location at a time, so P contributes
  // max(2, 1) = 2 to the capacity and not 3.
  t.edge(0, EdgeDesc(1, 0));
  t.process("Q", {{}});
  t.edge(1, tau());
  base::Ref<model::System> system = t.build();
  EnumeratingTransitionFilter filter;
  filter.setProperty(KEY_SYSTEM, system.get());
  filter.initialise();
  EXPECT_EQ(filter.getProcessCount(), 2u);
  EXPECT_EQ(filter.getChannelCount(), 2u);
  EXPECT_EQ(filter.getEdgeCapacity(), 3u);  // two from P's first location, one from Q
  EXPECT_EQ(filter.getMaxOutDegree(), 2u);
}

// 1,000 channels and 2,000 edges: per-channel lists sized by the edge capacity would need
// tens of megabytes; on a thread with a small stack the enumeration must still go through.
struct LargeModel {
  base::Ref<model::System> system;
  std::vector<std::string> seen;
};

// Thread entry point. The result travels back through the argument, which must outlive the thread.
void* enumerateLargeModel(void* argument) {
  auto* large = static_cast<LargeModel*>(argument);
  large->seen = transitionsOfInitialState(*large->system);
  return nullptr;
}

TEST(TransitionEnumeration, ThousandsOfChannelsAndEdgesNeedNoStack) {
  constexpr int32_t CHANNELS = 1000;
  TestSystem t;
  for (int32_t c = 1; c <= CHANNELS; ++c) t.channel("c" + std::to_string(c));
  t.process("Sender", {{}});
  t.process("Receiver", {{}});
  // Adding the channels from high to low makes the scan order the reverse of the required order,
  // so the test also covers the sorting of channels.
  for (int32_t c = CHANNELS; c >= 1; --c) {
    t.edge(0, channelEdge(c));
    t.edge(1, channelEdge(-c));
  }
  // Building happens on the main thread; only the enumeration runs on the small stack.
  LargeModel large{t.build(), {}};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // With 8-byte pointers, one list of 2,000 edges for each of 1,000 channels would take 16 MB, far
  // beyond these 512 KiB.
  pthread_attr_setstacksize(&attributes, 512 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, enumerateLargeModel, &large), 0);
  // Joining first ensures that the list is complete before this thread reads it.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);

  // One handshake per channel plus "end". The assertion stops the test before the indexing below
  // could run past a shorter list.
  ASSERT_EQ(large.seen.size(), size_t{CHANNELS} + 1);
  // Channel c is the (CHANNELS - c)-th edge of each process, and channels come in order.
  EXPECT_EQ(large.seen.front(), "0.999 1.999");
  EXPECT_EQ(large.seen[CHANNELS - 1], "0.0 1.0");
}

}  // namespace
}  // namespace verifier
