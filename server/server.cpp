#include "server/server.h"

#include <cstring>
#include <new>

#include "base/errors.h"
#include "base/version.h"
#include "checker/model_checker.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "server/model_transfer.h"
#include "server/state_reader.h"
#include "server/transition_printer.h"
#include "state/model_context.h"
#include "successor/delay_filter.h"

namespace server {

const Server::Command Server::COMMANDS[] = {
    {"quit", nullptr},
    {"version", &Server::version},
    {"setOptions", &Server::setOptions},
    {"getOptionsInfo", &Server::getOptionsInfo},
    {"syntaxCheck", &Server::syntaxCheck},
    {"newXMLSystem2", &Server::newXMLSystem2},
    {"getInitialState", &Server::getInitialState},
    {"startState", &Server::startState},
    {"getTransitions", &Server::getTransitions},
    {"modelCheck", &Server::modelCheck},
};

Server::Server(Channel& channel, uint64_t stepLimit, uint32_t workers) : channel(channel) {
  options.checker.stepLimit = stepLimit;
  options.checker.workers = workers;
}

Server::~Server() { dropChecker(); }

int Server::run() {
  channel.write("ok\n.\n");
  channel.flush();
  for (;;) {
    try {
      if (!serveOne()) return 0;
    } catch (const base::ProtocolError& e) {
      channel.writeError(e.what());
    } catch (const base::InputError& e) {
      channel.writeError(e.what());
    } catch (const std::bad_alloc&) {
      channel.write("error\nOut of memory. See \n"
                    "the Troubleshooting section of README.md\n"
                    "for more information.\n.\n");
    } catch (const std::exception& e) {
      channel.write("error\nCAUGHT EXCEPTION: ");
      channel.write(e.what());
      channel.write("\n.\n");
      channel.flush();
      return 1;
    } catch (...) {
      channel.write("error\nCAUGHT EXCEPTION: unknown exception\n.\n");
      channel.flush();
      return 1;
    }
    channel.flush();
  }
}

bool Server::serveOne() {
  std::string line;
  bool overlong = false;
  if (!channel.readLine(line, COMMAND_LINE_LIMIT, overlong)) return false;
  if (line.empty()) return true;
  const Command* command = lookUp(line);
  if (command == nullptr || overlong) {
    throw base::ProtocolError("%s: Unknown command", line.c_str());
  }
  if (command->handler == nullptr) return false;
  (this->*command->handler)();
  return true;
}

const Server::Command* Server::lookUp(const std::string& line) const {
  for (const Command& command : COMMANDS) {
    if (line == command.name) return &command;
  }
  return nullptr;
}

void Server::dropChecker() {
  if (!session.hasChecker()) return;
  if (currentState != nullptr) checker().releaseState(currentState);
  currentState = nullptr;
  session.dropChecker();
}

void Server::ensureChecker() {
  if (session.hasChecker()) return;
  if (!session.hasModel()) throw base::ProtocolError("No system received");
  const verifier::BuildOutcome outcome = session.build(options.checker);
  switch (outcome.failure) {
  case verifier::BuildFailure::NONE: break;
  case verifier::BuildFailure::MODEL_ERRORS:
  case verifier::BuildFailure::CANNOT_EVALUATE:
  case verifier::BuildFailure::INVALID_OPTIONS:
    throw base::ProtocolError("%s", outcome.message.c_str());
  default: std::rethrow_exception(outcome.cause);  // the loop's own reply, or the end
  }
  currentState = checker().initialState();
}

void Server::version() {
  channel.writeOk();
  channel.writeBlock(std::string("Zelkova version ") + ZK_VERSION + ", " + ZK_RELEASE_MONTH + " " +
                     ZK_RELEASE_YEAR + " -- server.");
}

void Server::setOptions() {
  std::string line;
  bool overlong = false;
  for (;;) {
    if (!channel.readLine(line, OPTION_LINE_LIMIT, overlong)) {
      throw base::ProtocolError("Syntax error");  // the list never ended
    }
    if (line == ".") break;
    const size_t blank = line.find(' ');
    const size_t valueStart =
        blank == std::string::npos ? blank : line.find_first_not_of(' ', blank);
    if (valueStart == std::string::npos) throw base::ProtocolError("Syntax error");
    if (options.setOption(line.substr(0, blank), line.substr(valueStart))) dropChecker();
  }
  channel.write("ok\n.\n");
}

void Server::getOptionsInfo() {
  channel.writeOk();
  channel.writeBlock(optionsInfoText());
}

// Parses and checks a model and reports on it; the installed model, the prepared checker and
// the options stay as they are.
void Server::syntaxCheck() {
  Quill::TimedAutomataSystem system;
  Quill::ErrorHandler handler;
  receiveModel(channel, system, handler);
  channel.writeOk();
  writeMessages(channel, handler);
  if (handler.hasErrors()) {
    channel.write("0\n");
    return;
  }
  // Without compiling the model there are no variables and no clocks to list.
  channel.write("1\n.\n.\n");
  writeProcesses(channel, system);
}

// Installs a model. Problems found while compiling it (limits of the runtime, clock bounds out
// of range, an initial state that cannot be computed) are reported like the parser's errors,
// so a model that cannot be compiled is never installed and the previous one stays.
void Server::newXMLSystem2() {
  dropChecker();
  auto system = std::make_unique<Quill::TimedAutomataSystem>();
  Quill::ErrorHandler handler;
  receiveModel(channel, *system, handler);
  if (!handler.hasErrors()) {
    const verifier::BuildOutcome outcome =
        session.install(std::move(system), options.checker, &handler);
    switch (outcome.failure) {
    case verifier::BuildFailure::NONE:
    case verifier::BuildFailure::MODEL_ERRORS: break;  // already in the handler
    case verifier::BuildFailure::CANNOT_EVALUATE:
      handler.handleError("%s", outcome.message.c_str());
      break;
    default: std::rethrow_exception(outcome.cause);  // the loop's own reply, or the end
    }
  }
  channel.writeOk();
  writeMessages(channel, handler);
  if (handler.hasErrors()) {
    channel.write("0\n");
    return;
  }
  channel.write("1\n");
  currentState = checker().initialState();
  writeVariablesAndClocks();
  writeProcesses(channel, session.getModel());
}

void Server::writeVariablesAndClocks() {
  const model::ModelContext& context = checker().getContext();
  std::string line;
  const model::VariableRegistry& integers = context.integers;
  for (uint32_t k = 0; k < integers.size(); ++k) line += integers.entry(k).name + " ";
  const model::VariableRegistry& metas = context.metas;
  for (uint32_t k = 0; k < metas.size(); ++k) {
    if (!model::isHiddenMetaName(metas.entry(k).name)) line += metas.entry(k).name + " ";
  }
  channel.write(line + ".\n");
  line.clear();
  const model::ClockRegistry& clocks = context.clocks;
  for (uint32_t k = 0; k < clocks.size(); ++k) {
    if (static_cast<int32_t>(k) != context.hiddenClock) line += clocks.entry(k).name + " ";
  }
  channel.write(line + ".\n");
}

bool Server::minimalZones() const {
  if (options.zoneFormat != 0 && options.zoneFormat != 1) throw base::Bug("Invalid zone format");
  return options.zoneFormat == 1;
}

void Server::printState(const model::GlobalState& state) {
  writeState(channel, state, minimalZones());
}

// The initial state, delayed unless time cannot pass in it, or "." alone when the invariants
// of the initial locations do not hold.
void Server::getInitialState() {
  ensureChecker();
  channel.writeOk();
  model::GlobalState* state = checker().initialState();
  model::System& system = *checker().getSystem();
  if (verifier::mayDelay(*state)) state->delay();
  if (system.checkInvariants(*state)) {
    printState(*state);
  } else {
    channel.write(".\n");
  }
  checker().releaseState(state);
}

// Installs a state sent by the client as the start of later traces. The checker is rebuilt
// first; when the state is refused, the current state is that checker's initial state.
void Server::startState() {
  dropChecker();
  ensureChecker();
  const int32_t traceId = currentState->traceId;
  model::GlobalState* state = parseState(channel, *checker().getSystem());
  state->traceId = traceId;
  checker().releaseState(currentState);
  currentState = state;
  channel.write("ok\n.\n");
}

// Every enabled transition of a state sent by the client, then its deadlocked zones. The state
// is not installed.
void Server::getTransitions() {
  ensureChecker();
  const bool minimal = minimalZones();
  model::System& system = *checker().getSystem();
  model::GlobalState* state = parseState(channel, system);
  channel.writeOk();
  writeTransitions(channel, system, state, minimal);
  channel.write(".\n");
}

}  // namespace server
