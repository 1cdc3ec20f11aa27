#pragma once
// The parts of the model commands' replies that describe a parsed model: the errors and
// warnings found in it, and its processes with their templates and arguments. Shared by
// the commands that receive a model, which write them in this order after "ok".

#include "server/channel.h"

namespace Quill {
class ErrorHandler;
class TimedAutomataSystem;
}  // namespace Quill

namespace server {

// Reads the model document that follows a model command and parses it into `system`
// (fresh), collecting problems in `handler`. Throws ProtocolError "Protocol violation when
// receiving system" when the input ends first, and InputError with the reader's message
// when the document cannot be read as a model at all.
void receiveModel(Channel& channel, Quill::TimedAutomataSystem& system,
                  Quill::ErrorHandler& handler);

// Every error, then every warning: the word, the element path as a block, the four
// position numbers, the message as a block. Then the "." line.
void writeMessages(Channel& channel, const Quill::ErrorHandler& handler);

// For each process of the system line: its name, its template's name, each parameter's
// name followed by the argument as a block, and a "." line; then a final "." line.
void writeProcesses(Channel& channel, Quill::TimedAutomataSystem& system);

}  // namespace server
