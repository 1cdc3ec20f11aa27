#pragma once
// The protocol server: greets the client, then reads one command line at a time, runs its
// handler from a fixed table and flushes the reply. Client mistakes become error replies and
// the server goes on with its state intact; internal faults end the process.

#include <string>

#include "server/channel.h"
#include "server/options.h"

namespace server {

class Server {
public:
  explicit Server(Channel& channel) : channel(channel) {}

  // Serves commands until `quit` or the end of the input (result 0) or until an internal fault
  // (result 1, after the "CAUGHT EXCEPTION: " reply). Writes the greeting first.
  int run();

  // Forgets the prepared checker and the simulator state built from it. Called whenever
  // something the checker was built from changes.
  void dropChecker();

  const OptionSettings& getOptions() const { return options; }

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

  Channel& channel;
  OptionSettings options;
};

}  // namespace server
