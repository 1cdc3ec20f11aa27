// The failure of compiling one item of a model (a declaration, a location, an edge, a
// property): a message of at most 255 characters and the position of the offending
// expression. The builder reports it as a model error and goes on with the next item.
#pragma once

#include "base/errors.h"
#include "parser/ast/position.h"

namespace compiler {

class CompileError : public base::FormattedError {
public:
  CompileError(Quill::position_t position, const char* fmt, ...)
      __attribute__((format(printf, 3, 4)));
  Quill::position_t getPosition() const { return position; }

private:
  Quill::position_t position;
};

}  // namespace compiler
