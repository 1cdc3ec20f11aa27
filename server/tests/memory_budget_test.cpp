// The memory budget through the real executable: a search that outgrows --memory-limit is
// answered with the out-of-memory reply, and the model and the options stay installed, so the
// commands after it are served. A limit that is not a size is refused at start-up.

#include <gtest/gtest.h>

#include <string>

#include "server/tests/model_documents.h"
#include "server/tests/server_session.h"

namespace {

using namespace server::test;

const std::string OUT_OF_MEMORY = "error\nOut of memory. See \n"
                                  "the Troubleshooting section of README.md\n"
                                  "for more information.\n.\n";

// Three counters that each edge may raise: 10^9 states, far more than any budget holds; d
// never changes. With `timeBounded`, time may not pass beyond 1 between two edges, so every
// run goes on until all counters reach 999.
std::string countersModel(bool timeBounded = false) {
  const std::string reset = timeBounded ? ", x = 0" : "";
  return document(std::string("int[0,999] a, b, c; int d;") + (timeBounded ? " clock x;" : ""),
                  templateWith("P", "", {{"L", timeBounded ? "x <= 1" : ""}},
                               {{"L", "L", "", "a < 999", "", "a++" + reset},
                                {"L", "L", "", "b < 999", "", "b++" + reset},
                                {"L", "L", "", "c < 999", "", "c++" + reset}}),
                  "", "system P;");
}

std::string session(const std::string& commands, bool timeBounded = false) {
  return "newXMLSystem2\n" + countersModel(timeBounded) + "\n.\n" + commands;
}

// Everything written after the reply to newXMLSystem2.
std::string repliesAfterInstall(const std::string& output) {
  const size_t end = output.find("\n.\n.\n", GREETING.size());  // the process list ends it
  return end == std::string::npos ? output : output.substr(end + 5);
}

TEST(MemoryLimit, SearchPastTheLimitIsRefusedAndTheServerGoesOn) {
  // The first property needs the whole state space. The second is found after a few steps,
  // so it shows that the model is still installed and the budget free again; its trace shows
  // that the options set before are still in force: depth first runs the last counter up to
  // 999 and then the next before the first, a trace of 2000 steps (breadth first: 2).
  const SessionResult result = runSession(session("setOptions\ntrace 1\norder 1\n.\n"
                                                  "modelCheck\nE<> d == 1\n.\n"
                                                  "modelCheck\nE<> a == 2\n.\n"),
                                          {"--memory-limit", "8M"});
  EXPECT_EQ(result.exitStatus, 0);
  const std::string expected = "ok\n.\n" + OUT_OF_MEMORY + "ok\nT\n2000 0\n";
  EXPECT_EQ(repliesAfterInstall(result.output).substr(0, expected.size()), expected);
}

// The liveness searches give up in the same way: no run keeps a below 999 forever, and the
// search has to see every state with a < 999 to know it.
TEST(MemoryLimit, LivenessSearchPastTheLimitIsRefused) {
  const SessionResult result = runSession(
      session("modelCheck\nE[] a < 999\n.\nmodelCheck\nE<> a == 2\n.\n", /*timeBounded=*/true),
      {"--memory-limit", "8M"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(repliesAfterInstall(result.output), OUT_OF_MEMORY + "ok\nT\n-1 0 \n");
}

// Shared among workers, a search stops at the one budget, and one that finds its target stops
// every worker; the server serves the commands after each. Breadth first by levels, the trace
// to a == 2 takes the two steps of the shortest one.
TEST(MemoryLimit, SeveralWorkersStopAtTheLimitAndAtATarget) {
  const SessionResult result = runSession(session("setOptions\ntrace 1\n.\n"
                                                  "modelCheck\nE<> d == 1\n.\n"
                                                  "modelCheck\nE<> a == 2\n.\n"
                                                  "modelCheck\nE<> d == 1\n.\n"),
                                          {"--memory-limit", "8M", "--workers", "3"});
  EXPECT_EQ(result.exitStatus, 0);
  const std::string replies = repliesAfterInstall(result.output);
  const std::string expected = "ok\n.\n" + OUT_OF_MEMORY + "ok\nT\n2 0\n";
  EXPECT_EQ(replies.substr(0, expected.size()), expected);
  EXPECT_EQ(replies.substr(replies.size() - OUT_OF_MEMORY.size()), OUT_OF_MEMORY);
}

TEST(MemoryLimit, GenerousLimitChangesNothing) {
  const SessionResult result =
      runSession(session("modelCheck\nE<> a == 3 and b == 2\n.\n"), {"--memory-limit=4G"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(repliesAfterInstall(result.output), "ok\nT\n-1 0 \n");
}

TEST(MemoryLimit, BadSizeIsRefusedAtStartUp) {
  for (const char* size : {"lots", "0", "12Q", "-5M"}) {
    SCOPED_TRACE(size);
    const SessionResult result = runSession("version\n", {"--memory-limit", size});
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_EQ(result.output, "");  // no greeting: the client sees the server fail to start
    EXPECT_NE(result.errorOutput.find("--memory-limit"), std::string::npos) << result.errorOutput;
  }
}

}  // namespace
