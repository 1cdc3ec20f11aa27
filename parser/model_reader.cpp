#include "parser/model_reader.h"

#include <cstring>

#include "parser/error_handler.h"
#include "parser/parser.h"
#include "parser/system.h"
#include "parser/system_builder.h"
#include "parser/type_checker.h"
#include "parser/xml_reader.h"

namespace Quill {

bool parseXMLBuffer(const char* buffer, ErrorHandler* handler, TimedAutomataSystem* system,
                    bool newSyntax) {
  static const TextParser declarationParser{parseModelText, isKeyword};
  {
    SystemBuilder builder(*system);
    readXMLModel(buffer, std::strlen(buffer), builder, *handler, newSyntax, declarationParser);
  }
  if (!handler->hasErrors()) {
    TypeChecker checker(system, handler);
    system->accept(checker);
  }
  return !handler->hasErrors();
}

} // namespace Quill
