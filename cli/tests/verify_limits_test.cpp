// zelkova-verify on models whose code never ends or that are too large: --step-limit turns such
// an evaluation into an evaluation error of its transition or initial value, Ctrl-C stops it at
// once, a model beyond the size limits is a model error at its declaration, and one beyond
// --memory-limit is refused within the limit.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/tests/run_verifier.h"

namespace cli::test {
namespace {

// f never returns; the edge back from B has an update without effect, which the checker warns
// about as soon as the model is read.
const char* const FOR_EVER = R"(<nta><declaration>int n;
void f() {
  while (true) { n = n; }
}
int g() {
  for (i : int[0,1000000000]) { n = n; }
  return 1;
}</declaration>
<template><name>P</name><location id="a"><name>A</name></location>
  <location id="b"><name>B</name></location><init ref="a"/>
  <transition><source ref="a"/><target ref="b"/><label kind="assignment">f()</label></transition>
  <transition><source ref="b"/><target ref="a"/><label kind="assignment">n == 0</label></transition>
</template><system>system P;</system></nta>
)";

// The user and system time a running process has taken, in clock ticks; -1 once it has ended.
long processorTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long user = 0, system = 0;
  for (int k = 3; k <= 15 && fields >> field; ++k) {
    if (k == 3 && field == "Z") return -1;
    if (k == 14) user = std::stol(field);
    if (k == 15) system = std::stol(field);
  }
  return user + system;
}

TEST(VerifyLimits, CodeThatNeverEndsDiscardsItsTransition) {
  const std::string model = writeTempFile("for-ever.xml", FOR_EVER);
  std::string withInitial = FOR_EVER;
  withInitial.insert(withInitial.find("</declaration>"), "\nint m = g();");
  const std::string initial = writeTempFile("initial-for-ever.xml", withInitial);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* output;
    const char* error;  // a line of the standard error
  };
  const Case cases[] = {
      {"update",
       {model, "-q", "E<> P.B", "-q", "E<> P.A", "--step-limit", "1000", "--diagnostics"},
       1,
       "--query 1:1: E<> P.B: does not hold (",
       "State discarded: Evaluation did not terminate within 1000 steps at line 3\n"},
      {"initial value",
       {initial, "-q", "E<> P.A", "--step-limit", "1000"},
       3,
       "",
       ": error: Evaluation did not terminate within 1000 steps at line 6\n"},
      {"not a limit", {model, "-q", "E<> P.A", "--step-limit", "0"}, 3, "", "--step-limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VerifierResult r = runVerifier(c.arguments);
    EXPECT_EQ(r.exitStatus, c.status) << r.errorOutput;
    EXPECT_EQ(r.output.rfind(c.output, 0), 0u) << r.output;
    EXPECT_NE(r.errorOutput.find(c.error), std::string::npos) << r.errorOutput;
  }
}

// The interpreter polls the interrupt flag: the first Ctrl-C ends a loop that would run for
// ages, and the run reports the property as interrupted.
TEST(VerifyLimits, InterruptStopsCodeThatNeverEnds) {
  const std::string model = writeTempFile("interrupt-for-ever.xml", FOR_EVER);
  int errPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  const std::string outPath = writeTempFile("interrupt-for-ever.out", "");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(errPipe[1], STDERR_FILENO);
    close(errPipe[0]);
    if (!freopen(outPath.c_str(), "w", stdout)) _exit(127);
    execl(ZK_VERIFIER_PATH, ZK_VERIFIER_PATH, model.c_str(), "-q", "E<> P.B", "--step-limit",
          "1000000000000000000", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errPipe[1]);
  // The warning shows that the model is read and the handler installed. Reading the model
  // takes milliseconds, so once the process has run for a third of a second of processor time
  // it is in the loop; then interrupt.
  FILE* err = fdopen(errPipe[0], "r");
  char line[512];
  const bool loaded = std::fgets(line, sizeof(line), err) != nullptr;
  for (long ticks = 0; loaded && ticks >= 0 && ticks < sysconf(_SC_CLK_TCK) / 3;) {
    usleep(10000);
    ticks = processorTicks(pid);
  }
  kill(pid, SIGINT);
  std::string rest;
  while (std::fgets(line, sizeof(line), err) != nullptr) rest += line;
  std::fclose(err);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  std::ifstream out(outPath);
  std::stringstream output;
  output << out.rdbuf();
  // The line has the time and memory of the interrupted search, but no counts: they were lost
  // with the function that was running.
  EXPECT_EQ(output.str().rfind("--query 1:1: E<> P.B: interrupted (", 0), 0u) << output.str();
  EXPECT_NE(rest.find("interrupted; the remaining properties are undecided"), std::string::npos);
}

TEST(VerifyLimits, ModelsBeyondTheLimitsAreRefused) {
  const auto model = [](const std::string& name, const std::string& declarations,
                        const std::string& select) {
    return writeTempFile(
        name, "<nta><declaration>" + declarations +
                  "</declaration><template><name>P</name><location id=\"a\"><name>A</name>"
                  "</location><init ref=\"a\"/><transition><source ref=\"a\"/><target "
                  "ref=\"a\"/><label kind=\"select\">" +
                  select + "</label></transition></template><system>system P;</system></nta>");
  };
  struct Case {
    std::string path;
    const char* error;  // after the file name
  };
  const Case cases[] = {
      {model("product.xml", "int a[4000][4000];", ""),
       ":1:25: error: a has too many elements: 16000000 (the limit is 1048576)"},
      {model("clocks.xml", "\nclock c[100000];", ""),
       ":2:9: error: Too many clocks: with c there are 100000 (the limit is 253)"},
      {model("large.xml", "bool a[1000000];", ""),
       ": error: the model needs more memory than the limit of 64.0 MiB (--memory-limit)"},
      {model("select.xml", "", "i : int[0,999999]"),
       ": error: the model needs more memory than the limit of 64.0 MiB (--memory-limit)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const VerifierResult r = runVerifier({c.path, "-q", "E<> P.A", "--memory-limit", "64M"});
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errorOutput.rfind(c.path + c.error, 0), 0u) << r.errorOutput;
  }
}

}  // namespace
}  // namespace cli::test
