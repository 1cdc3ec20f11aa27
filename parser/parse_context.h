// The state of one parse: the lexer over the text, the builder and error handler it drives,
// and what the grammar remembers between rules. Made by the entry points, used by the
// generated parser; nothing of it outlives the parse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"
#include "parser/ast/position.h"
#include "parser/lexer.h"
#include "parser/parser_builder.h"

namespace Quill {

struct ParseContext {
  Lexer lexer;
  ParserBuilder* builder;
  ErrorHandler* errors;
  position_t lastError;    // where the latest syntax error was found
  std::string lastSource;  // source of the latest full edge, for "-> target" edges
  int32_t parameterCount = 0;

  ParseContext(std::string_view text, int32_t syntax, int startToken, ParserBuilder* b,
               ErrorHandler* e)
      : lexer(text, syntax, startToken, b, e), builder(b), errors(e) {}

  void at(const position_t& position) {
    if (errors) errors->setCurrentPosition(position);
    builder->setPosition(position);
  }

  // Calls the builder at the construct's position; a TypeException becomes an error
  // there and parsing goes on.
  template <typename Call> void guarded(const position_t& position, Call call) {
    at(position);
    try {
      call();
    } catch (const TypeException& exception) {
      if (errors) errors->handleError("%s", exception.what());
    }
  }

  // The message of an error alternative, at the position of the syntax error it follows.
  void report(const char* message) {
    if (!errors) return;
    errors->setCurrentPosition(lastError);
    errors->handleError("%s", message);
  }
};

}  // namespace Quill
