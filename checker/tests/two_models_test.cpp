// Two different models checked side by side in one process, each by its own checker on its own
// thread, give exactly what each gives alone: the same verdicts, state counts and traces.
// Nothing a search writes may be shared with the other search; run under ThreadSanitizer, this
// test also shows that nothing they read is written behind their backs.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "checker/model_checker.h"
#include "checker/tests/test_job.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "trace/trace.h"

namespace verifier {
namespace {

// Fischer's protocol for four processes: clocks, a shared integer, process parameters.
const char* const FISCHER =
    "const int N = 4; int id;\n"
    "process P(const int pid) { clock x; state A, req { x <= 2 }, wait, cs; init A;\n"
    "  trans A -> req { guard id == 0; assign x = 0; },\n"
    "        req -> wait { guard x <= 2; assign x = 0, id = pid; },\n"
    "        wait -> req { guard id == 0; assign x = 0; },\n"
    "        wait -> cs { guard x > 2 && id == pid; },\n"
    "        cs -> A { assign id = 0; }; }\n"
    "P1 = P(1); P2 = P(2); P3 = P(3); P4 = P(4);\nsystem P1, P2, P3, P4;";

// Producers and a consumer on a bounded buffer: channels, an urgent channel and a function
// with local variables and a loop, whose frames each search must keep to itself.
const char* const BUFFER =
    "const int K = 3; int[0,K] buf; int total; chan put; urgent chan go;\n"
    "int sum(int n) { int s = 0; int i; for (i = 0; i < n; i++) { s = s + i; } return s; }\n"
    "process Prod(const int d) { clock y; state idle { y <= d }, ready; init idle;\n"
    "  trans idle -> ready { guard y >= 1; assign y = 0; },\n"
    "        ready -> idle { guard buf < K; sync put!; assign buf = buf + 1; }; }\n"
    "process Cons() { clock z; state w, eat { z <= 2 }, done; init w;\n"
    "  trans w -> eat { sync put?; assign z = 0, total = (total + sum(4)) % 50; },\n"
    "        eat -> w { guard z >= 1 && buf > 0; assign buf = buf - 1; },\n"
    "        w -> done { guard total == 12; sync go!; }; }\n"
    "process Ack() { state s; init s; trans s -> s { sync go?; }; }\n"
    "Prod1 = Prod(2); Prod2 = Prod(3); C = Cons(); A = Ack();\nsystem Prod1, Prod2, C, A;";

const std::vector<const char*> FISCHER_PROPERTIES = {
    "E<> P1.cs and P2.wait", "A[] not (P1.cs and P2.cs)", "P1.req --> P1.wait", "A[] not deadlock",
    "E<> P1.cs and P2.cs"};
const std::vector<const char*> BUFFER_PROPERTIES = {"E<> C.done", "A[] buf <= 3",
                                                    "E<> C.eat and buf == 3",
                                                    "Prod1.ready --> Prod1.idle", "E<> total == 7"};

struct Parsed {
  explicit Parsed(const char* text) {
    EXPECT_TRUE(Quill::parseXTABuffer(text, &handler, &system, true));
    EXPECT_FALSE(handler.hasErrors());
  }
  Quill::TimedAutomataSystem system;
  Quill::ErrorHandler handler;
};

// What one property gave: status, counts and the trace's transitions, one line.
std::string outcome(const test::TestJob& job, const ModelChecker& checker) {
  const SearchCounts& counts = checker.getLastSearchCounts();
  std::string text = std::to_string(job.status) + " explored " + std::to_string(counts.explored) +
                     " stored " + std::to_string(counts.stored) + " trace";
  if (job.trace) {
    for (job.trace->reset(); !job.trace->atEnd(); job.trace->advance()) {
      text += " [" + job.trace->current().describe() + "]";
    }
  }
  return text;
}

// A checker with traces for the model, and a job for each property. The jobs are read here, on
// the calling thread: the parser is not shared between threads.
struct Session {
  Session(Parsed& model, const std::vector<const char*>& properties) {
    CheckerOptions options;
    options.trace = TraceKind::SOME;
    checker = new ModelChecker(model.system, options);
    for (const char* p : properties) jobs.push_back(new test::TestJob(model.system, p));
  }
  // Checks every property in turn.
  void run() {
    for (const base::Ref<test::TestJob>& job : jobs) {
      checker->check(*job);
      outcomes.push_back(outcome(*job, *checker));
    }
  }

  base::Ref<ModelChecker> checker;
  std::vector<base::Ref<test::TestJob>> jobs;
  std::vector<std::string> outcomes;
};

TEST(TwoModels, CheckedOnTwoThreadsGiveWhatEachGivesAlone) {
  Parsed fischer(FISCHER);
  Parsed buffer(BUFFER);
  std::vector<std::string> fischerAlone;
  std::vector<std::string> bufferAlone;
  {
    Session a(fischer, FISCHER_PROPERTIES);
    a.run();
    fischerAlone = a.outcomes;
  }
  {
    Session b(buffer, BUFFER_PROPERTIES);
    b.run();
    bufferAlone = b.outcomes;
  }
  // Not a vacuous comparison: both models have traces, and both kinds of verdict.
  EXPECT_NE(fischerAlone[0].find("->"), std::string::npos) << fischerAlone[0];
  EXPECT_NE(bufferAlone[0].find("->"), std::string::npos) << bufferAlone[0];

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Session a(fischer, FISCHER_PROPERTIES);
    Session b(buffer, BUFFER_PROPERTIES);
    std::thread first([&a] { a.run(); });
    std::thread second([&b] { b.run(); });
    first.join();
    second.join();
    EXPECT_EQ(a.outcomes, fischerAlone);
    EXPECT_EQ(b.outcomes, bufferAlone);
  }
}

}  // namespace
}  // namespace verifier
