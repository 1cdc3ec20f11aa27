// Entry points of the declaration-language parser. Each call parses one complete text as
// the selected part of the grammar, driving the builder's callbacks and reporting lexical
// and syntax errors to the error handler; the caller decides by the handler whether the
// text was acceptable. A parse keeps all its state in its own frame, so parses do not
// interfere, but one builder must not be driven by two parses at once.
#pragma once

#include <cstdint>
#include <cstdio>

namespace Quill {

class ErrorHandler;
class ParserBuilder;

// The syntaxes, as a set of flags tested against the keyword table.
enum syntax_t : int32_t { SYNTAX_OLD = 1, SYNTAX_NEW = 2, SYNTAX_PROPERTY = 4 };

// The part of the grammar a model text is parsed as.
enum part_t : int32_t {
  S_XTA = 0,          // a complete model: declarations, instantiations, system
  S_DECLARATION = 1,  // global declarations
  S_LOCAL_DECL = 2,   // template-local declarations
  S_INST = 3,         // instantiations
  S_SYSTEM = 4,       // priorities, system line, progress measures
  S_PARAMETERS = 5,   // a template's parameter list
  S_INVARIANT = 6,    // a location invariant, left on the builder's stack
  S_SELECT = 7,       // an edge's select list
  S_GUARD = 8,        // an edge guard
  S_SYNC = 9,         // an edge synchronisation
  S_ASSIGN = 10,      // an edge update
  S_EXPRESSION = 11,  // one expression, left on the builder's stack
  S_PROPERTY = 12     // a property list; only through the property entry points
};

// Returns -1 when parsing had to stop (an unrecoverable syntax error, parser stack
// overflow); otherwise the number of parameters for S_PARAMETERS and 0 for the other parts.
// Exceptions other than TypeException thrown by the builder pass through, as do scanner
// failures (TypeException).
int32_t parseModelText(const char* text, ParserBuilder* builder, ErrorHandler* errors,
                       bool newSyntax, int32_t part);
// Parses a whole file as S_XTA.
int32_t parseModelFile(std::FILE* file, ParserBuilder* builder, ErrorHandler* errors,
                       bool newSyntax);
// Returns 0, or -1 when parsing had to stop.
int32_t parsePropertyText(const char* text, ParserBuilder* builder, ErrorHandler* errors);
int32_t parsePropertyFile(std::FILE* file, ParserBuilder* builder, ErrorHandler* errors);

// True when the word is a keyword of one of the given syntaxes (a set of syntax_t flags).
bool isKeyword(const char* word, int32_t syntax);

}  // namespace Quill
