// The session's checker builds: each way a build fails comes back as its kind with the
// exception's message, a failed install keeps the model installed before, and job statuses
// turn into verdicts.

#include "checker/session.h"

#include <gtest/gtest.h>

#include <memory>

#include "checker/checker_errors.h"
#include "checker/model_checker.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "property/abstract_job.h"
#include "state/model_context.h"

namespace verifier {
namespace {

const char* const GOOD = "int n; clock x;\n"
                         "process P() { state a; init a; }\nsystem P;";
// Two clocks are declared here, against one at most in the models that the failing cases install.
// The clock count of the context therefore tells whose checker is in the session.
const char* const OTHER = "int u, v; clock y, z;\n"
                          "process Q() { state b; init b; }\nsystem Q;";

// Expects the text to parse without errors, so a fault in a case's model must come to light in the
// install and not here. The handler dies on return; the caller gets sole ownership of the model
// and can move it straight into the session.
std::unique_ptr<Quill::TimedAutomataSystem> parse(const char* text) {
  auto model = std::make_unique<Quill::TimedAutomataSystem>();
  Quill::ErrorHandler handler;
  EXPECT_TRUE(Quill::parseXTABuffer(text, &handler, model.get(), true)) << text;
  EXPECT_FALSE(handler.hasErrors()) << text;
  return model;
}

// The pairing is what gets refused: FASTEST without LOCAL builds for the same model in the rebuild
// test below.
CheckerOptions fastestLocal() {
  CheckerOptions options;
  options.trace = TraceKind::FASTEST;
  options.extrapolation = Extrapolation::LOCAL;
  return options;
}

// The limit cuts off the `while (true)` initial value. The expected message quotes the number, so
// the two must change together.
CheckerOptions stepLimited() {
  CheckerOptions options;
  options.stepLimit = 1000;
  return options;
}

TEST(Session, InstallFailuresComeBackTypedAndKeepTheModelBefore) {
  struct Case {
    const char* name;
    const char* model;
    CheckerOptions options;
    BuildFailure failure;
    const char* message;
    bool inHandler;  // the message is the handler's first error, too
  };
  // The clock bound of 5000000 and the endless function both pass `parse`, so these cases reach
  // the build. The third case takes a sound model and fails through its options alone.
  const Case cases[] = {
      {"a clock bound out of range",
       "clock x;\nprocess P() { state a { x <= 5000000 }; init a; }\nsystem P;", CheckerOptions(),
       BuildFailure::MODEL_ERRORS, "Clock bound out of range: 5000000 (the limit is 1048575)",
       true},
      {"an initial value that never ends",
       "int f() {\n  while (true) { }\n  return 1;\n}\nint n = f();\n"
       "process P() { state a; init a; }\nsystem P;",
       stepLimited(), BuildFailure::CANNOT_EVALUATE,
       "Evaluation did not terminate within 1000 steps at line 2", false},
      {"a fastest trace with local extrapolation", GOOD, fastestLocal(),
       BuildFailure::INVALID_OPTIONS, "Must use LU normalisation for continous cost", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    ASSERT_TRUE(session.install(parse(OTHER), CheckerOptions()).ok());
    // The address serves as identity: comparing it after the failed install shows that the very
    // same object is installed, not an equal copy.
    Quill::TimedAutomataSystem* before = &session.getModel();

    Quill::ErrorHandler handler;
    const BuildOutcome outcome = session.install(parse(c.model), c.options, &handler);
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_TRUE(outcome.cause != nullptr);
    EXPECT_EQ(handler.hasErrors(), c.inHandler);
    if (c.inHandler) {
      EXPECT_EQ(handler.getErrors().front().msg, c.message);
    }

    // The model before and its checker are still there.
    ASSERT_TRUE(session.hasModel());
    ASSERT_TRUE(session.hasChecker());
    EXPECT_EQ(&session.getModel(), before);
    // The two clocks of OTHER give a context of 3. A checker left over from a failing case would
    // come from a model with one clock or none.
    EXPECT_EQ(session.getChecker().getContext().clocks.size(), 3u);
  }
}

TEST(Session, RebuildsForTheInstalledModelAndReportsRefusedOptions) {
  Session session;
  const BuildOutcome installed = session.install(parse(GOOD), CheckerOptions());
  ASSERT_TRUE(installed.ok());
  EXPECT_TRUE(installed.message.empty());
  EXPECT_TRUE(installed.cause == nullptr);

  // Unlike a failed install, which leaves the earlier model and checker in place, a refused build
  // costs the session its checker and keeps just the model.
  const BuildOutcome refused = session.build(fastestLocal());
  EXPECT_EQ(refused.failure, BuildFailure::INVALID_OPTIONS);
  EXPECT_EQ(refused.message, "Must use LU normalisation for continous cost");
  EXPECT_TRUE(session.hasModel());
  EXPECT_FALSE(session.hasChecker());

  CheckerOptions fastest;
  fastest.trace = TraceKind::FASTEST;
  // No new install is needed after the refusal, because the model stayed in the session.
  ASSERT_TRUE(session.build(fastest).ok());
  ASSERT_TRUE(session.hasChecker());
  EXPECT_EQ(session.getChecker().getContext().hiddenClock, 2);  // the options of this build
  session.dropChecker();
  EXPECT_FALSE(session.hasChecker());
  EXPECT_TRUE(session.hasModel());
}

TEST(Session, ACauseRethrowsAsItWasThrown) {
  Session session;
  const BuildOutcome outcome = session.install(parse(GOOD), fastestLocal());
  // This has to be an ASSERT: rethrowing a null exception_ptr is undefined, so the test must stop
  // here if the build succeeded.
  ASSERT_EQ(outcome.failure, BuildFailure::INVALID_OPTIONS);
  EXPECT_THROW(std::rethrow_exception(outcome.cause), InvalidOptionsException);
  // Nothing was installed before, so the failed install has no model to fall back on.
  EXPECT_FALSE(session.hasModel());
}

TEST(Session, VerdictsOfJobStatuses) {
  struct Case {
    int32_t status;
    std::optional<Verdict> verdict;
  };
  // A job that is still running and the status 0, which a test job starts with, have no verdict.
  // They must give an empty optional rather than one of the three outcomes.
  const Case cases[] = {
      {JOB_SATISFIED, Verdict::HOLDS},
      {JOB_NOT_SATISFIED, Verdict::DOES_NOT_HOLD},
      {JOB_MAYBE_SATISFIED, Verdict::MAY_HOLD},
      {JOB_RUNNING, std::nullopt},
      {0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(verdictOf(c.status), c.verdict);
  }
}

}  // namespace
}  // namespace verifier
