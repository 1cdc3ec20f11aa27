/*
 * Splits model or property text into tokens for the grammar. Each call of next returns one token
 * and fills in its location, plus a number or a name where the token has one; blanks, comments
 * and, outside properties, newlines are passed over inside its loop. The syntax set decides which
 * words are keywords and whether the old operators are accepted. The builder is asked whether a
 * name is a type, so what a word becomes depends on the declarations made before it is read.
 */
#include "parser/lexer.h"

#include <algorithm>
#include <cstring>

#include "parser/ast/error_handler.h"
#include "parser/grammar.hpp"
#include "parser/parser.h"
#include "parser/parser_builder.h"

namespace Quill {

namespace {

constexpr int32_t ALL_SYNTAXES = SYNTAX_OLD | SYNTAX_NEW | SYNTAX_PROPERTY;
constexpr int32_t MODEL_SYNTAXES = SYNTAX_OLD | SYNTAX_NEW;

struct Keyword {
  const char* word;
  int token;
  int32_t syntax;
};

// Each word has a single row holding all its syntaxes, because findKeyword stops at the first
// match. A second row for the same word would never be reached.
const Keyword keywords[] = {
    {"and", T_KW_AND, ALL_SYNTAXES},
    {"or", T_KW_OR, ALL_SYNTAXES},
    {"not", T_KW_NOT, ALL_SYNTAXES},
    {"imply", T_KW_IMPLY, ALL_SYNTAXES},
    {"true", T_TRUE, ALL_SYNTAXES},
    {"false", T_FALSE, ALL_SYNTAXES},
    {"const", T_CONST, MODEL_SYNTAXES},
    {"urgent", T_URGENT, MODEL_SYNTAXES},
    {"broadcast", T_BROADCAST, MODEL_SYNTAXES},
    {"process", T_PROCESS, MODEL_SYNTAXES},
    {"state", T_STATE, MODEL_SYNTAXES},
    {"commit", T_COMMIT, MODEL_SYNTAXES},
    {"init", T_INIT, MODEL_SYNTAXES},
    {"trans", T_TRANS, MODEL_SYNTAXES},
    {"guard", T_GUARD, MODEL_SYNTAXES},
    {"sync", T_SYNC, MODEL_SYNTAXES},
    {"assign", T_ASSIGN, MODEL_SYNTAXES},
    {"system", T_SYSTEM, MODEL_SYNTAXES},
    {"chan_priority", T_CHAN_PRIORITY, MODEL_SYNTAXES},
    {"proc_priority", T_PROC_PRIORITY, MODEL_SYNTAXES},
    {"struct", T_STRUCT, SYNTAX_NEW},
    {"typedef", T_TYPEDEF, SYNTAX_NEW},
    {"meta", T_META, SYNTAX_NEW},
    {"select", T_SELECT, SYNTAX_NEW},
    {"progress", T_PROGRESS, SYNTAX_NEW},
    {"before_update", T_BEFORE, SYNTAX_NEW},
    {"after_update", T_AFTER, SYNTAX_NEW},
    {"for", T_FOR, SYNTAX_NEW},
    {"while", T_WHILE, SYNTAX_NEW},
    {"do", T_DO, SYNTAX_NEW},
    {"if", T_IF, SYNTAX_NEW},
    {"else", T_ELSE, SYNTAX_NEW},
    {"return", T_RETURN, SYNTAX_NEW},
    {"deadlock", T_DEADLOCK, SYNTAX_PROPERTY},
    {"quit", T_QUIT, SYNTAX_PROPERTY},
};

// Finds a word whatever its syntax. Callers test the syntax bits themselves, since Lexer::word
// must also know about keywords that are not active.
const Keyword* findKeyword(std::string_view word) {
  for (const Keyword& keyword : keywords) {
    if (word == keyword.word) return &keyword;
  }
  return nullptr;
}

// Punctuation and operators; where two texts match equally long, the earlier one wins.
// "=<" and "=>" are operators of the old syntax only; elsewhere they are unknown symbols.
struct Operator {
  const char* text;
  int token;
  bool oldOnly;
};

// Rows need not be sorted by length, as next keeps the longest match: "<<=" wins over "<<" and
// "<". The four path quantifiers start with a letter and so compete with words there.
const Operator operators[] = {
    {".", '.', false},          {",", ',', false},           {";", ';', false},
    {":", ':', false},          {"{", '{', false},           {"}", '}', false},
    {"[", '[', false},          {"]", ']', false},           {"(", '(', false},
    {")", ')', false},          {"?", '?', false},           {"'", '\'', false},
    {"&", '&', false},          {"!", T_EXCLAM, false},      {"->", T_ARROW, false},
    {"=", T_ASSIGNMENT, false}, {":=", T_ASSIGNMENT, false}, {"+=", T_ASSPLUS, false},
    {"-=", T_ASSMINUS, false},  {"*=", T_ASSMULT, false},    {"/=", T_ASSDIV, false},
    {"%=", T_ASSMOD, false},    {"|=", T_ASSOR, false},      {"&=", T_ASSAND, false},
    {"^=", T_ASSXOR, false},    {"<<=", T_ASSLSHIFT, false}, {">>=", T_ASSRSHIFT, false},
    {"<?", T_MIN, false},       {">?", T_MAX, false},        {"+", T_PLUS, false},
    {"-", T_MINUS, false},      {"*", T_MULT, false},        {"/", T_DIV, false},
    {"%", T_MOD, false},        {"|", T_OR, false},          {"^", T_XOR, false},
    {"<<", T_LSHIFT, false},    {">>", T_RSHIFT, false},     {"||", T_BOOL_OR, false},
    {"&&", T_BOOL_AND, false},  {"<=", T_LEQ, false},        {">=", T_GEQ, false},
    {"<", T_LT, false},         {">", T_GT, false},          {"==", T_EQ, false},
    {"!=", T_NEQ, false},       {"++", T_INCREMENT, false},  {"--", T_DECREMENT, false},
    {"=<", T_LEQ, true},        {"=>", T_GEQ, true},         {"A<>", T_AF, false},
    {"A[]", T_AG, false},       {"E<>", T_EF, false},        {"E[]", T_EG, false},
    {"-->", T_LEADSTO, false},
};

// Plain ASCII comparisons, independent of the locale, so the bytes of an accented letter are not
// part of a name.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// A name may contain $ and # but not begin with them.
bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '$' || c == '#'; }

}  // namespace

