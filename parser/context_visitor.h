// A system visitor that knows which element of the XML document it is looking at, so that
// problems found while visiting carry that element's path. Between calls `path` names the
// element last entered with one of the setContext operations (empty outside any).
#pragma once

#include <cstdint>
#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/expression.h"
#include "parser/ast/system.h"

namespace Quill {

class ContextVisitor : public SystemVisitor, public XPath {
public:
  // The handler is not owned; with a null handler nothing is reported.
  explicit ContextVisitor(ErrorHandler* handler) : errorHandler(handler) {}

  bool visitTemplateBefore(template_t& templ) override;
  void visitTemplateAfter(template_t& templ) override;
  std::string get() const override { return path; }

protected:
  // "/nta/declaration", or the current template's declaration element.
  void setContextDeclaration();
  void setContextParameters();
  void setContextInvariant(const state_t& state);
  void setContextSelect(const edge_t& edge);
  void setContextGuard(const edge_t& edge);
  void setContextSync(const edge_t& edge);
  void setContextAssignment(const edge_t& edge);
  void setContextInstantiation();
  void setContextNone();

  // Records a problem at the expression's position and the current path.
  void handleError(const expression_t& e, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  void handleWarning(const expression_t& e, const char* format, ...)
      __attribute__((format(printf, 3, 4)));

  int32_t currentTemplate = -1;
  std::string path;
  ErrorHandler* errorHandler;

private:
  std::string templatePath() const;
  // Points the handler at the expression and the current path; false when there is no handler.
  bool locate(const expression_t& e);
  void setEdgeLabel(const edge_t& edge, const char* kind);
};

}  // namespace Quill
