// The verification command: reads one property, has the prepared checker decide it and writes
// the verdict with the diagnostic trace, replayed from the simulator's current state.

#include <sstream>
#include <string>

#include "base/errors.h"
#include "parser/ast/error_handler.h"
#include "server/job.h"
#include "server/server.h"
#include "verifier/checker_errors.h"
#include "verifier/concrete_path.h"
#include "verifier/model_checker.h"
#include "verifier/property_builder.h"

namespace server {

namespace {

// The verdict letter of a job status; null for a status no verdict has.
const char* verdictLetter(int32_t status) {
  switch (status) {
  case verifier::JOB_SATISFIED: return "T";
  case verifier::JOB_NOT_SATISFIED: return "F";
  case verifier::JOB_MAYBE_SATISFIED: return "M";
  default: return nullptr;
  }
}

}  // namespace

void Server::modelCheck() {
  ensureChecker();
  std::string text;
  if (!channel.readBlock(text)) {
    throw base::ProtocolError("Protocol violation when receiving property");
  }
  base::Ref<verifier::PropertyBuilder> builder =
      new verifier::PropertyBuilder(*currentSystem, currentChecker->getCompiler());
  builder->parse(text.c_str());
  if (builder->hasErrors()) {
    throw base::InputError(builder->errors().getErrors().front().msg.c_str());
  }
  if (builder->properties().size() != 1) {
    throw base::ProtocolError("Can only handle one property at a time");
  }
  const verifier::PropertyRecord& property = builder->properties().front();
  base::Ref<Job> job = new Job(currentChecker->getSystem(), property.line, property.index,
                               property.kind, property.formula, property.compiled);
  try {
    currentChecker->check(*job);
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
  const base::Ref<verifier::Trace>& second = job.getSecondTrace();
  base::Ref<verifier::Trace> joined =
      second ? verifier::joinTraces(job.getFirstTrace(), second) : job.getFirstTrace();

  // The replay must end in a state that decided the property: one that satisfies the searched
  // expression (the negation of an A[] or A<> property); a leads-to cycle has no such goal.
  verifier::TCTLExpressionRef goal;
  switch (job.getKind()) {
  case verifier::PROPERTY_POSSIBLY:
  case verifier::PROPERTY_POTENTIALLY_ALWAYS: goal = job.getCompiled(); break;
  case verifier::PROPERTY_INVARIANTLY:
  case verifier::PROPERTY_EVENTUALLY: goal = job.getCompiled()->negate(); break;
  default: break;
  }

  currentChecker->activate();
  const verifier::ConcretePath path = verifier::concretePath(currentChecker->getConfiguration(),
                                                             *currentState, *joined, goal.get());
  if (path.outcome != verifier::REPLAY_FOUND) {
    throw base::ProtocolError("%s", verifier::replayFailureMessage(path.outcome));
  }

  std::ostringstream out;
  out << joined->length() << ' ' << (second ? second->length() : 0) << '\n';
  for (const verifier::Path* node = verifier::linkForward(path.last.get());;) {
    node->state->print(out, /*minimal=*/true);
    node = node->next;
    if (node == nullptr) break;
    out << node->edges.edgeCount() << '\n';
    for (uint32_t k = 0; node->edges[k] != nullptr; ++k) node->edges[k]->printShort(out);
    out << ".\n";
  }
  out << ".\n";
  return out.str();
}

}  // namespace server
