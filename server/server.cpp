#include "server/server.h"

#include <cstring>
#include <new>

#include "base/errors.h"
#include "base/version.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "server/model_transfer.h"

namespace server {

const Server::Command Server::COMMANDS[] = {
    {"quit", nullptr},
    {"version", &Server::version},
    {"setOptions", &Server::setOptions},
    {"getOptionsInfo", &Server::getOptionsInfo},
    {"syntaxCheck", &Server::syntaxCheck},
};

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
  // Nothing is prepared yet: the checker and the simulator state join the server state with
  // the model commands.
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

}  // namespace server
