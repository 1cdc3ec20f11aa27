#include "server/server.h"

#include <cstring>
#include <new>

#include "base/errors.h"
#include "base/version.h"
#include "checker/checker_errors.h"
#include "checker/model_checker.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "server/model_transfer.h"
#include "server/state_reader.h"
#include "server/transition_printer.h"
#include "state/model_context.h"
#include "state/runtime_error.h"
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

Server::Server(Channel& channel, uint64_t stepLimit) : channel(channel) {
  options.checker.stepLimit = stepLimit;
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
  if (!currentChecker) return;
  if (currentState != nullptr) currentChecker->releaseState(currentState);
  currentState = nullptr;
  currentChecker = nullptr;
}

void Server::ensureChecker() {
  if (currentChecker) return;
  if (!currentSystem) throw base::ProtocolError("No system received");
  try {
    currentChecker = new verifier::ModelChecker(*currentSystem, options.checker);
  } catch (const verifier::ModelCompilationError& e) {
    throw base::ProtocolError("%s", e.what());
  } catch (const model::CannotEvaluateExpression& e) {
    throw base::ProtocolError("%s", e.what());
  } catch (const verifier::InvalidOptionsException& e) {
    throw base::ProtocolError("%s", e.what());
  }
  if (options.seeded) currentChecker->setRandomSeed(static_cast<uint32_t>(options.seed));
  currentState = currentChecker->initialState();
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
  base::Ref<verifier::ModelChecker> checker;
  if (!handler.hasErrors()) {
    try {
      checker = new verifier::ModelChecker(*system, options.checker, &handler);
    } catch (const verifier::ModelCompilationError&) {
      // Already in the handler.
    } catch (const model::CannotEvaluateExpression& e) {
      handler.handleError("%s", e.what());
    }
  }
  channel.writeOk();
  writeMessages(channel, handler);
  if (handler.hasErrors()) {
    channel.write("0\n");
    return;
  }
  channel.write("1\n");
  currentSystem = std::move(system);
  currentChecker = checker;
  if (options.seeded) currentChecker->setRandomSeed(static_cast<uint32_t>(options.seed));
  currentState = currentChecker->initialState();
  writeVariablesAndClocks();
  writeProcesses(channel, *currentSystem);
}

void Server::writeVariablesAndClocks() {
  const model::ModelContext& context = currentChecker->getContext();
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
  model::GlobalState* state = currentChecker->initialState();
  model::System& system = *currentChecker->getSystem();
  if (verifier::mayDelay(*state)) state->delay();
  if (system.checkInvariants(*state)) {
    printState(*state);
  } else {
    channel.write(".\n");
  }
  currentChecker->releaseState(state);
}

// Installs a state sent by the client as the start of later traces. The checker is rebuilt
// first; when the state is refused, the current state is that checker's initial state.
void Server::startState() {
  dropChecker();
  ensureChecker();
  const int32_t traceId = currentState->traceId;
  model::GlobalState* state = parseState(channel, *currentChecker->getSystem());
  state->traceId = traceId;
  currentChecker->releaseState(currentState);
  currentState = state;
  channel.write("ok\n.\n");
}

// Every enabled transition of a state sent by the client, then its deadlocked zones. The state
// is not installed.
void Server::getTransitions() {
  ensureChecker();
  const bool minimal = minimalZones();
  model::System& system = *currentChecker->getSystem();
  model::GlobalState* state = parseState(channel, system);
  channel.writeOk();
  writeTransitions(channel, system, state, minimal);
  channel.write(".\n");
}

}  // namespace server
