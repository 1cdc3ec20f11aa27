// The verification command: reads one property, has the prepared checker decide it and writes
// the verdict with the diagnostic trace, replayed from the simulator's current state.

#include <optional>
#include <sstream>
#include <string>

#include "base/errors.h"
#include "checker/checker_errors.h"
#include "checker/job_trace.h"
#include "checker/model_checker.h"
#include "checker/property_builder.h"
#include "parser/ast/error_handler.h"
#include "server/job.h"
#include "server/server.h"

namespace server {

namespace {

// The verdict letter of a job status; null for a status no verdict has.
const char* verdictLetter(int32_t status) {
  const std::optional<verifier::Verdict> verdict = verifier::verdictOf(status);
  if (!verdict) return nullptr;
  switch (*verdict) {
  case verifier::Verdict::HOLDS: return "T";
  case verifier::Verdict::DOES_NOT_HOLD: return "F";
  case verifier::Verdict::MAY_HOLD: return "M";
  }
  return nullptr;
}

}  // namespace

void Server::modelCheck() {
  ensureChecker();
  std::string text;
  if (!channel.readBlock(text)) {
    throw base::ProtocolError("Protocol violation when receiving property");
  }
  base::Ref<verifier::PropertyBuilder> builder =
      new verifier::PropertyBuilder(session.getModel(), checker().getCompiler());
  builder->parse(text.c_str());
  if (builder->hasErrors()) {
    throw base::InputError(builder->errors().getErrors().front().msg.c_str());
  }
  if (builder->properties().size() != 1) {
    throw base::ProtocolError("Can only handle one property at a time");
  }
  const verifier::PropertyRecord& property = builder->properties().front();
  base::Ref<Job> job = new Job(checker().getSystem(), property);
  try {
    checker().check(*job);
  } catch (const verifier::SystemException& e) {
    throw base::ProtocolError("%s", e.what());
  }

  // The whole reply is composed first: a trace that cannot be shown is an error reply, and
  // nothing of the success reply may precede it.
  const char* letter = verdictLetter(job->getStatus());
  std::string reply;
  if (letter != nullptr && job->getFirstTrace()) reply = traceText(*job);
  channel.writeOk();
  if (letter == nullptr) throw base::Bug("Internal error");
  channel.write(letter);
  channel.write("\n");
  channel.write(reply.empty() ? std::string("-1 0 \n") : reply);
}

std::string Server::traceText(const Job& job) {
  const verifier::JobTrace trace = verifier::replayJobTrace(checker(), *currentState, job);
  if (trace.path.outcome != verifier::REPLAY_FOUND) {
    throw base::ProtocolError("%s", verifier::replayFailureMessage(trace.path.outcome));
  }
  std::ostringstream out;
  verifier::printWireTrace(out, trace);
  return out.str();
}

}  // namespace server
