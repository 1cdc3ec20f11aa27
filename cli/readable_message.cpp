/*
 * Turns messages into plainer sentences by recognising their exact text, and passes on what it
 * does not recognise. Parser messages are taken apart at their fixed phrases, each token name goes
 * through tokenWord and its table, and alternatives joins the expected ones. XML errors are
 * matched by message first and worded with the error's subject and path; what remains with a line
 * and a subject is treated as a complaint of the XML library. Options errors are a plain lookup.
 * Because matching is by exact text, a change of wording at the source silently turns a rewrite
 * off.
 */
#include "cli/readable_message.h"

#include <unordered_map>
#include <vector>

#include "parser/xml_reader.h"

namespace cli {

namespace {

// Grammar token names and how a user writes or calls the token.
const std::unordered_map<std::string_view, std::string_view>& tokenWords() {
  // Built once, on first use; the views point at string literals, which last as long as the
  // program.
  static const std::unordered_map<std::string_view, std::string_view> words = {
      {"$end", "end of text"},
      {"$undefined", "invalid character"},
      {"'\\n'", "end of line"},
      {"T_ID", "identifier"},
      {"T_TYPENAME", "type name"},
      {"T_NAT", "number"},
      {"T_ERROR", "unknown symbol"},
      {"T_ASSIGNMENT", "'='"},
      {"T_ASSPLUS", "'+='"},
      {"T_ASSMINUS", "'-='"},
      {"T_ASSMULT", "'*='"},
      {"T_ASSDIV", "'/='"},
      {"T_ASSMOD", "'%='"},
      {"T_ASSOR", "'|='"},
      {"T_ASSAND", "'&='"},
      {"T_ASSXOR", "'^='"},
      {"T_ASSLSHIFT", "'<<='"},
      {"T_ASSRSHIFT", "'>>='"},
      {"T_EXCLAM", "'!'"},
      {"T_INCREMENT", "'++'"},
      {"T_DECREMENT", "'--'"},
      {"T_PLUS", "'+'"},
      {"T_MINUS", "'-'"},
      {"T_MULT", "'*'"},
      {"T_DIV", "'/'"},
      {"T_MIN", "'<?'"},
      {"T_MAX", "'>?'"},
      {"T_MOD", "'%'"},
      {"T_OR", "'|'"},
      {"T_XOR", "'^'"},
      {"T_LSHIFT", "'<<'"},
      {"T_RSHIFT", "'>>'"},
      {"T_BOOL_AND", "'&&'"},
      {"T_BOOL_OR", "'||'"},
      {"T_KW_AND", "'and'"},
      {"T_KW_OR", "'or'"},
      {"T_KW_IMPLY", "'imply'"},
      {"T_KW_NOT", "'not'"},
      {"T_LT", "'<'"},
      {"T_LEQ", "'<='"},
      {"T_EQ", "'=='"},
      {"T_NEQ", "'!='"},
      {"T_GEQ", "'>='"},
      {"T_GT", "'>'"},
      {"T_FOR", "'for'"},
      {"T_WHILE", "'while'"},
      {"T_DO", "'do'"},
      {"T_BREAK", "'break'"},
      {"T_CONTINUE", "'continue'"},
      {"T_SWITCH", "'switch'"},
      {"T_IF", "'if'"},
      {"T_ELSE", "'else'"},
      {"T_CASE", "'case'"},
      {"T_DEFAULT", "'default'"},
      {"T_RETURN", "'return'"},
      {"T_CHAN_PRIORITY", "'chan_priority'"},
      {"T_PROC_PRIORITY", "'proc_priority'"},
      {"T_TYPEDEF", "'typedef'"},
      {"T_STRUCT", "'struct'"},
      {"T_CONST", "'const'"},
      {"T_OLDCONST", "'const'"},
      {"T_URGENT", "'urgent'"},
      {"T_BROADCAST", "'broadcast'"},
      {"T_TRUE", "'true'"},
      {"T_FALSE", "'false'"},
      {"T_META", "'meta'"},
      {"T_SYSTEM", "'system'"},
      {"T_PROCESS", "'process'"},
      {"T_STATE", "'state'"},
      {"T_COMMIT", "'commit'"},
      {"T_INIT", "'init'"},
      {"T_TRANS", "'trans'"},
      {"T_ARROW", "'->'"},
      {"T_SELECT", "'select'"},
      {"T_GUARD", "'guard'"},
      {"T_SYNC", "'sync'"},
      {"T_ASSIGN", "'assign'"},
      {"T_BEFORE", "'before_update'"},
      {"T_AFTER", "'after_update'"},
      {"T_PROGRESS", "'progress'"},
      {"T_DEADLOCK", "'deadlock'"},
      {"T_EF", "'E<>'"},
      {"T_EG", "'E[]'"},
      {"T_AF", "'A<>'"},
      {"T_AG", "'A[]'"},
      {"T_LEADSTO", "'-->'"},
      {"T_QUIT", "'quit'"},
  };
  return words;
}

// The user's word for one token name; character tokens ("';'") are written as they are, and
// the hidden start tokens of the parts never reach a message a user can act on.
std::string tokenWord(std::string_view name) {
  const auto& words = tokenWords();
  if (const auto found = words.find(name); found != words.end()) return std::string(found->second);
  // The table is asked first, so T_OLDCONST becomes 'const' and only names missing from the table
  // are tested for these prefixes.
  if (name.starts_with("T_NEW") || name.starts_with("T_OLD") || name == "T_PROPERTY" ||
      name == "T_EXPRESSION") {
    return "start of text";
  }
  return std::string(name);
}

// "a", "a or b", "a, b or c".
std::string alternatives(const std::vector<std::string>& words) {
  std::string text;
  for (size_t k = 0; k < words.size(); ++k) {
    // With three words, k = 1 gets a comma and k = 2, the last, gets " or ".
    if (k > 0) text += k + 1 == words.size() ? " or " : ", ";
    text += words[k];
  }
  return text;
}

// The offset of a 1-based line and column in `text`, or npos when the text is shorter.
size_t offsetOf(std::string_view text, int32_t line, int32_t column) {
  size_t offset = 0;
  for (int32_t l = 1; l < line; ++l) {
    offset = text.find('\n', offset);
    if (offset == std::string_view::npos) return offset;
    ++offset;
  }
  return offset + static_cast<size_t>(column > 0 ? column - 1 : 0);
}

// The last element name of a path ("/nta/template[1]/transition[2]/source" -> "source").
std::string lastStep(const std::string& path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path. A step
  // without a bracket is kept whole too, since npos as a length means the rest.
  std::string step = path.substr(path.rfind('/') + 1);
  return step.substr(0, step.find('['));
}

}  // namespace

std::string readableParserMessage(const std::string& message) {
  static constexpr std::string_view SYNTAX = "syntax error, unexpected ";
  if (message == "parser stack overflow") return "the text nests too deeply to be read";
  if (!message.starts_with(SYNTAX)) return message;
  const std::string_view rest = std::string_view(message).substr(SYNTAX.size());
  static constexpr std::string_view EXPECTING = ", expecting ";
  const size_t expecting = rest.find(EXPECTING);
  // Without an expecting part the position is npos and substr takes all of the rest.
  std::string text = "syntax error: unexpected " + tokenWord(rest.substr(0, expecting));
  if (expecting == std::string_view::npos) return text;
  std::vector<std::string> expected;
  std::string_view list = rest.substr(expecting + EXPECTING.size());
  for (;;) {
    const size_t separator = list.find(" or ");
    const std::string word = tokenWord(list.substr(0, separator));
    // Different tokens can share a word: "expecting T_CONST or T_OLDCONST" yields 'const' twice,
    // and the list shows it once, at the place where it was first met.
    bool seen = false;
    for (const std::string& w : expected) seen = seen || w == word;
    if (!seen) expected.push_back(word);
    if (separator == std::string_view::npos) break;
    // Skips the four characters of " or " to reach the next name.
    list = list.substr(separator + 4);
  }
  return text + ", expecting " + alternatives(expected);
}

std::string readableXMLError(const Quill::XMLReaderError& error, std::string_view document) {
  const std::string message = error.what();
  if (message == "Unknown tag in XML file") {
    return "unknown element <" + error.subject + ">, which is no part of the model format";
  }
  if (message == "Missing reference") {
    // An empty path would give an empty "<>", hence the general word.
    const std::string element = error.path.empty() ? "reference" : "<" + lastStep(error.path) + ">";
    if (error.subject.empty()) return element + " has no ref attribute naming a location";
    return element + " refers to \"" + error.subject + "\", which is the id of no location";
  }
  if (message == "Missing source element") return "the transition has no <source> element";
  if (message == "Missing target element") {
    return "the transition has no <target> element after its <source>";
  }
  if (message == "Missing nta element") return "not a model: the document's root must be <nta>";
  if (message == "Unexpected end of XML document") {
    return "the document ends before its elements are closed";
  }
  if (message == "Invalid nesting in XML document") {
    return "</" + error.subject + "> does not close the element open here, <" +
           lastStep(error.path) + ">";
  }
  // The steps below need both: the subject is the text they rewrite, and the position is looked up
  // in the document.
  if (error.line <= 0 || error.subject.empty()) return message;

  // A complaint of the XML library, with its own position.
  std::string complaint = error.subject;
  if (complaint == "Extra content at the end of the document") {
    // If only blanks follow from the reported position on, there is no extra content to point at:
    // in "<a>\n" the last character that is not blank is at offset 2, so an offset of 3 or more
    // counts as cut short. A position beyond the last line, or a document of blanks alone, is
    // treated likewise.
    const size_t at = offsetOf(document, error.line, error.column);
    const size_t last = document.find_last_not_of(" \t\r\n");
    if (at == std::string_view::npos || last == std::string_view::npos || at > last) {
      return "the document ends before its elements are closed; is the file cut short?";
    }
  }
  // The library's advice names a switch of its own; the reader keeps its limits on purpose.
  static constexpr std::string_view HUGE_ADVICE = "use XML_PARSE_HUGE option";
  if (const size_t advice = complaint.find(HUGE_ADVICE); advice != std::string::npos) {
    complaint.erase(advice, HUGE_ADVICE.size());
    // Erasing the advice from "too long, use XML_PARSE_HUGE option" leaves "too long, "; the loop
    // takes off the dangling blank and comma before the note is added.
    while (!complaint.empty() && (complaint.back() == ' ' || complaint.back() == ',')) {
      complaint.pop_back();
    }
    complaint += " (beyond what the XML reader accepts in a model)";
  }
  return "not well-formed XML: " + complaint;
}

std::string readableOptionsError(const std::string& message) {
  // These comparisons have to keep the engine's spelling letter for letter, or the message falls
  // through unchanged.
  if (message == "Must use LU normalisation for continous cost") {
    return "--trace fastest needs --extrapolation lu or auto: continuous cost needs LU "
           "normalisation";
  }
  if (message == "Need difference extrapolation for system with difference constraints") {
    return "the model compares differences of clocks, which only --extrapolation difference "
           "or auto can handle";
  }
  if (message == "Cannot use LU extrapolation for this property") {
    return "--extrapolation lu cannot serve this property; use auto, local or difference";
  }
  return message;
}

}  // namespace cli
