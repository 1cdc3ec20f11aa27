// Deciding E[], A<> and leads-to with modelCheck through the real executable: hand-derived
// verdicts of small models under every option value, and the traces of witnesses and
// counterexamples checked step by step, a cycle's last state against its entry state.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/tests/check_session.h"

namespace {

using namespace server::test;

// One location without edges or invariant: time passes for ever.
const Model LONE = {"clock x;", {{"P", {{"a"}}, {}}}};

// A self-loop that resets x, taken at any time.
const Model LOOP = {"clock x;", {{"P", {{"a"}}, {{0, 0, "", "", "x := 0"}}}}};

// The only way out of a needs x > 10.
const Model LATE = {"clock x;", {{"P", {{"a"}, {"b"}}, {{0, 1, "x > 10"}}}}};

// a must be left by x = 3, once x >= 2; b is a sink where time passes.
const Model FORCED = {"clock x;", {{"P", {{"a", "x <= 3"}, {"b"}}, {{0, 1, "x >= 2"}}}}};

// A request cycle: a waits as long as it likes, b must move on within 2 time units, c may
// go back to a at once, which starts the next request.
const Model REQUEST = {
    "clock x;",
    {{"P", {{"a"}, {"b", "x <= 2"}, {"c"}}, {{0, 1, "", "", "x := 0"}, {1, 2, "x >= 1"}, {2, 0}}}}};

// The same time-lock written twice: a must be left by x = 5 but b admits only x <= 3, once as
// b's invariant behind an unguarded edge and once as the edge's guard as well. In a, points
// with 3 < x <= 5 can neither move nor let time pass; b's zone stops at 3 in both.
const Model LOCK_INVARIANT = {"clock x;", {{"P", {{"a", "x <= 5"}, {"b", "x <= 3"}}, {{0, 1}}}}};
const Model LOCK_GUARD = {"clock x;",
                          {{"P", {{"a", "x <= 5"}, {"b", "x <= 3"}}, {{0, 1, "x <= 3"}}}}};

// Two committed locations that hand control back and forth without time passing.
const Model COMMITTED = {
    "clock x;", {{"P", {{"a", "", "committed"}, {"b", "", "committed"}}, {{0, 1}, {1, 0}}}}};

// A counter that must step within every time unit while it is below 3, then locks time.
const Model COUNTER = {"clock x; int n;",
                       {{"P", {{"a", "x <= 1"}}, {{0, 0, "n < 3", "", "n := n + 1, x := 0"}}}}};

// Kinds of run a found witness or counterexample ends in.
enum class Ends { NOTHING, STATE, CYCLE };

struct Case {
  const char* property;
  const char* exact;  // the verdict with an exact representation
  Ends ends;          // what the trace of an exact search shows
};

struct ModelCases {
  const char* name;
  const Model* model;
  std::vector<Case> cases;
};

// A found run makes E[] true and A<> or leads-to false; "M" replaces the answer the
// approximations cannot give: the under-approximation's "not found", the over-approximation's
// "found".
const char* approximated(const char* property, const char* exact, int representation) {
  const bool found = (std::string(property).rfind("E[]", 0) == 0) == (std::string(exact) == "T");
  if (representation == 2 && !found) return "M";
  if (representation == 3 && found) return "M";
  return exact;
}

const std::vector<ModelCases> VERDICTS = {
    {"lone",
     &LONE,
     {
         {"E[] P.a", "T", Ends::STATE},       // at once: deadlocked and time-unbounded
         {"E[] x <= 5", "F", Ends::NOTHING},  // time cannot stop at 5
         {"A<> x > 5", "T", Ends::NOTHING},
         {"A<> P.a", "T", Ends::NOTHING},
     }},
    {"loop",
     &LOOP,
     {
         {"E[] x <= 5", "T", Ends::CYCLE},
         {"A<> x > 5", "F", Ends::CYCLE},
         {"E[] (x < 1 or x > 2)", "T", Ends::CYCLE},  // never across the gap
         {"E[] not deadlock", "T", Ends::STATE},      // time passes for ever in a
         {"E[] not deadlock and x <= 5", "T", Ends::CYCLE},
     }},
    {"late",
     &LATE,
     {
         {"E[] x <= 5", "F", Ends::NOTHING},
         {"A<> x > 5", "T", Ends::NOTHING},
         {"E[] P.a", "T", Ends::STATE},
         {"E[] (x < 1 or x > 2)", "F", Ends::NOTHING},  // the piece below 1 cannot go on
         {"E[] (x <= 1 or x > 1)", "T", Ends::STATE},   // across the shared boundary
         {"P.a --> P.b", "F", Ends::STATE},
     }},
    {"forced",
     &FORCED,
     {
         {"A<> P.b", "T", Ends::NOTHING},
         {"E[] P.a", "F", Ends::NOTHING},
         {"A<> x >= 2", "T", Ends::NOTHING},
         {"A<> x > 3", "T", Ends::NOTHING},  // b lets time pass without bound
         {"P.a --> P.b", "T", Ends::NOTHING},
         {"P.a and x < 1 --> x >= 1", "T", Ends::NOTHING},
     }},
    {"request",
     &REQUEST,
     {
         {"P.b --> P.c", "T", Ends::NOTHING},
         {"P.b --> x >= 1", "T", Ends::NOTHING},
         {"P.a --> P.b", "F", Ends::STATE},     // a may wait for ever
         {"P.b --> P.a", "F", Ends::STATE},     // and so may c
         {"P.b --> x >= 3", "F", Ends::CYCLE},  // round and round, x reset in time
         {"A<> P.c", "F", Ends::STATE},
         {"E[] x <= 2", "T", Ends::CYCLE},
     }},
    {"lock as invariant",
     &LOCK_INVARIANT,
     {
         {"E[] P.a", "T", Ends::STATE},  // the time-lock at x = 5
         {"A<> P.b", "F", Ends::STATE},
         {"E[] P.a or P.b", "T", Ends::STATE},
         {"A<> x >= 3", "T", Ends::NOTHING},
     }},
    {"lock as guard",
     &LOCK_GUARD,
     {
         {"E[] P.a", "T", Ends::STATE},
         {"A<> P.b", "F", Ends::STATE},
         {"E[] P.a or P.b", "T", Ends::STATE},
         {"A<> x >= 3", "T", Ends::NOTHING},
     }},
    {"committed",
     &COMMITTED,
     {
         {"E[] P.a or P.b", "T", Ends::CYCLE},  // a cycle although no time passes on it
         {"A<> x > 1", "F", Ends::CYCLE},
         {"P.a --> P.b", "T", Ends::NOTHING},
     }},
    {"counter",
     &COUNTER,
     {
         {"E[] n < 3", "F", Ends::NOTHING},
         {"E[] n <= 3", "T", Ends::STATE},  // the lock at n = 3, x = 1
         {"A<> n == 3", "T", Ends::NOTHING},
         {"n == 1 --> n == 2", "T", Ends::NOTHING},
         {"n == 1 --> n == 0", "F", Ends::STATE},
     }},
};

const StateText& stateAt(const Trace& trace, int32_t index) {
  return index == 0 ? trace.first : trace.steps.at(static_cast<size_t>(index - 1)).state;
}

// The run a trace shows: a path ending in a state (no loop), or a path to a cycle whose last
// state has the discrete part of its entry state.
void expectRunShape(const Trace& trace, Ends ends) {
  ASSERT_GE(trace.length, 0);
  if (ends == Ends::STATE) {
    EXPECT_EQ(trace.loopLength, 0);
    return;
  }
  ASSERT_GT(trace.loopLength, 0);
  ASSERT_LE(trace.loopLength, trace.length);
  const StateText& entry = stateAt(trace, trace.length - trace.loopLength);
  const StateText& last = stateAt(trace, trace.length);
  EXPECT_EQ(last.locations, entry.locations);
  EXPECT_EQ(last.values, entry.values);
}

TEST(LivenessCheck, VerdictsUnderEveryOption) {
  struct Options {
    int representation, order, trace, reduction;
  };
  std::vector<Options> settings;
  for (int representation = 0; representation <= 3; ++representation) {
    for (int order = 0; order <= 2; ++order) {
      for (int reduction = 0; reduction <= 2; ++reduction) {
        settings.push_back({representation, order, (order + reduction) % 3, reduction});
      }
    }
  }
  // Every model in one session per option set.
  Checks checks;
  for (const ModelCases& m : VERDICTS) {
    checks.emplace_back(document(*m.model), std::vector<std::string>());
    for (const Case& c : m.cases) checks.back().second.push_back(c.property);
  }
  for (const Options& o : settings) {
    SCOPED_TRACE("representation " + std::to_string(o.representation) + " order " +
                 std::to_string(o.order) + " trace " + std::to_string(o.trace) + " reduction " +
                 std::to_string(o.reduction));
    const std::vector<std::vector<Verdict>> got = verdictsInOneSession(
        options(o.representation, o.order, o.trace, o.reduction, false), checks);
    ASSERT_EQ(got.size(), VERDICTS.size());
    for (size_t i = 0; i < VERDICTS.size(); ++i) {
      const ModelCases& m = VERDICTS[i];
      SCOPED_TRACE(m.name);
      ASSERT_EQ(got[i].size(), m.cases.size());
      for (size_t k = 0; k < m.cases.size(); ++k) {
        const Case& c = m.cases[k];
        SCOPED_TRACE(c.property);
        EXPECT_EQ(got[i][k].letter, approximated(c.property, c.exact, o.representation));
        const bool traced = o.trace != 0 && o.representation != 3 && c.ends != Ends::NOTHING;
        if (!traced) {
          EXPECT_EQ(got[i][k].trace.length, -1);
          continue;
        }
        expectTraceFollowsModel(*m.model, got[i][k].trace);
        expectRunShape(got[i][k].trace, c.ends);
      }
    }
  }
}

TEST(LivenessCheck, TracesOfKnownShape) {
  struct Case {
    const char* name;
    const Model* model;
    const char* property;
    const char* header;  // transitions in all, and around the cycle
  };
  const Case cases[] = {
      {"a witness at the initial state", &LONE, "E[] P.a", "0 0"},
      {"a self-loop", &LOOP, "E[] x <= 5", "1 1"},
      {"a committed cycle", &COMMITTED, "E[] P.a or P.b", "2 2"},
      {"to the time-lock of the counter", &COUNTER, "E[] n <= 3", "3 0"},
      {"through the state that requested", &REQUEST, "P.b --> P.a", "2 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Verdict> got = verdicts(*c.model, options(1, 1, 1, 1, false), {c.property});
    ASSERT_EQ(got.size(), 1u);
    const Trace& trace = got[0].trace;
    EXPECT_EQ(std::to_string(trace.length) + " " + std::to_string(trace.loopLength), c.header);
    expectTraceFollowsModel(*c.model, trace);
  }
}

TEST(LivenessCheck, LeadsToCounterexamplePassesThroughTheLeftSide) {
  // From a, b is entered at once; from b the run goes to c, where it may stay for ever.
  for (int order = 0; order <= 2; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    const std::vector<Verdict> got = verdicts(REQUEST, options(0, order, 1, 1, false),
                                              {"P.b --> P.a", "P.b and x >= 1 --> P.a"});
    ASSERT_EQ(got.size(), 2u);
    for (const Verdict& v : got) {
      EXPECT_EQ(v.letter, "F");
      expectTraceFollowsModel(REQUEST, v.trace);
      bool throughB = false;
      for (int32_t k = 0; k <= v.trace.length; ++k) {
        throughB = throughB || stateAt(v.trace, k).locations == std::vector<uint32_t>{1};
      }
      EXPECT_TRUE(throughB);
      EXPECT_EQ(stateAt(v.trace, v.trace.length).locations, std::vector<uint32_t>{2});
    }
  }
}

TEST(LivenessCheck, LeadsToContinuesAStoredExploration) {
  // With reuse, the reachability part of a leads-to check continues what E<> left behind.
  const std::vector<Verdict> got =
      verdicts(REQUEST, options(1, 0, 1, 1, true),
               {"E<> P.b", "P.b --> P.c", "P.b --> P.a", "E<> P.c", "P.c --> P.b"});
  ASSERT_EQ(got.size(), 5u);
  const char* letters[] = {"T", "T", "F", "T", "F"};
  for (size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].letter, letters[k]);
    if (got[k].trace.length >= 0) expectTraceFollowsModel(REQUEST, got[k].trace);
  }
}

}  // namespace
