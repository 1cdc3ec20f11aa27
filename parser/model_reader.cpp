/*
 * Turns a model text into a checked system in two stages: a SystemBuilder fills the system while
 * the text is read, then check() runs the type checker over the result. The file variant loads its
 * text and goes through the buffer variant. Both stages report to the same handler, whose state
 * alone decides the returned value.
 */
#include "parser/model_reader.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/parser.h"
#include "parser/system_builder.h"
#include "parser/type_checker.h"
#include "parser/xml_reader.h"

namespace Quill {

namespace {

// The type checker runs only on a system that was read without errors. The handler is asked again
// at the end because the checker reports to it too.
bool check(ErrorHandler* handler, TimedAutomataSystem* system) {
  if (!handler->hasErrors()) {
    TypeChecker checker(system, handler);
    system->accept(checker);
  }
  return !handler->hasErrors();
}

}  // namespace

bool parseXMLBuffer(const char* buffer, ErrorHandler* handler, TimedAutomataSystem* system,
                    bool newSyntax) {
  static const TextParser declarationParser{parseModelText, isKeyword};
  {
    // The inner block ends the builder's life before check() walks the system.
    SystemBuilder builder(*system);
    readXMLModel(buffer, std::strlen(buffer), builder, *handler, newSyntax, declarationParser);
  }
  return check(handler, system);
}

bool parseXMLFile(const char* path, ErrorHandler* handler, TimedAutomataSystem* system,
                  bool newSyntax) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw XMLReaderError(std::string("Cannot read ") + path);
  std::ostringstream text;
  text << file.rdbuf();
  // The temporary string lives until the call returns, so the pointer holds for the whole parse.
  return parseXMLBuffer(text.str().c_str(), handler, system, newSyntax);
}

bool parseXTABuffer(const char* text, ErrorHandler* handler, TimedAutomataSystem* system,
                    bool newSyntax) {
  {
    SystemBuilder builder(*system);
    // The return value is not needed: errors in the handler decide the outcome in check().
    parseModelText(text, &builder, handler, newSyntax, S_XTA);
  }
  return check(handler, system);
}

}  // namespace Quill
