// The simulator's commands through the real executable: the transitions of a state in the
// order successor generation gives them, the deadlocked zones after them, and every refusal of
// a state text. States are written in the default zone format (the minimal constraint set).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/tests/model_documents.h"
#include "server/tests/server_session.h"

namespace {

using server::test::document;
using server::test::EdgeSpec;
using server::test::LocationSpec;
using server::test::runSession;
using server::test::templateWith;

const std::string GREETING = "ok\n.\n";
// The version is written out with its full stops doubled, so it has to follow the server's version
// text.
const std::string VERSION_REPLY = "ok\nZelkova version 3..5..6, Apr 2005 -- server...\n";

std::string install(const std::string& model) { return "newXMLSystem2\n" + model + "\n.\n"; }

// The replies to `commands` sent after installing `model`.
std::string afterInstall(const std::string& model, const std::string& commands) {
  // Runs the installation alone to measure its reply, then the whole session, and cuts that length
  // off the front. This works for any model, but it relies on the installation giving the same
  // reply both times, which is checked below.
  const auto installed = runSession(install(model));
  const auto all = runSession(install(model) + commands);
  EXPECT_EQ(all.exitStatus, 0) << all.output;
  EXPECT_EQ(all.output.substr(0, installed.output.size()), installed.output);
  return all.output.substr(installed.output.size());
}

// One transition whose source and target print as `state`: its edge lines (process, edge + 1).
std::string unchanged(const std::string& state, const std::vector<std::string>& edges) {
  // Gives the source state, the number of edges, one line for each, a full stop and the target
  // state. It fits only moves that change no location, clock bound or variable. On the wire
  // processes count from 0 and edges from 1, so "1 2" is the second edge of the second process.
  std::string text = state + std::to_string(edges.size()) + "\n";
  for (const std::string& e : edges) text += e + "\n";
  return text + ".\n" + state;
}

// One location "l" and the given edges, all from l back to l.
std::string loop(const std::string& name, const std::string& parameters,
                 const std::vector<EdgeSpec>& edges, const std::string& flag = "") {
  // Callers leave source and target out of their edges; both are filled in here on a copy.
  std::vector<EdgeSpec> loops = edges;
  for (EdgeSpec& e : loops) e.source = e.target = "l";
  return templateWith(name, parameters, {{"l", "", flag}}, loops);
}

// All edges are loops without updates, so every transition prints the same state twice and the
// cases differ only in which edges take part and in what order.
TEST(GetTransitions, OrderOfSynchronisations) {
  struct Case {
    const char* name;
    std::string model;
    std::string state;
    std::vector<std::vector<std::string>> transitions;
  };
  // A state text is one location line for each process, the clock constraints and the variable
  // values, each group closed by a full stop. Here that is four locations, an empty constraint
  // list and the value of i.
  const std::string four = "0\n0\n0\n0\n.\n.\n0\n.\n";  // no clock, i = 0
  const std::string two = "0\n0\n.\n.\n.\n";
  const std::string three = "0\n0\n0\n.\n.\n.\n";
  // Twelve transitions: 2 sender edges, times 3 of process 2, times 2 of process 1. The first is 0
  // 1, 1 1, 2 1 and the second 0 1, 1 2, 2 1; the sender's edge changes last.
  std::vector<std::vector<std::string>> odometer;
  for (int sender = 1; sender <= 2; ++sender) {
    for (int second = 1; second <= 3; ++second) {
      for (int first = 1; first <= 2; ++first) {
        odometer.push_back({"0 " + std::to_string(sender), "1 " + std::to_string(first),
                            "2 " + std::to_string(second)});
      }
    }
  }
  // In the first case R1 needs i == 1 and fails while i is 0. The last receiver, process 3, takes
  // its place in the list 1, 2, 3, so 3 is tried before 2. In the last case the handshake between
  // Q and R is possible by itself but is dropped, because neither process is in the committed
  // location.
  const Case cases[] = {
      {"a failing receiver is replaced by the last one",
       document("chan a; int i;",
                loop("S", "", {{.sync = "a!"}}) +
                    loop("R", "int g", {{.guard = "i == g", .sync = "a?"}}),
                "R1 = R(1); R2 = R(0); R3 = R(0);", "system S, R1, R2, R3;"),
       four,
       {{"0 1", "3 1"}, {"0 1", "2 1"}}},
      {"broadcast receivers turn like an odometer, the lower process fastest",
       document("broadcast chan b;",
                loop("S", "", {{.sync = "b!"}, {.sync = "b!"}}) +
                    loop("R", "", {{.sync = "b?"}, {.sync = "b?"}}) +
                    loop("T", "", {{.sync = "b?"}, {.sync = "b?"}, {.sync = "b?"}}),
                "", "system S, R, T;"),
       three, odometer},
      {"no handshake within one process",
       document("chan a;",
                loop("P", "", {{.sync = "a!"}, {.sync = "a?"}}) + loop("Q", "", {{.sync = "a?"}}),
                "", "system P, Q;"),
       two,
       {{"0 1", "1 1"}}},
      {"a committed location leaves only its own process's moves",
       document("chan a;",
                loop("P", "", {{}}, "committed") + loop("Q", "", {{}, {.sync = "a!"}}) +
                    loop("R", "", {{.sync = "a?"}}),
                "", "system P, Q, R;"),
       three,
       {{"0 1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = "ok\n";
    for (const auto& edges : c.transitions) expected += unchanged(c.state, edges);
    // The closing full stop comes right after the last expected transition, so an extra transition
    // or a deadlocked zone would fail the comparison.
    EXPECT_EQ(afterInstall(c.model, "getTransitions\n" + c.state), expected + ".\n");
  }
}

TEST(GetTransitions, SelectCopiesUpdatesAndGuards) {
  const std::string model = document("int v; clock x;",
                                     templateWith("P", "", {{"l", "x <= 10"}, {"m"}},
                                                  {{.source = "l",
                                                    .target = "m",
                                                    .select = "k : int[0,2]",
                                                    .guard = "x >= 4",
                                                    .assign = "v = k"}}),
                                     "", "system P;");
  // A constraint is two clock numbers and a bound on their difference, where clock 0 stands for
  // zero. A bound c is sent as 2c, plus 1 when it is strict. So 0, 1, -8 means 0 - x <= -4, that
  // is x >= 4, and 1, 0, 20 means x <= 10.
  const std::string source = "0\n.\n0\n1\n-8\n.\n1\n0\n20\n.\n.\n0\n.\n";  // 4 <= x <= 10
  std::string expected = "ok\n";
  // Each value of k gives its own transition, in rising order. All three name the same edge, 0 1,
  // and differ only in the value of v in the target.
  for (int k = 0; k <= 2; ++k) {
    // The source is printed already narrowed by the guard, although the state sent began at x = 0.
    // The target keeps x >= 4 but loses the upper bound, since m has no invariant and time may
    // pass there.
    expected += source + "1\n0 1\n.\n" + "1\n.\n0\n1\n-8\n.\n.\n" + std::to_string(k) + "\n.\n";
  }
  // Every point of the zone can wait for x >= 4, so nothing is deadlocked.
  EXPECT_EQ(afterInstall(model, "getTransitions\n0\n.\n0\n1\n0\n.\n1\n0\n20\n.\n.\n0\n.\n"),
            expected + ".\n");
}

// Compares two handshakes on the same urgent channel: the first leads to a state where another is
// possible, the second to one where none is.
TEST(GetTransitions, UrgentHandshakeStopsTimeInTheTarget) {
  const std::string model =
      document("urgent chan u; clock x;",
               templateWith("P", "", {{"a"}, {"b"}, {"c"}},
                            {{.source = "a", .target = "b", .sync = "u!"},
                             {.source = "b", .target = "c", .sync = "u!"}}) +
                   templateWith("Q", "", {{"a"}, {"b"}, {"c"}},
                                {{.source = "a", .target = "b", .sync = "u?"},
                                 {.source = "b", .target = "c", .sync = "u?"}}),
               "", "system P, Q;");
  const std::string zero = "0\n1\n0\n.\n1\n0\n0\n.\n.\n.\n";  // x = 0
  const std::string later = "0\n1\n0\n.\n.\n.\n";             // x >= 0
  // The first request starts with both processes in a, the second with both in b. In b the next
  // handshake is already enabled, so its zone stays at x = 0; in c no edge is left and the zone
  // opens to x >= 0.
  const std::string reply =
      afterInstall(model, "getTransitions\n0\n0\n.\n" + zero + "getTransitions\n1\n1\n.\n" + zero);
  EXPECT_EQ(reply, "ok\n"
                   "0\n0\n.\n" +
                       zero + "2\n0 1\n1 1\n.\n1\n1\n.\n" + zero +  // still urgent
                       ".\n"
                       "ok\n"
                       "1\n1\n.\n" +
                       zero + "2\n0 2\n1 2\n.\n2\n2\n.\n" + later +  // time passes
                       ".\n");
}

// A deadlocked zone is printed like a transition's source, but with 0 edges, a full stop and no
// target state.
TEST(GetTransitions, DeadlockedZonesFollowTheTransitions) {
  struct Case {
    const char* name;
    std::string invariant;
    std::string guard;
    std::string state;  // location a, the zone as sent
    std::string reply;
  };
  // In the second case the guard splits x <= 10. The move gets x <= 3, sent as 6, and the rest is
  // deadlocked from x > 3, sent as -5: 2 times -3, plus 1 for the strict bound. In the third, time
  // stops at 3 and the guard needs 5, so the whole zone is deadlocked.
  const Case cases[] = {
      {"no edge: the whole zone", "", "", "0\n.\n0\n1\n0\n.\n.\n.\n",
       "0\n.\n0\n1\n0\n.\n.\n.\n0\n.\n"},
      {"the part after the guard's bound", "x <= 10", "x <= 3",
       "0\n.\n0\n1\n0\n.\n1\n0\n20\n.\n.\n.\n",
       "0\n.\n0\n1\n0\n.\n1\n0\n6\n.\n.\n.\n1\n0 1\n.\n1\n.\n0\n1\n0\n.\n.\n.\n"  // the move
       "0\n.\n0\n1\n-5\n.\n1\n0\n20\n.\n.\n.\n0\n.\n"},                           // 3 < x <= 10
      {"a time-lock: the invariant ends before the guard begins", "x <= 3", "x >= 5",
       "0\n.\n0\n1\n0\n.\n1\n0\n6\n.\n.\n.\n", "0\n.\n0\n1\n0\n.\n1\n0\n6\n.\n.\n.\n0\n.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<EdgeSpec> edges;
    // An empty guard in a case means that there is no edge at all, not an edge without a guard.
    if (!c.guard.empty()) edges.push_back({.source = "a", .target = "b", .guard = c.guard});
    const std::string model = document(
        "clock x;", templateWith("P", "", {{"a", c.invariant}, {"b"}}, edges), "", "system P;");
    EXPECT_EQ(afterInstall(model, "getTransitions\n" + c.state), "ok\n" + c.reply + ".\n");
  }
}

TEST(SimulatorStates, EveryRefusalIsAnErrorReplyAndTheServerGoesOn) {
  const std::string model =
      document("clock x; int i;", templateWith("P", "", {{"a"}, {"b"}}, {}), "", "system P;");
  // The text must stop at the line that is refused: anything after it would be read as a command
  // and add replies of its own.
  struct Case {
    const char* name;
    std::string text;  // ends where the refusal happens
    std::string reply;
  };
  // The model has locations 0 and 1 and one clock, so location 2 and clock 2 are the first numbers
  // out of range. The empty zone asks for x <= -1, sent as -2, and is refused only after the full
  // stop that closes the constraint list.
  const Case cases[] = {
      {"negative location", "-1\n", "Bad control state"},
      {"location beyond the template", "2\n", "State inconsistent with current system"},
      {"overlong line", std::string(120, '1') + "\n", "Bad control state"},
      {"not a number", "zero\n", "Bad integer value"},
      {"no full stop after the locations", "0\nx\n", "No terminating . after control state"},
      {"negative clock", "0\n.\n-1\n0\n0\n", "Bad constraint"},
      {"clock beyond the zone", "0\n.\n0\n2\n0\n", "State inconsistent with current system"},
      {"bound beyond the constants", "0\n.\n1\n0\n2097154\n", "Bad constraint"},
      {"no full stop after a constraint", "0\n.\n1\n0\n10\nx\n",
       "No terminating . after constraint"},
      {"full stop for a bound", "0\n.\n1\n0\n.\n", "Bad integer value"},
      {"an empty zone", "0\n.\n1\n0\n-2\n.\n.\n", "Bad constraint"},
      {"no full stop after the values", "0\n.\n.\n5\nx\n",
       "No terminating . after integer assignment"},
  };
  // Both commands must refuse the same texts with the same messages.
  for (const char* command : {"getTransitions", "startState"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command) + ": " + c.name);
      // The inner parentheses make a std::string first; without them two character pointers would
      // be added, which does not compile. The version command shows that the server still answers
      // after the refusal.
      EXPECT_EQ(afterInstall(model, command + ("\n" + c.text) + "version\n"),
                "error\n" + c.reply + "\n.\n" + VERSION_REPLY);
    }
  }
}

TEST(SimulatorStates, StartStateInstallsAStateAndNeedsAModel) {
  // Without a model both commands are refused at their own line, before any state text is sent.
  const auto result = runSession("startState\ngetTransitions\n");
  EXPECT_EQ(result.output,
            GREETING + "error\nNo system received\n.\n" + "error\nNo system received\n.\n");
  const std::string model =
      document("clock x; int i;", templateWith("P", "", {{"a"}, {"b"}}, {}), "", "system P;");
  // The state is location b with x <= 3, sent as 6, and i = 3. An accepted state gets only an
  // empty ok block; it is not echoed.
  EXPECT_EQ(afterInstall(model, "startState\n1\n.\n1\n0\n6\n.\n.\n3\n.\nversion\n"),
            "ok\n.\n" + VERSION_REPLY);
}

}  // namespace
