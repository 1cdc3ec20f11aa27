// Requests that would run for ever or take more memory than the server may use, through the
// real executable with a small --step-limit and a small --memory-limit. Model code that does
// not end within the step limit is an evaluation error of the transition, state or initial
// value it belongs to, like a division by zero. A model beyond the size limits is a model error
// at the declaration; one that would outgrow the memory limit while it is installed is answered
// with the out-of-memory reply. Either way the server answers every command and keeps the
// model installed before.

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

const std::string OUT_OF_MEMORY = "error\nOut of memory. See \n"
                                  "the Troubleshooting section of README.md\n"
                                  "for more information.\n.\n";

// The reply to newXMLSystem2 for one model error on line 1 of the global declarations.
std::string declarationError(const std::string& columns, const std::string& message) {
  return "ok\nerror\n/nta/declaration.\n1 " + columns + "\n" + message + ".\n.\n0\n";
}

TEST(ModelLimits, ModelsBeyondTheLimitsAreRefusedAndTheModelBeforeStays) {
  struct Case {
    const char* name;
    std::string declarations;
    std::string select;  // of the edge from A to B
    std::string reply;   // to the second newXMLSystem2
  };
  const Case cases[] = {
      {"product of the dimensions", "int a[4000][4000];", "",
       declarationError("7 1 11", "a has too many elements: 16000000 (the limit is 1048576)")},
      {"past counting", "int a[100000][100000][100000];", "",
       declarationError("7 1 13", "a has too many elements: more than 1099511627776 (the limit is "
                                  "1048576)")},
      {"channels", "chan ch[10000000];", "",
       declarationError("9 1 17", "ch has too many elements: 10000000 (the limit is 1048576)")},
      {"clocks in an array", "clock c[100000];", "",
       declarationError("9 1 15", "Too many clocks: with c there are 100000 (the limit is 253)")},
      {"clocks of several declarations", "clock x[200]; clock y[60];", "",
       declarationError("23 1 25", "Too many clocks: with y there are 260 (the limit is 253)")},
      {"select combinations", "", "i : int[0,1999999]",
       "ok\nerror\n/nta/template[1]/transition[1]/label[@kind=\"select\"].\n1 11 1 18\n"
       "Too many combinations of select values (more than 1048576).\n.\n0\n"},
      // Within the size limits, but not within 64 MiB.
      {"large array", "bool a[1000000];", "", OUT_OF_MEMORY},
      {"select expansion", "int n;", "i : int[0,999999]", OUT_OF_MEMORY},
  };
  const std::string good =
      document("", templateWith("P", "", {{"A"}, {"B"}}, {{"A", "B"}}), "", "system P;");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string model =
        document(c.declarations, templateWith("P", "", {{"A"}, {"B"}}, {{"A", "B", c.select}}), "",
                 "system P;");
    const SessionResult result = runSession("newXMLSystem2\n" + good + "\n.\nnewXMLSystem2\n" +
                                                model + "\n.\nmodelCheck\nE<> P.B\n.\n",
                                            {"--memory-limit", "64M"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(repliesAfterInstall(result.output), c.reply + "ok\nT\n-1 0 \n");
  }
}

}  // namespace
