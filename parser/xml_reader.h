// Reading a model document: the XML reader walks the elements of the document in their
// fixed order, hands every textual part (declarations, parameters, labels, instantiations,
// the system line) to the declaration-language parser with the part selector that fits it,
// and calls the builder for the structural elements (templates, locations, edges). Every
// problem it finds or the parser reports carries the path of the element being read.
//
// Entities declared in the document's own DTD are expanded where they are referenced, within
// the XML library's limits on expansion (a document whose entities grow beyond them is not
// well-formed). Nothing outside the document is ever read: an external DTD is ignored, and a
// document that refers to an external entity is refused rather than read without its text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace Quill {

class ErrorHandler;
class ParserBuilder;

// A document that cannot be read as a model: not well-formed XML, an element the format
// does not know, a missing edge end or location reference, a reference to an external entity.
// Reading stops at once; what was collected in the error handler so far stays there. The
// message is the text the server shows; the fields say where and what, for a front end that
// explains it in its own words.
class XMLReaderError : public std::runtime_error {
public:
  explicit XMLReaderError(const std::string& message, std::string path = "",
                          std::string subject = "", int32_t line = -1, int32_t column = -1)
      : std::runtime_error(message), path(std::move(path)), subject(std::move(subject)), line(line),
        column(column) {}

  // The element at fault: the path of the element being read, or for an unknown tag the path
  // its element would have ("/nta/template[1]/colour"); empty when not known.
  std::string path;
  // What the message is about: the unknown tag's name, the reference that names no location
  // (empty when the attribute is missing), or the XML library's own complaint.
  std::string subject;
  // Where the XML library stopped, from 1; -1 when it did not say.
  int32_t line;
  int32_t column;
};

// The declaration-language parser as the reader uses it; tests may substitute their own.
struct TextParser {
  // Parses `text` as the given part (part_t); the result is -1 when
  // parsing had to stop, the number of parameters for a parameter list, 0 otherwise.
  int32_t (*parse)(const char* text, ParserBuilder* builder, ErrorHandler* handler, bool newSyntax,
                   int32_t part);
  // True when the word is a keyword in one of the given syntaxes (syntax_t flags).
  bool (*isKeyword)(const char* word, int32_t syntax);
};

// Reads the whole document (a complete text, not necessarily terminated inside `length`)
// into the builder, ending with the builder's `done`. The builder receives the handler
// before anything else. Throws XMLReaderError when the document cannot be read as a model.
void readXMLModel(const char* document, size_t length, ParserBuilder& builder,
                  ErrorHandler& handler, bool newSyntax, const TextParser& parser);

}  // namespace Quill
