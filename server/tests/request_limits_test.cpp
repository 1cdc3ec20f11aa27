// Requests that would run for ever, through the real executable with a small --step-limit: model
// code that does not end within the limit is an evaluation error of the transition, state or
// initial value it belongs to, like a division by zero, and the server answers every command.

#include <gtest/gtest.h>

#include <string>

#include "server/tests/model_documents.h"
#include "server/tests/server_session.h"

namespace {

using namespace server::test;

// Everything written after the reply to newXMLSystem2 (whose process list ends it).
std::string repliesAfterInstall(const std::string& output) {
  const size_t end = output.find("\n.\n.\n", GREETING.size());
  return end == std::string::npos ? output : output.substr(end + 5);
}

TEST(StepLimit, CodeThatNeverEndsFailsItsTransitionAndTheServerAnswers) {
  const std::string reached = "ok\nT\n-1 0 \n";
  const std::string notReached = "ok\nF\n-1 0 \n";
  struct Case {
    const char* name;
    std::string declarations;
    LocationSpec start;   // the initial location A, possibly with an invariant
    EdgeSpec edge;        // from A to B
    std::string replies;  // to E<> P.B, then to E<> P.A
  };
  const std::string forEver = "int n;\nvoid f() {\n  while (true) { n = n; }\n}";
  const std::string countToBillion =
      "int n;\nvoid f() {\n  for (i : int[0,1000000000]) { n = n; }\n}";
  const std::string neverTrue = "int n;\nbool g() {\n  while (n >= 0) { }\n  return true;\n}";
  const Case cases[] = {
      {"loop in an update", forEver, {"A"}, {"A", "B", "", "", "", "f()"}, notReached + reached},
      {"range of 10^9 values",
       countToBillion,
       {"A"},
       {"A", "B", "", "", "", "f()"},
       notReached + reached},
      {"loop in a guard", neverTrue, {"A"}, {"A", "B", "", "g()"}, notReached + reached},
      // The initial state itself fails its invariant, so nothing is reachable.
      {"loop in an invariant", neverTrue, {"A", "g()"}, {"A", "B"}, notReached + notReached},
      {"ends in time",
       "int n;\nvoid f() {\n  for (i : int[0,10]) { n = n; }\n}",
       {"A"},
       {"A", "B", "", "", "", "f()"},
       reached + reached},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string model =
        document(xmlEscaped(c.declarations), templateWith("P", "", {c.start, {"B"}}, {c.edge}), "",
                 "system P;");
    const SessionResult result = runSession("newXMLSystem2\n" + model + "\n.\n" +
                                                "modelCheck\nE<> P.B\n.\nmodelCheck\nE<> P.A\n.\n",
                                            {"--step-limit", "1000"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(repliesAfterInstall(result.output), c.replies);
  }
}

// An initial value that cannot be computed is a model error; the model installed before stays.
TEST(StepLimit, InitialValueThatNeverEndsIsAModelError) {
  const std::string good = document("int n;", templateWith("P", "", {{"A"}}, {}), "", "system P;");
  const std::string looping =
      document("int f() {\n  while (true) { }\n  return 1;\n}\nint n = f();",
               templateWith("P", "", {{"A"}}, {}), "", "system P;");
  const SessionResult result = runSession("newXMLSystem2\n" + good + "\n.\nnewXMLSystem2\n" +
                                              looping + "\n.\nmodelCheck\nE<> P.A\n.\n",
                                          {"--step-limit", "1000"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(repliesAfterInstall(result.output),
            "ok\nerror\n.\n-1 -1 -1 -1\n"
            "Evaluation did not terminate within 1000 steps at line 2.\n.\n0\n"
            "ok\nT\n-1 0 \n");
}

TEST(StepLimit, BadLimitIsRefusedAtStartUp) {
  for (const char* steps : {"0", "-5", "many"}) {
    SCOPED_TRACE(steps);
    const SessionResult result = runSession("version\n", {"--step-limit", steps});
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errorOutput.find("--step-limit"), std::string::npos) << result.errorOutput;
  }
}

}  // namespace
