#include "parser/xml_reader.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"
#include "parser/ast/expression.h"
#include "parser/ast/position.h"
#include "parser/parser.h"
#include "parser/parser_builder.h"

namespace Quill {

namespace {

// The elements of the model format, by code.
enum Tag : int32_t {
  TAG_NTA,
  TAG_IMPORTS,
  TAG_DECLARATION,
  TAG_TEMPLATE,
  TAG_INSTANTIATION,
  TAG_SYSTEM,
  TAG_NAME,
  TAG_PARAMETER,
  TAG_LOCATION,
  TAG_INIT,
  TAG_TRANSITION,
  TAG_URGENT,
  TAG_COMMITTED,
  TAG_SOURCE,
  TAG_TARGET,
  TAG_LABEL,
  TAG_NAIL,
  TAG_COUNT
};

const char* const TAG_NAMES[TAG_COUNT] = {
    "nta",       "imports",   "declaration", "template", "instantiation", "system",
    "name",      "parameter", "location",    "init",     "transition",    "urgent",
    "committed", "source",    "target",      "label",    "nail"};

int32_t tagOf(const char* name) {
  for (int32_t code = 0; code < TAG_COUNT; ++code) {
    if (std::strcmp(name, TAG_NAMES[code]) == 0) return code;
  }
  return -1;
}

bool isCounted(int32_t code) {
  return code == TAG_TEMPLATE || code == TAG_LOCATION || code == TAG_TRANSITION ||
         code == TAG_LABEL || code == TAG_NAIL;
}

// The path of the element being read: one level per open element, each holding the codes
// of the children opened so far at that level. Elements that come in lists carry their
// 1-based position among the siblings of the same name ("/nta/template[2]").
class Path : public XPath {
public:
  Path() : levels(1) {}
  void open(int32_t code) {
    levels.back().push_back(code);
    levels.emplace_back();
  }
  void close() {
    if (levels.size() > 1) levels.pop_back();
  }
  std::string get() const override {
    std::string text;
    for (size_t depth = 0; depth + 1 < levels.size(); ++depth) {
      const std::vector<int32_t>& siblings = levels[depth];
      const int32_t code = siblings.back();
      if (code < 0 || code >= TAG_COUNT) throw std::logic_error("XPath is corrupted");
      text += '/';
      text += TAG_NAMES[code];
      if (isCounted(code)) {
        int32_t count = 0;
        for (int32_t sibling : siblings) count += sibling == code ? 1 : 0;
        text += '[' + std::to_string(count) + ']';
      }
    }
    return text;
  }

private:
  std::vector<std::vector<int32_t>> levels;
};

bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierPart(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The external entity the XML library asked for while the current document was read, if any.
// The library asks through a process-wide loader, so the answer is kept here; documents are
// read one at a time.
std::optional<std::string> refusedEntity;

// The loader installed while a document is read: it reads nothing outside the document and
// notes what it was asked for, so that the reader refuses the document instead of reading it
// without the entity's text.
xmlParserInputPtr refuseExternalEntity(const char* url, const char* id, xmlParserCtxtPtr) {
  if (!refusedEntity) refusedEntity = url != nullptr ? url : id != nullptr ? id : "";
  return nullptr;
}

class XMLReader {
public:
  XMLReader(xmlTextReaderPtr reader, ParserBuilder& builder, ErrorHandler& handler, bool newSyntax,
            const TextParser& parser)
      : reader(reader), builder(builder), handler(handler), newSyntax(newSyntax), parser(parser) {
    xmlTextReaderSetStructuredErrorHandler(reader, &XMLReader::recordXMLError, this);
    handler.setCurrentPath(&path);
  }

  void readModel();

private:
  struct Open {
    int32_t code;
    bool empty;  // written as <x/>: no end node follows and it has no children
    std::optional<std::string> id, ref, kind;
  };

#if LIBXML_VERSION >= 21200
  static void recordXMLError(void* self, const xmlError* error);
#else
  static void recordXMLError(void* self, xmlErrorPtr error);
#endif
  // The error for a document the XML library could not read, or `fallback` when it gave no
  // reason.
  XMLReaderError notWellFormed(const char* fallback) const;

  void next();
  int32_t skipToElementOrEnd();
  bool begin(int32_t code, bool skipEmpty);
  void end();
  std::optional<std::string> attribute(const char* name);
  std::optional<std::string> text();

  std::optional<std::string> readIdentifier();
  bool readLabel(bool onLocation);
  void readTemplate();
  void readLocation();
  void readTransition();
  std::string resolveReference();
  XMLReaderError unknownTag(const char* name) const;
  int32_t parse(const std::string& text, int32_t part);
  void report(const char* message);
  template <typename Call> void guarded(Call call);

  xmlTextReaderPtr reader;
  ParserBuilder& builder;
  ErrorHandler& handler;
  bool newSyntax;
  const TextParser& parser;
  Path path;
  std::map<std::string, std::string> locationNames;  // id -> name, for the whole document
  std::vector<Open> open;
  int32_t nodeType = XML_READER_TYPE_NONE;
  bool atEnd = false;
  // The first complaint of the XML library, with where it stopped; empty when none.
  std::string xmlError;
  int32_t xmlErrorLine = -1;
  int32_t xmlErrorColumn = -1;
};

#if LIBXML_VERSION >= 21200
void XMLReader::recordXMLError(void* self, const xmlError* error) {
#else
void XMLReader::recordXMLError(void* self, xmlErrorPtr error) {
#endif
  auto* reader = static_cast<XMLReader*>(self);
  if (error == nullptr || error->level < XML_ERR_ERROR || !reader->xmlError.empty()) return;
  std::string text = error->message ? error->message : "";
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  reader->xmlError = text.empty() ? "unknown error" : text;
  reader->xmlErrorLine = error->line > 0 ? error->line : -1;
  reader->xmlErrorColumn = error->line > 0 && error->int2 > 0 ? error->int2 : -1;
}

XMLReaderError XMLReader::notWellFormed(const char* fallback) const {
  if (xmlError.empty()) return XMLReaderError(fallback, path.get());
  std::string message = "XML document is not well-formed: " + xmlError;
  if (xmlErrorLine > 0) message += " (line " + std::to_string(xmlErrorLine) + ")";
  return XMLReaderError(message, "", xmlError, xmlErrorLine, xmlErrorColumn);
}

// Throws once the XML library has asked for an external entity.
void refuseIfExternal() {
  if (refusedEntity) {
    throw XMLReaderError("External entity " + *refusedEntity +
                         " is not read: only entities declared in the document are expanded");
  }
}

void XMLReader::next() {
  const int result = xmlTextReaderRead(reader);
  refuseIfExternal();
  if (result == 1) {
    nodeType = xmlTextReaderNodeType(reader);
    return;
  }
  if (result < 0) throw notWellFormed("XML document is not well-formed");
  atEnd = true;
  nodeType = XML_READER_TYPE_NONE;
}

int32_t XMLReader::skipToElementOrEnd() {
  while (!atEnd && nodeType != XML_READER_TYPE_ELEMENT && nodeType != XML_READER_TYPE_END_ELEMENT) {
    next();
  }
  if (atEnd) throw XMLReaderError("Unexpected end of XML document", path.get());
  return nodeType;
}

// Enters the next element when it is `code`; anything else is left for the next step.
// With skipEmpty, elements of that name written as <x/> are passed over as absent.
bool XMLReader::begin(int32_t code, bool skipEmpty) {
  if (!open.empty() && open.back().empty) return false;
  for (;;) {
    if (skipToElementOrEnd() != XML_READER_TYPE_ELEMENT) return false;
    const char* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
    const int32_t found = tagOf(name ? name : "");
    if (found == -1) throw unknownTag(name);
    if (found != code) return false;
    const bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
    path.open(code);
    if (empty && skipEmpty) {
      path.close();
      next();
      continue;
    }
    open.push_back(Open{code, empty, attribute("id"), attribute("ref"), attribute("kind")});
    if (!empty) next();  // into the element: its first child is current
    return true;
  }
}

void XMLReader::end() {
  const Open element = open.back();
  if (element.empty) {
    next();
  } else {
    for (;;) {
      if (skipToElementOrEnd() == XML_READER_TYPE_END_ELEMENT) {
        const char* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
        if (tagOf(name ? name : "") != element.code) {
          throw XMLReaderError("Invalid nesting in XML document", path.get(), name ? name : "");
        }
        next();
        break;
      }
      // A child that the format does not expect here: reported and passed over whole.
      const char* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
      if (tagOf(name ? name : "") == -1) throw unknownTag(name);
      handler.setCurrentPath(&path);
      handler.handleError("Unexpected element in XML file: %s", name);
      if (xmlTextReaderNext(reader) != 1) throw notWellFormed("Unexpected end of XML document");
      nodeType = xmlTextReaderNodeType(reader);
    }
  }
  open.pop_back();
  path.close();
}

std::optional<std::string> XMLReader::attribute(const char* name) {
  xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
  if (!value) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// The text of the element just entered: its first child when that is text.
std::optional<std::string> XMLReader::text() {
  if (open.back().empty) return std::nullopt;
  if (nodeType == XML_READER_TYPE_TEXT || nodeType == XML_READER_TYPE_CDATA ||
      nodeType == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
      nodeType == XML_READER_TYPE_WHITESPACE) {
    const xmlChar* value = xmlTextReaderConstValue(reader);
    return std::string(value ? reinterpret_cast<const char*>(value) : "");
  }
  return std::nullopt;
}

void XMLReader::report(const char* message) {
  handler.setCurrentPath(&path);  // forgets the position of the last parsed text
  handler.handleError("%s", message);
}

// The builder's own problems in calls made by the reader are reported like the parser's.
template <typename Call> void XMLReader::guarded(Call call) {
  handler.setCurrentPath(&path);
  builder.setPosition(position_t());
  try {
    call();
  } catch (const TypeException& e) {
    report(e.what());
  }
}

int32_t XMLReader::parse(const std::string& text, int32_t part) {
  handler.setCurrentPath(&path);
  return parser.parse(text.c_str(), &builder, &handler, newSyntax, part);
}

// The identifier in the text of a name element, or nothing after reporting why not.
std::optional<std::string> XMLReader::readIdentifier() {
  const std::optional<std::string> content = text();
  if (!content) {
    report("Identifier expected");
    return std::nullopt;
  }
  const std::string& s = *content;
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  if (i == s.size()) {
    report("Identifier expected");
    return std::nullopt;
  }
  const size_t first = i;
  if (!isIdentifierStart(s[i])) {
    report("Invalid identifier");
    return std::nullopt;
  }
  while (i < s.size() && isIdentifierPart(s[i])) ++i;
  const std::string identifier = s.substr(first, i - first);
  while (i < s.size() && isBlank(s[i])) ++i;
  if (i != s.size()) {
    report("Invalid identifier");
    return std::nullopt;
  }
  if (parser.isKeyword(identifier.c_str(), SYNTAX_OLD | SYNTAX_PROPERTY)) {
    report("Keywords are not allowed here");
    return std::nullopt;
  }
  return identifier;
}

// Reads one label (already entered) and parses it when its kind belongs to the element:
// invariants on locations; select, guard, synchronisation and assignment on transitions.
// Returns true when an invariant parsed cleanly and was left on the builder's stack.
bool XMLReader::readLabel(bool onLocation) {
  const std::string kind = open.back().kind.value_or("");
  const std::optional<std::string> content = text();
  bool invariant = false;
  if (content) {
    int32_t part = -1;
    if (onLocation) {
      if (kind == "invariant") part = S_INVARIANT;
    } else if (kind == "select") {
      part = S_SELECT;
    } else if (kind == "guard") {
      part = S_GUARD;
    } else if (kind == "synchronisation") {
      part = S_SYNC;
    } else if (kind == "assignment") {
      part = S_ASSIGN;
    }
    if (part != -1) {
      const size_t errorsBefore = handler.getErrors().size();
      const int32_t result = parse(*content, part);
      invariant = part == S_INVARIANT && result != -1 && handler.getErrors().size() == errorsBefore;
    }
  }
  end();
  return invariant;
}

std::string XMLReader::resolveReference() {
  const std::optional<std::string> reference = open.back().ref;
  if (!reference) throw XMLReaderError("Missing reference", path.get());
  auto found = locationNames.find(*reference);
  if (found == locationNames.end())
    throw XMLReaderError("Missing reference", path.get(), *reference);
  return found->second;
}

XMLReaderError XMLReader::unknownTag(const char* name) const {
  const std::string tag = name ? name : "";
  return XMLReaderError("Unknown tag in XML file", path.get() + "/" + tag, tag);
}

void XMLReader::readLocation() {
  const std::string id = open.back().id.value_or("");
  std::optional<std::string> name;
  if (begin(TAG_NAME, true)) {
    name = readIdentifier();
    end();
  }
  int32_t invariants = 0;
  while (begin(TAG_LABEL, true)) {
    if (readLabel(true)) {
      // Two invariant labels make one conjunction.
      if (++invariants == 2) {
        guarded([this] { builder.exprBinary(AND); });
        invariants = 1;
      }
    }
  }
  const bool urgent = begin(TAG_URGENT, false);
  if (urgent) end();
  const bool committed = begin(TAG_COMMITTED, false);
  if (committed) end();
  if (!name) name = "_" + id;
  locationNames[id] = *name;
  const char* locationName = name->c_str();
  guarded([&] { builder.procState(locationName, invariants > 0); });
  if (committed) guarded([&] { builder.procStateCommit(locationName); });
  if (urgent) guarded([&] { builder.procStateUrgent(locationName); });
  end();
}

void XMLReader::readTransition() {
  if (!begin(TAG_SOURCE, false)) throw XMLReaderError("Missing source element", path.get());
  const std::string source = resolveReference();
  end();
  if (!begin(TAG_TARGET, false)) throw XMLReaderError("Missing target element", path.get());
  const std::string target = resolveReference();
  end();
  guarded([&] { builder.procEdgeBegin(source.c_str(), target.c_str()); });
  while (begin(TAG_LABEL, true)) readLabel(false);
  while (begin(TAG_NAIL, true)) end();
  guarded([&] { builder.procEdgeEnd(source.c_str(), target.c_str()); });
  end();
}

void XMLReader::readTemplate() {
  std::optional<std::string> name;
  if (begin(TAG_NAME, true)) {
    name = readIdentifier();
    end();
  } else {
    report("Identifier expected");
  }
  int32_t parameters = 0;
  if (begin(TAG_PARAMETER, true)) {
    if (const std::optional<std::string> content = text()) {
      parameters = parse(*content, S_PARAMETERS);
    }
    end();
  }
  // A template without usable name is still built, so that its contents are checked;
  // its empty name can never be referred to.
  const std::string templateName = name.value_or("");
  guarded([&] {
    builder.procBegin(templateName.c_str(), static_cast<uint32_t>(std::max(parameters, 0)));
  });
  if (begin(TAG_DECLARATION, true)) {
    if (const std::optional<std::string> content = text()) {
      parse(*content, S_DECLARATION);
    }
    end();
  }
  while (begin(TAG_LOCATION, false)) readLocation();
  if (begin(TAG_INIT, false)) {
    if (!open.back().ref) {
      report("Missing initial state");
    } else {
      const std::string initial = resolveReference();
      guarded([&] { builder.procStateInit(initial.c_str()); });
    }
    end();
  } else {
    report("Missing initial state");
  }
  while (begin(TAG_TRANSITION, true)) readTransition();
  guarded([&] { builder.procEnd(); });
  end();
}

void XMLReader::readModel() {
  builder.setErrorHandler(&handler);
  next();
  if (atEnd || !begin(TAG_NTA, true)) throw XMLReaderError("Missing nta element");
  if (begin(TAG_DECLARATION, true)) {
    if (const std::optional<std::string> content = text()) {
      parse(*content, S_DECLARATION);
    }
    end();
  }
  while (begin(TAG_TEMPLATE, true)) readTemplate();
  if (begin(TAG_INSTANTIATION, false)) {
    parse(text().value_or(""), S_INST);
    end();
  }
  if (begin(TAG_SYSTEM, false)) {
    parse(text().value_or(""), S_SYSTEM);
    end();
  } else {
    report("Missing system tag");
  }
  guarded([this] { builder.done(); });
  end();
}

}  // namespace

void readXMLModel(const char* document, size_t length, ParserBuilder& builder,
                  ErrorHandler& handler, bool newSyntax, const TextParser& parser) {
  if (length > static_cast<size_t>(INT32_MAX)) throw XMLReaderError("XML document too large");
  size_t first = 0;
  while (first < length && isBlank(document[first])) ++first;
  if (first == length) throw XMLReaderError("Missing nta element");
  // Entities of the document's own DTD are replaced by their text (merged into the text
  // around them); external ones reach refuseExternalEntity, and the external DTD is never
  // loaded (no XML_PARSE_DTDLOAD).
  struct Loader {
    xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    Loader() {
      refusedEntity.reset();
      xmlSetExternalEntityLoader(refuseExternalEntity);
    }
    ~Loader() { xmlSetExternalEntityLoader(previous); }
  } loader;
  xmlTextReaderPtr reader =
      xmlReaderForMemory(document, static_cast<int>(length), "", nullptr,
                         XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_NOENT);
  if (!reader) throw XMLReaderError("Cannot read the XML document");
  struct Release {
    xmlTextReaderPtr reader;
    ~Release() { xmlFreeTextReader(reader); }
  } release{reader};
  XMLReader(reader, builder, handler, newSyntax, parser).readModel();
  refuseIfExternal();
}

}  // namespace Quill
