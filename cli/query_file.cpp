/*
 * Scans the text once, character by character, building each line in a buffer and handing it over
 * at its newline; the block comment state outlives the line, so a comment can span several.
 */
#include "cli/query_file.h"

namespace cli {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

QueryFile splitQueries(std::string_view text) {
  QueryFile file;
  std::string current;
  int32_t line = 1;
  int32_t commentLine = -1;  // line of the "/*" of the block comment being read
  auto endLine = [&] {
    if (current.find_first_not_of(" \t\r\f\v") != std::string::npos) {
      file.properties.push_back(QueryLine{line, current});
    }
    current.clear();
    ++line;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      endLine();
    } else if (c == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) {
      // The carriage return of a CRLF line end: the property parser would take it for a symbol.
    } else if (commentLine != -1) {
      // Only the closing mark is looked for inside a block comment, so a "//" there has no effect.
      if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
        commentLine = -1;
        current += "  ";
        ++i;
      } else {
        current += isBlank(c) ? c : ' ';
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      commentLine = line;
      current += "  ";
      ++i;
    } else {
      current += c;
    }
  }
  // A last line without a newline still counts; after a final newline the buffer is empty and no
  // line is added.
  if (!current.empty()) endLine();
  file.unterminatedComment = commentLine;
  return file;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\f\v");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r\f\v");
  return text.substr(first, last - first + 1);
}

}  // namespace cli
