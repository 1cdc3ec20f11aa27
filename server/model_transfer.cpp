/*
 * Moves a model in from the client and its description back out, using the channel's text blocks.
 * A command first calls receiveModel, which fills the system and the handler, then writes its own
 * "ok" and passes those two to the writers. Nothing is written while receiving, so a failure there
 * can still become a plain error reply.
 */
#include "server/model_transfer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/model_reader.h"
#include "parser/xml_reader.h"

namespace server {

namespace {

void writeList(Channel& channel, const char* word, const std::vector<Quill::error_t>& list) {
  for (const Quill::error_t& e : list) {
    channel.write(word);
    channel.write("\n");
    channel.writeBlock(e.xpath);
    char numbers[64];
    // Four ints of at most 11 characters, three blanks, the newline and the terminator need 49
    // bytes, so 64 suffice.
    std::snprintf(numbers, sizeof(numbers), "%d %d %d %d\n", e.first_line, e.first_column,
                  e.last_line, e.last_column);
    channel.write(numbers);
    channel.writeBlock(e.msg);
  }
}

}  // namespace

void receiveModel(Channel& channel, Quill::TimedAutomataSystem& system,
                  Quill::ErrorHandler& handler) {
  std::string text;
  if (!channel.readBlock(text)) {
    throw base::ProtocolError("Protocol violation when receiving system");
  }
  try {
    Quill::parseXMLBuffer(text.c_str(), &handler, &system, true);
  } catch (const Quill::XMLReaderError& e) {
    throw base::InputError(e.what());
  }
}

void writeMessages(Channel& channel, const Quill::ErrorHandler& handler) {
  writeList(channel, "error", handler.getErrors());
  writeList(channel, "warning", handler.getWarnings());
  channel.write(".\n");
}

void writeProcesses(Channel& channel, Quill::TimedAutomataSystem& system) {
  for (const Quill::process_t& process : system.getProcesses()) {
    channel.write(process.uid.getName() + "\n");
    channel.write(process.templ->uid.getName() + "\n");
    for (const auto& [parameter, argument] : process.mapping) {
      channel.write(parameter.getName() + "\n");
      // Unlike the names, an argument goes out as a block: its full stops are doubled, so "1.5" is
      // sent as "1..5" and cannot be taken for the closing "." line.
      channel.writeBlock(argument.toString(false));
    }
    channel.write(".\n");
  }
  channel.write(".\n");
}

}  // namespace server
