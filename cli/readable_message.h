// The verifier's own words for the engine's messages. The engine's texts are also the server's
// wire texts and stay as they are; here they are rewritten for a person at the command line:
// tokens as they are written rather than by their grammar names, the name of the element or
// reference at fault, and no advice that only a programmer of the engine could follow. Texts
// that need no rewriting come back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace Quill {
class XMLReaderError;
}

namespace cli {

// A parser message ("syntax error, unexpected T_TYPENAME, expecting ';' or ','") with the
// tokens as a user writes them ("syntax error: unexpected type name, expecting ';' or ','").
std::string readableParserMessage(const std::string& message);

// A document the model reader could not read, said with the element, tag or reference at
// fault. `document` is the whole model text, to tell a file cut short from one with extra
// content at its end.
std::string readableXMLError(const Quill::XMLReaderError& error, std::string_view document);

// A checker's refusal of the options (its InvalidOptionsException text), in terms of the
// command line's flags.
std::string readableOptionsError(const std::string& message);

}  // namespace cli
