// The entry points that turn a model document into a checked TimedAutomataSystem: read
// the XML document, build the model, and type check it when reading found no error.
#pragma once

#include <cstdint>

namespace Quill {

class ErrorHandler;
class TimedAutomataSystem;

// Parses the XML document in `buffer` (a NUL-terminated text) into `system`, which should
// be freshly constructed, reporting every problem to `handler`. Returns true when the
// handler holds no errors afterwards. Throws XMLReaderError when the document cannot be
// read as a model; the errors collected until then stay in the handler.
bool parseXMLBuffer(const char* buffer, ErrorHandler* handler, TimedAutomataSystem* system,
                    bool newSyntax);

// The same for a document in a file; a file that cannot be read raises XMLReaderError.
bool parseXMLFile(const char* path, ErrorHandler* handler, TimedAutomataSystem* system,
                  bool newSyntax);

// The same for a whole model written in the declaration language (declarations with
// process definitions, instantiations and the system line). Problems carry no element path
// from reading, only from type checking.
bool parseXTABuffer(const char* text, ErrorHandler* handler, TimedAutomataSystem* system,
                    bool newSyntax);

}  // namespace Quill