bool isKeyword(const char* word, int32_t syntax) {
  const Keyword* keyword = findKeyword(word);
  return keyword && (keyword->syntax & syntax) != 0;
}

Lexer::Lexer(std::string_view input, int32_t syntaxSet, int start, ParserBuilder* parserBuilder,
             ErrorHandler* errorHandler)
    : text(input), syntax(syntaxSet), startToken(start), builder(parserBuilder),
      errors(errorHandler) {}

void Lexer::advance(size_t length) {
  // Goes character by character so that line and column stay right across newlines. A tab counts
  // as one column. There is no bounds check, so length must stay within the text.
  for (size_t end = at + length; at < end; ++at) {
    if (text[at] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

void Lexer::error(const char* message, const position_t& location) {
  if (!errors) return;
  errors->setCurrentPosition(location);
  // Passed through "%s" so that a percent sign in the message is not read as a format.
  errors->handleError("%s", message);
}

void Lexer::warnTooLarge(std::string_view digits, const position_t& location) {
  if (!errors) return;
  // The model still means something, only not what it says: a warning, with the number as
  // written (its first digits when it is very long).
  const int shown = static_cast<int>(std::min<size_t>(digits.size(), 24));
  errors->setCurrentPosition(location);
  // The view has no terminating null, so the precision limits how much is read. A number of 30
  // digits shows its first 24 and "...".
  errors->handleWarning("Integer constant %.*s%s is larger than 2147483647 and is read as "
                        "2147483647",
                        shown, digits.data(), digits.size() > 24 ? "..." : "");
}

int Lexer::word(size_t length, const char*& name) {
  const std::string_view matched = text.substr(at, length);
  const Keyword* keyword = findKeyword(matched);
  if (keyword && (keyword->syntax & syntax) != 0) {
    // The old syntax has its own token for const, so the grammar can treat the two forms
    // differently.
    if (keyword->token == T_CONST && (syntax & SYNTAX_OLD) != 0) return T_OLDCONST;
    return keyword->token;
  }
  // Stored in names because the caller gets a pointer to the characters after this call has
  // returned. Names that agree in their first MAX_NAME_LENGTH characters become the same name.
  std::string& value = names.emplace_back(matched.substr(0, MAX_NAME_LENGTH));
  name = value.c_str();
  // Asked with the spelling as written, before any renaming, so a type whose name is a keyword of
  // another syntax is still recognised.
  if (builder && builder->isType(name)) return T_TYPENAME;
  if (keyword) {
    // A keyword of another syntax is an ordinary identifier here, renamed so that it
    // cannot collide with the keyword's meaning where it is one.
    value.assign(1, '_');
    // One character fewer, so that the underscore fits within the limit. In a property, "guard"
    // becomes "_guard".
    value.append(matched.substr(0, MAX_NAME_LENGTH - 1));
    // Changing the string may have moved its characters, so the pointer is fetched again.
    name = value.c_str();
  }
  return T_ID;
}

// Passes over the rest of a block comment. Returns -1 once it is closed, or 0 at the end of the
// text, which next hands on as the end token; location is set only in that second case.
int Lexer::skipComment(position_t& location) {
  while (at < text.size()) {
    const char c = text[at];
    // Block comments do not nest: the first closing mark that is not hidden by a line comment ends
    // them.
    if (c == '*' && at + 1 < text.size() && text[at + 1] == '/') {
      advance(2);
      inComment = false;
      return -1;
    }
    if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
      // A line comment inside a block comment hides a "*/" later on its line.
      size_t end = at;
      while (end < text.size() && text[end] != '\n') ++end;
      advance(end - at);
      continue;
    }
    advance(1);
  }
  // Cleared so that another call gives a plain end of input instead of reporting the same comment
  // again.
  inComment = false;
  location = position_t(line, column, line, column);
  error("Unclosed comment.", location);
  return 0;
}

int Lexer::next(int32_t& number, const char*& name, position_t& location) {
  // A nonzero start token is delivered once, ahead of the text and with an empty location.
  // Clearing it lets the next call read the text.
  if (startToken != 0) {
    const int token = startToken;
    startToken = 0;
    location = position_t(line, column, line, column);
    return token;
  }
  for (;;) {
    if (inComment) {
      if (skipComment(location) == 0) return 0;
      continue;
    }
    // Set afresh in each round, so blanks and comments that were passed over are not part of the
    // token's location.
    location.first_line = line;
    location.first_column = column;
    if (at >= text.size()) {
      location.last_line = line;
      location.last_column = column;
      return 0;
    }
    const char c = text[at];
    // A null character stands for the end of the text, which lets the two-character tests below do
    // without bounds checks.
    const char following = at + 1 < text.size() ? text[at + 1] : '\0';
    auto finish = [&](size_t length) {
      advance(length);
      location.last_line = line;
      // The end column is one past the last character: "abc" at column 1 runs from 1 to 4.
      location.last_column = column;
    };

    // A backslash at the end of a line hides the newline, which would otherwise be a token in
    // properties.
    if (c == '\\' && following == '\n') {
      finish(2);
      continue;
    }
    if (c == '/' && following == '/') {
      // Stops before the newline, so a property line that ends in a comment still yields its
      // newline token.
      size_t end = at;
      while (end < text.size() && text[end] != '\n') ++end;
      finish(end - at);
      continue;
    }
    if (c == ' ' || c == '\t') {
      size_t end = at;
      while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
      finish(end - at);
      continue;
    }
    if (c == '/' && following == '*') {
      // Both opening characters are consumed first, so that the star cannot also serve as the
      // start of the closing mark.
      finish(2);
      inComment = true;
      continue;
    }
    // A carriage return without a newline after it is not matched here and ends up as an unknown
    // symbol.
    if (c == '\n' || (c == '\r' && following == '\n')) {
      // A run of newlines, or of carriage-return/newline pairs: one token in properties.
      size_t end = at;
      if (c == '\n') {
        while (end < text.size() && text[end] == '\n') ++end;
      } else {
        while (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') end += 2;
      }
      finish(end - at);
      if ((syntax & SYNTAX_PROPERTY) != 0) return '\n';
      continue;
    }

    // The word is only measured at this point, because text such as "A[]" starts with a letter too
    // and has to be compared with the operators first.
    size_t wordLength = 0;
    if (isLetter(c)) {
      wordLength = 1;
      while (at + wordLength < text.size() && isWordChar(text[at + wordLength])) ++wordLength;
    }
    const Operator* best = nullptr;
    size_t bestLength = 0;
    for (const Operator& op : operators) {
      if (op.text[0] != c) continue;
      const size_t length = std::strlen(op.text);
      // Near the end of the text substr returns fewer characters, so the comparison simply fails.
      if (length > bestLength && text.substr(at, length) == op.text) {
        best = &op;
        bestLength = length;
      }
    }
    // For "A[]" the operator has length 3 and the word 1, so the operator wins. For "A[i]" no
    // operator matches at A and the word is taken. Where no letter starts the text, wordLength is
    // 0 and any match is accepted.
    if (best && bestLength >= wordLength) {
      finish(bestLength);
      // Outside the old syntax "=<" is still matched as a whole and refused, not split into "="
      // and "<".
      if (best->oldOnly && (syntax & SYNTAX_OLD) == 0) {
        error("Unknown symbol", location);
        return T_ERROR;
      }
      return best->token;
    }
    if (wordLength > 0) {
      // Must run before finish, since word reads the text at the current position.
      const int token = word(wordLength, name);
      finish(wordLength);
      return token;
    }
    // A sign is not part of the number: -5 arrives as T_MINUS followed by 5.
    if (isDigit(c)) {
      size_t end = at;
      int64_t value = 0;
      bool saturated = false;
      while (end < text.size() && isDigit(text[end])) {
        // value is at most 2147483647 before each step, so the 64-bit product cannot overflow
        // however many digits follow. 2147483647 itself is exact; 2147483648 is the first number
        // to saturate.
        value = value * 10 + (text[end] - '0');
        if (value > INT32_MAX) {
          value = INT32_MAX;  // saturate; further digits keep it there
          saturated = true;
        }
        ++end;
      }
      number = static_cast<int32_t>(value);
      // Taken before finish moves the position past the digits.
      const std::string_view digits = text.substr(at, end - at);
      finish(end - at);
      if (saturated) warnTooLarge(digits, location);
      return T_NAT;
    }
    // Moving past the character guarantees progress; without it the next call would meet the same
    // character again.
    finish(1);
    error("Unknown symbol", location);
    return T_ERROR;
  }
}

}  // namespace Quill
