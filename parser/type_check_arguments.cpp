// Compatibility of arguments with parameters, for function calls and for the arguments of
// template instances: count, reference and constness, array sizes, integer ranges, record
// frames and channel kinds. Sizes and ranges are compared when they evaluate to constants;
// otherwise the check is left to run time.
#include "parser/type_checker.h"

#include <algorithm>
#include <vector>

#include "parser/type_rules.h"

namespace Quill {

namespace {

// Urgent channels rank lowest and plain ones highest: an argument may not rank below its
// parameter.
int32_t channelRank(const type_t& type) {
  if (type.hasPrefix(type_t::URGENT)) return 0;
  if (type.hasPrefix(type_t::BROADCAST)) return 1;
  return 2;
}

// The range test for integer arguments whose ranges differ from their parameter's: the
// intervals must meet, and when `lowerBound` is set the parameter must also reach down to
// the argument's lower bound.
bool rangeAccepts(const range_t& parameter, const range_t& argument, bool lowerBound) {
  if (parameter.intersect(argument).isEmpty()) return false;
  return !lowerBound || parameter.lower <= argument.lower;
}

}  // namespace

void TypeChecker::checkFunctionCallArguments(const expression_t& call) {
  const frame_t parameters = call[0].getType().getFrame();
  const uint32_t expected = static_cast<uint32_t>(parameters.getSize());
  const uint32_t given = call.getSize() - 1;
  if (given < expected) {
    handleError(call, "Too few arguments");
  } else if (given > expected) {
    for (uint32_t i = expected; i < given; ++i) handleError(call[i + 1], "Too many arguments");
  } else {
    for (uint32_t i = 0; i < given; ++i) {
      checkParameterCompatible(constants(), parameters[static_cast<int32_t>(i)].getType(),
                               call[i + 1]);
    }
  }
}

void TypeChecker::checkParameterCompatible(Interpreter& interpreter, const type_t& parameter,
                                           const expression_t& argument) {
  const bool reference = parameter.hasPrefix(type_t::REFERENCE);
  const bool constant = parameter.hasPrefix(type_t::CONSTANT);
  bool lvalue = isLValue(argument);
  type_t argumentType = argument.getType();
  if (!reference) {
    if (parameter.is(type_t::INT) && argumentType.is(type_t::BOOL)) {
      const position_t nowhere;
      argumentType = type_t::createInteger(expression_t::createConstant(nowhere, 0),
                                           expression_t::createConstant(nowhere, 1));
      lvalue = false;
    } else if (parameter.is(type_t::BOOL) && argumentType.is(type_t::INT)) {
      argumentType = type_t::BOOL;
      lvalue = false;
    }
  }
  if (reference && !constant && !lvalue) {
    handleError(argument, "Reference parameter requires left value argument");
    return;
  }
  type_t formal = parameter;
  while (formal.is(type_t::ARRAY)) {
    if (!argumentType.is(type_t::ARRAY)) {
      handleError(argument, "Incompatible argument to array parameter");
      return;
    }
    try {
      if (interpreter.evaluate(formal.getArraySize()) !=
          interpreter.evaluate(argumentType.getArraySize())) {
        handleError(argument, "Parameter array size does not match argument array size");
      }
    } catch (const InterpreterException&) {
      // sizes that depend on parameters are not compared
    }
    formal = formal.getSub();
    argumentType = argumentType.getSub();
  }
  if (formal.getKind() != argumentType.getKind()) {
    handleError(argument, "Incompatible argument");
    return;
  }
  if (formal.is(type_t::INT)) {
    if (!hasRange(formal)) return;
    if (lvalue) {
      try {
        const range_t formalRange = interpreter.evaluate(formal.getRange());
        const range_t actualRange = interpreter.evaluate(argumentType.getRange());
        if (reference && !constant) {
          if (formalRange != actualRange) {
            handleError(argument, "Range of argument does not match range of formal parameter");
          }
        } else if (!rangeAccepts(formalRange, actualRange, reference)) {
          handleError(argument,
                      "Range of argument is outside of the range of the formal parameter");
        }
      } catch (const InterpreterException&) {
        if (reference) {
          const auto f = formal.getRange();
          const auto a = argumentType.getRange();
          if (!f.first.equal(a.first) || !f.second.equal(a.second)) {
            handleError(argument, "Range of argument does not match range of formal parameter");
          }
        }
      }
    } else {
      try {
        std::vector<int32_t> values;
        interpreter.evaluate(argument, values);
        if (values.empty()) return;
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        const range_t formalRange = interpreter.evaluate(formal.getRange());
        if (!rangeAccepts(formalRange, range_t(*lo, *hi), true)) {
          handleError(argument,
                      "Range of argument is outside of the range of the formal parameter");
        }
      } catch (const InterpreterException&) {
        // not constant: checked at run time
      }
    }
  } else if (formal.is(type_t::RECORD)) {
    if (formal.getFrame() != argumentType.getFrame()) {
      handleError(argument, "Argument has incompatible type");
    }
  } else if (formal.is(type_t::CHANNEL)) {
    if (channelRank(argumentType) < channelRank(formal)) {
      handleError(argument, "Incompatible channel type");
    }
  }
}

}  // namespace Quill
