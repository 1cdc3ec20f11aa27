// The scanner of the declaration language. It turns one text into tokens with exact
// positions (lines and columns from 1, a tab counting as one column), reports lexical
// errors to the error handler and goes on, and asks the builder whether a word names a
// type. Token codes are those of the generated grammar.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "parser/ast/position.h"

namespace Quill {

class ErrorHandler;
class ParserBuilder;

class Lexer {
public:
  // Identifier values are cut to this many characters.
  static constexpr size_t MAX_NAME_LENGTH = 63;

  // The text is not copied and must outlive the lexer. The first token returned is
  // startToken, the hidden token that selects the part of the grammar.
  Lexer(std::string_view text, int32_t syntax, int startToken, ParserBuilder* builder,
        ErrorHandler* errors);

  // The next token, 0 at the end of the text. Identifiers and type names set `name` (valid
  // as long as the lexer lives), numbers set `number`.
  int next(int32_t& number, const char*& name, position_t& location);

private:
  void advance(size_t length);
  void error(const char* message, const position_t& location);
  // Warns that a number above the largest integer was read as that integer.
  void warnTooLarge(std::string_view digits, const position_t& location);
  int word(size_t length, const char*& name);
  int skipComment(position_t& location);

  std::string_view text;
  size_t at = 0;
  int32_t line = 1;
  int32_t column = 1;
  int32_t syntax;
  int startToken;
  bool inComment = false;
  ParserBuilder* builder;
  ErrorHandler* errors;
  std::deque<std::string> names;  // deque: values keep their addresses while it grows
};

}  // namespace Quill
