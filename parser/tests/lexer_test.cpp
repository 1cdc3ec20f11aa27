/*
 * Checks the lexer on its own, without the grammar. A helper reads a text to its end and turns
 * every token into readable text with its value and position, so one string comparison covers
 * kind, order and location. The tests run texts through the three syntaxes, which differ in
 * keywords, in some operators and in whether line breaks count. Further tests cover numbers that
 * are too large and the keyword lookup by itself.
 */
#include "parser/lexer.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "parser/ast/error_handler.h"
#include "parser/grammar.hpp"
#include "parser/parser.h"
#include "parser/tests/recording_builder.h"

namespace Quill {
namespace {

// Names for tokens numbered 256 and up; single characters print as themselves. A kind missing here
// prints as "?", so a new expected token must be added first.
const std::map<int, const char*> tokenNames = {
    {T_ID, "T_ID"},
    {T_TYPENAME, "T_TYPENAME"},
    {T_NAT, "T_NAT"},
    {T_ERROR, "T_ERROR"},
    {T_LEQ, "T_LEQ"},
    {T_GEQ, "T_GEQ"},
    {T_LT, "T_LT"},
    {T_GT, "T_GT"},
    {T_AG, "T_AG"},
    {T_AF, "T_AF"},
    {T_EF, "T_EF"},
    {T_EG, "T_EG"},
    {T_LEADSTO, "T_LEADSTO"},
    {T_DECREMENT, "T_DECREMENT"},
    {T_MINUS, "T_MINUS"},
    {T_ASSLSHIFT, "T_ASSLSHIFT"},
    {T_ASSRSHIFT, "T_ASSRSHIFT"},
    {T_LSHIFT, "T_LSHIFT"},
    {T_MIN, "T_MIN"},
    {T_MAX, "T_MAX"},
    {T_ASSIGNMENT, "T_ASSIGNMENT"},
    {T_ARROW, "T_ARROW"},
    {T_BOOL_AND, "T_BOOL_AND"},
    {T_ASSAND, "T_ASSAND"},
    {T_EQ, "T_EQ"},
    {T_NEQ, "T_NEQ"},
    {T_EXCLAM, "T_EXCLAM"},
    {T_DEADLOCK, "T_DEADLOCK"},
    {T_CONST, "T_CONST"},
    {T_OLDCONST, "T_OLDCONST"},
    {T_STRUCT, "T_STRUCT"},
    {T_QUIT, "T_QUIT"},
    {T_KW_AND, "T_KW_AND"},
    {T_INCREMENT, "T_INCREMENT"},
    {T_PLUS, "T_PLUS"},
    {T_BOOL_OR, "T_BOOL_OR"},
    {T_OR, "T_OR"},
};

// Both parts are compared for each text, because an unknown symbol gives a token as well as an
// error.
struct Scan {
  std::string tokens;
  std::string errors;
};

// Every token of the text as "NAME(value)@line.col-line.col", separated by blanks.
Scan scan(const char* text, int32_t syntax) {
  RecordingBuilder types;  // answers isType for the built-in type names
  ErrorHandler errors;
  Lexer lexer(text, syntax, 0, &types, &errors);
  std::ostringstream out;
  for (;;) {
    // Reset for every token, since next fills in only what the token calls for and an old value
    // could otherwise be printed.
    int32_t number = 0;
    const char* name = nullptr;
    position_t at;
    const int token = lexer.next(number, name, at);
    // Zero marks the end of the text and is not printed.
    if (token == 0) break;
    // Nothing has been written before the first token, so it gets no leading blank.
    if (out.tellp() > 0) out << ' ';
    if (token < 256) {
      // A line break is written as an escape to keep the expected strings on one line.
      out << (token == '\n' ? std::string("'\\n'") : "'" + std::string(1, char(token)) + "'");
    } else {
      auto found = tokenNames.find(token);
      out << (found == tokenNames.end() ? "?" : found->second);
      if (token == T_ID || token == T_TYPENAME) out << '(' << name << ')';
      if (token == T_NAT) out << '(' << number << ')';
    }
    // Lines and columns count from 1, and the end is the column after the last character: "i" at
    // the start is 1.1-1.2.
    out << '@' << at.first_line << '.' << at.first_column << '-' << at.last_line << '.'
        << at.last_column;
  }
  return {out.str(), errorList(errors)};
}

TEST(Lexer, Tokens) {
  struct Case {
    const char* text;
    int32_t syntax;
    const char* tokens;
    const char* errors;
  };
  // Names are cut to 63 characters, but the position still covers all 70, so it ends at column 71.
  // Both strings must outlive the table, which keeps only pointers into them.
  const std::string longName(70, 'n');
  const std::string longNameToken = "T_ID(" + std::string(63, 'n') + ")@1.1-1.71";
  const Case cases[] = {
      {"x$#1 1x", SYNTAX_NEW, "T_ID(x$#1)@1.1-1.5 T_NAT(1)@1.6-1.7 T_ID(x)@1.7-1.8", ""},
      {"i-->0", SYNTAX_NEW, "T_ID(i)@1.1-1.2 T_LEADSTO@1.2-1.5 T_NAT(0)@1.5-1.6", ""},
      {"i-- >0", SYNTAX_NEW, "T_ID(i)@1.1-1.2 T_DECREMENT@1.2-1.4 T_GT@1.5-1.6 T_NAT(0)@1.6-1.7",
       ""},
      {"a=<b=>c", SYNTAX_OLD,
       "T_ID(a)@1.1-1.2 T_LEQ@1.2-1.4 T_ID(b)@1.4-1.5 T_GEQ@1.5-1.7 T_ID(c)@1.7-1.8", ""},
      {"a=<b", SYNTAX_NEW, "T_ID(a)@1.1-1.2 T_ERROR@1.2-1.4 T_ID(b)@1.4-1.5",
       "Unknown symbol@1.2-1.4"},
      {"A []", SYNTAX_PROPERTY, "T_ID(A)@1.1-1.2 '['@1.3-1.4 ']'@1.4-1.5", ""},
      {"A[]E<>A<>E[]", SYNTAX_PROPERTY, "T_AG@1.1-1.4 T_EF@1.4-1.7 T_AF@1.7-1.10 T_EG@1.10-1.13",
       ""},
      {"AB[]", SYNTAX_PROPERTY, "T_ID(AB)@1.1-1.3 '['@1.3-1.4 ']'@1.4-1.5", ""},
      {"99999999999 2147483647", SYNTAX_NEW,
       "T_NAT(2147483647)@1.1-1.12 T_NAT(2147483647)@1.13-1.23", ""},
      {"deadlock quit", SYNTAX_NEW, "T_ID(_deadlock)@1.1-1.9 T_ID(_quit)@1.10-1.14", ""},
      {"deadlock quit", SYNTAX_PROPERTY, "T_DEADLOCK@1.1-1.9 T_QUIT@1.10-1.14", ""},
      {"const", SYNTAX_NEW, "T_CONST@1.1-1.6", ""},
      {"const", SYNTAX_OLD, "T_OLDCONST@1.1-1.6", ""},
      {"const struct", SYNTAX_PROPERTY, "T_ID(_const)@1.1-1.6 T_ID(_struct)@1.7-1.13", ""},
      {"struct", SYNTAX_OLD, "T_ID(_struct)@1.1-1.7", ""},
      {"and int", SYNTAX_PROPERTY, "T_KW_AND@1.1-1.4 T_TYPENAME(int)@1.5-1.8", ""},
      {"a\rb", SYNTAX_NEW, "T_ID(a)@1.1-1.2 T_ERROR@1.2-1.3 T_ID(b)@1.3-1.4",
       "Unknown symbol@1.2-1.3"},
      {"@", SYNTAX_NEW, "T_ERROR@1.1-1.2", "Unknown symbol@1.1-1.2"},
      {"a\n\nb", SYNTAX_PROPERTY, "T_ID(a)@1.1-1.2 '\\n'@1.2-3.1 T_ID(b)@3.1-3.2", ""},
      {"a\r\n\r\nb", SYNTAX_PROPERTY, "T_ID(a)@1.1-1.2 '\\n'@1.2-3.1 T_ID(b)@3.1-3.2", ""},
      {"a\n\nb", SYNTAX_NEW, "T_ID(a)@1.1-1.2 T_ID(b)@3.1-3.2", ""},
      {"a\r\n\nb", SYNTAX_PROPERTY, "T_ID(a)@1.1-1.2 '\\n'@1.2-2.1 '\\n'@2.1-3.1 T_ID(b)@3.1-3.2",
       ""},
      {"a\\\nb", SYNTAX_PROPERTY, "T_ID(a)@1.1-1.2 T_ID(b)@2.1-2.2", ""},
      {"\tx // y\nz", SYNTAX_NEW, "T_ID(x)@1.2-1.3 T_ID(z)@2.1-2.2", ""},
      {"/* x // */ y\n */ z", SYNTAX_NEW, "T_ID(z)@2.5-2.6", ""},
      {"/* a\n b */c", SYNTAX_NEW, "T_ID(c)@2.6-2.7", ""},
      {"a /* b", SYNTAX_NEW, "T_ID(a)@1.1-1.2", "Unclosed comment.@1.7-1.7"},
      {longName.c_str(), SYNTAX_NEW, longNameToken.c_str(), ""},
      {"a<<=b>>=c<<d", SYNTAX_NEW,
       "T_ID(a)@1.1-1.2 T_ASSLSHIFT@1.2-1.5 T_ID(b)@1.5-1.6 T_ASSRSHIFT@1.6-1.9 "
       "T_ID(c)@1.9-1.10 T_LSHIFT@1.10-1.12 T_ID(d)@1.12-1.13",
       ""},
      {"<?>?:==->", SYNTAX_NEW,
       "T_MIN@1.1-1.3 T_MAX@1.3-1.5 T_ASSIGNMENT@1.5-1.7 "
       "T_ASSIGNMENT@1.7-1.8 T_ARROW@1.8-1.10",
       ""},
      {"&&&=&!=!==", SYNTAX_NEW,
       "T_BOOL_AND@1.1-1.3 T_ASSAND@1.3-1.5 '&'@1.5-1.6 T_NEQ@1.6-1.8 T_NEQ@1.8-1.10 "
       "T_ASSIGNMENT@1.10-1.11",
       ""},
      {"+++||||", SYNTAX_NEW,
       "T_INCREMENT@1.1-1.3 T_PLUS@1.3-1.4 T_BOOL_OR@1.4-1.6 "
       "T_BOOL_OR@1.6-1.8",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Scan result = scan(c.text, c.syntax);
    EXPECT_EQ(result.tokens, c.tokens);
    EXPECT_EQ(result.errors, c.errors);
  }
}

// A number above the largest integer is read as that integer, and the text says so.
TEST(Lexer, NumbersAboveTheLargestIntegerWarn) {
  struct Case {
    const char* text;
    const char* warnings;
  };
  // The value decides, not the number of digits: 21 digits that amount to 2 give no warning, and
  // 2147483647 itself still fits. The message shows at most 24 digits and then dots, while the
  // position covers the whole number.
  const Case cases[] = {
      {"2147483647", ""},
      {"x 2147483648",
       "Integer constant 2147483648 is larger than 2147483647 and is read as 2147483647@1.3-1.13"},
      {"\n 000000000000000000002", ""},
      {"123456789012345678901234567890",
       "Integer constant 123456789012345678901234... is larger than 2147483647 and is read as "
       "2147483647@1.1-1.31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingBuilder types;
    ErrorHandler errors;
    Lexer lexer(c.text, SYNTAX_NEW, 0, &types, &errors);
    int32_t number = 0;
    const char* name = nullptr;
    position_t at;
    // The tokens are of no interest here; reading to the end makes the lexer issue its warnings.
    while (lexer.next(number, name, at) != 0) {}
    EXPECT_EQ(errorList(errors, /*warnings=*/true), c.warnings);
    // A warning must not count as an error, or a model with such a number would be rejected.
    EXPECT_FALSE(errors.hasErrors());
  }
}

// The second argument is a set of syntaxes, and a word counts if it is a keyword in at least one
// of them: "struct" fails for the old syntax but passes for old and new together. "int" is a
// keyword in none, because type names are recognised by asking the builder.
TEST(Lexer, KeywordsBySyntax) {
  EXPECT_TRUE(isKeyword("struct", SYNTAX_NEW));
  EXPECT_FALSE(isKeyword("struct", SYNTAX_OLD));
  EXPECT_TRUE(isKeyword("struct", SYNTAX_OLD | SYNTAX_NEW));
  EXPECT_TRUE(isKeyword("deadlock", SYNTAX_PROPERTY));
  EXPECT_FALSE(isKeyword("deadlock", SYNTAX_NEW));
  EXPECT_TRUE(isKeyword("imply", SYNTAX_OLD));
  EXPECT_FALSE(isKeyword("int", SYNTAX_NEW | SYNTAX_OLD | SYNTAX_PROPERTY));
  EXPECT_FALSE(isKeyword("break", SYNTAX_NEW));
}

}  // namespace
}  // namespace Quill
