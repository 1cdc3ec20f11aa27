/*
 * Runs the generated parser over a text or a file. Every entry point picks a syntax flag and a
 * hidden start token and passes them to parse(), which ties lexer, builder and handler together in
 * a ParseContext on its own stack. One grammar can thus serve all parts, since the first token
 * selects the rule to begin with.
 */
#include "parser/parser.h"

#include <cassert>
#include <string>
#include <string_view>

#include "parser/grammar.hpp"
#include "parser/parse_context.h"
#include "parser/parser_builder.h"

namespace Quill {

namespace {

// Hidden start tokens per part, for the new and the old syntax.
struct StartTokens {
  int newSyntax;
  int oldSyntax;
};

// Indexed by part_t, so the rows must keep the order of that enum: S_GUARD is 8 and finds its
// tokens in the ninth row. Rows with the same token twice start alike in both syntaxes; the lexer
// still receives the syntax flag.
const StartTokens startTokens[] = {
    {T_NEW, T_OLD},                          // S_XTA
    {T_NEW_DECLARATION, T_OLD_DECLARATION},  // S_DECLARATION
    {T_NEW_LOCAL_DECL, T_OLD_LOCAL_DECL},    // S_LOCAL_DECL
    {T_NEW_INST, T_OLD_INST},                // S_INST
    {T_NEW_SYSTEM, T_NEW_SYSTEM},            // S_SYSTEM
    {T_NEW_PARAMETERS, T_OLD_PARAMETERS},    // S_PARAMETERS
    {T_NEW_INVARIANT, T_OLD_INVARIANT},      // S_INVARIANT
    {T_NEW_SELECT, T_NEW_SELECT},            // S_SELECT
    {T_NEW_GUARD, T_OLD_GUARD},              // S_GUARD
    {T_NEW_SYNC, T_NEW_SYNC},                // S_SYNC
    {T_NEW_ASSIGN, T_OLD_ASSIGN},            // S_ASSIGN
    {T_EXPRESSION, T_EXPRESSION},            // S_EXPRESSION
    {T_PROPERTY, T_PROPERTY},                // S_PROPERTY
};

// Shared by all entry points. The text is only viewed, so the caller must keep it alive until this
// returns. The error handler may be null for the context, which then skips its own reports.
int32_t parse(std::string_view text, ParserBuilder* builder, ErrorHandler* errors, int32_t syntax,
              int startToken) {
  assert(builder && "a parse needs a builder");
  builder->setErrorHandler(errors);
  ParseContext context(text, syntax, startToken, builder, errors);
  // Only a parse that had to stop gives -1; after errors the grammar recovered from, the result is
  // still 0 or the parameter count.
  if (runParser(&context) != 0) return -1;
  return startToken == T_NEW_PARAMETERS || startToken == T_OLD_PARAMETERS ? context.parameterCount
                                                                          : 0;
}

// Reads the rest of the file through a fixed buffer.
std::string readFile(std::FILE* file) {
  // Starts at the file's current position and leaves the file open for the caller.
  std::string text;
  char buffer[16384];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, read);
  return text;
}

}  // namespace

int32_t parseModelText(const char* text, ParserBuilder* builder, ErrorHandler* errors,
                       bool newSyntax, int32_t part) {
  // The table has 13 rows, so last is 12. A part outside 0 to 12, such as -1 or 13, is read as a
  // complete model, which also keeps the index inside the table.
  const int32_t last = static_cast<int32_t>(sizeof(startTokens) / sizeof(startTokens[0])) - 1;
  if (part < 0 || part > last) part = S_XTA;
  const StartTokens& start = startTokens[part];
  return parse(text ? text : "", builder, errors, newSyntax ? SYNTAX_NEW : SYNTAX_OLD,
               newSyntax ? start.newSyntax : start.oldSyntax);
}

int32_t parseModelFile(std::FILE* file, ParserBuilder* builder, ErrorHandler* errors,
                       bool newSyntax) {
  // Held in a local because the lexer reads from it throughout the parse.
  const std::string text = readFile(file);
  return parse(text, builder, errors, newSyntax ? SYNTAX_NEW : SYNTAX_OLD,
               newSyntax ? T_NEW : T_OLD);
}

int32_t parsePropertyText(const char* text, ParserBuilder* builder, ErrorHandler* errors) {
  // Properties have a syntax flag of their own, so there is no choice between new and old. A null
  // text counts as empty.
  return parse(text ? text : "", builder, errors, SYNTAX_PROPERTY, T_PROPERTY);
}

int32_t parsePropertyFile(std::FILE* file, ParserBuilder* builder, ErrorHandler* errors) {
  const std::string text = readFile(file);
  return parse(text, builder, errors, SYNTAX_PROPERTY, T_PROPERTY);
}

}  // namespace Quill
