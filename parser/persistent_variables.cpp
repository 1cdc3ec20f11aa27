/*
 * Collects, during a visit of the system, the symbols of changeable variables and template
 * parameters into one set.
 */
#include "parser/persistent_variables.h"

namespace Quill {

void PersistentVariables::visitVariable(variable_t& variable) {
  if (!variable.uid.getType().hasPrefix(type_t::CONSTANT)) variables.insert(variable.uid);
}

void PersistentVariables::visitTemplateAfter(template_t& templ) {
  for (int32_t i = 0; i < templ.parameters.getSize(); ++i) {
    const symbol_t parameter = templ.parameters[i];
    const type_t type = parameter.getType();
    // A constant reference parameter is kept too; only constants passed by value drop out.
    if (type.hasPrefix(type_t::REFERENCE) || !type.hasPrefix(type_t::CONSTANT)) {
      variables.insert(parameter);
    }
  }
}

}  // namespace Quill
