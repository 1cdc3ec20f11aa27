#pragma once
// The protocol server: greets the client, then reads one command line at a time, runs its
// handler from a fixed table and flushes the reply. Client mistakes become error replies and
// the server goes on with its state intact; internal faults end the process.

#include <memory>
#include <string>

#include "base/object.h"

#include "checker/session.h"
#include "server/channel.h"
#include "server/options.h"

namespace model {
class GlobalState;
}

namespace server {

class Job;

class Server {
public:
  // `stepLimit` bounds every run of model code of the models it installs (0: the default);
  // `workers` threads share each reachability search.
  explicit Server(Channel& channel, uint64_t stepLimit = 0, uint32_t workers = 1);
  ~Server();

  // Serves commands until `quit` or the end of the input (result 0) or until an internal fault
  // (result 1, after the "CAUGHT EXCEPTION: " reply). Writes the greeting first.
  int run();

  // Forgets the prepared checker and the simulator state built from it. Called whenever
  // something the checker was built from changes.
  void dropChecker();

  const OptionSettings& getOptions() const { return options; }

  // Builds the checker from the installed model and the options when none is prepared, and
  // makes its initial state the simulator's current state. Throws ProtocolError "No system
  // received" without an installed model, and ProtocolError with the first problem when the
  // model cannot be compiled with these options.
  void ensureChecker();

private:
  struct Command {
    const char* name;
    void (Server::*handler)();  // null for quit
  };
  static const Command COMMANDS[];
  static constexpr size_t COMMAND_LINE_LIMIT = 18;
  static constexpr size_t OPTION_LINE_LIMIT = 98;

  // Reads and runs one command; false when the loop must end (quit, end of input).
  bool serveOne();
  const Command* lookUp(const std::string& line) const;

  void version();
  void setOptions();
  void getOptionsInfo();
  void syntaxCheck();
  void newXMLSystem2();
  void getInitialState();
  void startState();
  void getTransitions();
  void modelCheck();
  // The trace section of a modelCheck reply for the job's traces, replayed from currentState.
  // Throws ProtocolError when the trace cannot be replayed from there.
  std::string traceText(const Job& job);

  // Whether states are written with the minimal constraint set (zone format 1) or with every
  // finite bound (zone format 0); Bug "Invalid zone format" for any other format.
  bool minimalZones() const;
  verifier::ModelChecker& checker() { return session.getChecker(); }
  // Writes a state as the zone format option asks.
  void printState(const model::GlobalState& state);
  // The registered variables (visible metas last) and clocks (without the hidden one).
  void writeVariablesAndClocks();

  Channel& channel;
  OptionSettings options;
  verifier::Session session;                   // the installed model and the prepared checker
  model::GlobalState* currentState = nullptr;  // of the prepared checker's system
};

}  // namespace server
