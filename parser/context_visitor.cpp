/*
 * Builds the XPath of the model element being looked at and hands it, with an expression's
 * position, to the error handler. Entering a template stores its number and leaving resets it to
 * -1; the setContext operations combine that number with a location or edge number into path. A
 * report uses whatever path holds at that moment, so the context has to be set before an
 * expression is examined, and template paths have meaning only between visitTemplateBefore and
 * visitTemplateAfter.
 */
#include "parser/context_visitor.h"

#include <cstdarg>

namespace Quill {

namespace {

// Starts with the bracket that closes the index the caller has just written.
std::string labelSuffix(const char* kind) { return std::string("]/label[@kind=\"") + kind + "\"]"; }

}  // namespace

bool ContextVisitor::visitTemplateBefore(template_t& templ) {
  currentTemplate = templ.templNr;
  return true;
}

void ContextVisitor::visitTemplateAfter(template_t&) { currentTemplate = -1; }

std::string ContextVisitor::templatePath() const {
  // XPath counts from 1 and templNr from 0, so template 0 becomes "/nta/template[1]". Location and
  // edge numbers are shifted the same way below.
  return "/nta/template[" + std::to_string(currentTemplate + 1) + "]";
}

void ContextVisitor::setContextDeclaration() {
  path = currentTemplate == -1 ? "/nta/declaration" : templatePath() + "/declaration";
}

void ContextVisitor::setContextParameters() { path = templatePath() + "/parameter"; }

void ContextVisitor::setContextInvariant(const state_t& state) {
  path = templatePath() + "/location[" + std::to_string(state.locNr + 1) + labelSuffix("invariant");
}

void ContextVisitor::setEdgeLabel(const edge_t& edge, const char* kind) {
  path = templatePath() + "/transition[" + std::to_string(edge.nr + 1) + labelSuffix(kind);
}

void ContextVisitor::setContextSelect(const edge_t& edge) { setEdgeLabel(edge, "select"); }
void ContextVisitor::setContextGuard(const edge_t& edge) { setEdgeLabel(edge, "guard"); }
void ContextVisitor::setContextSync(const edge_t& edge) { setEdgeLabel(edge, "synchronisation"); }
void ContextVisitor::setContextAssignment(const edge_t& edge) { setEdgeLabel(edge, "assignment"); }
void ContextVisitor::setContextInstantiation() { path = "/nta/instantiation"; }
void ContextVisitor::setContextNone() { path.clear(); }

bool ContextVisitor::locate(const expression_t& e) {
  if (!errorHandler) return false;
  // The handler is given this object as its XPath, so the path and the position must both be set
  // before the message is sent.
  errorHandler->setCurrentPath(this);
  errorHandler->setCurrentPosition(e.getPosition());
  return true;
}

void ContextVisitor::handleError(const expression_t& e, const char* format, ...) {
  if (!locate(e)) return;
  va_list args;
  va_start(args, format);
  errorHandler->handleErrorArgs(format, args);
  va_end(args);
}

void ContextVisitor::handleWarning(const expression_t& e, const char* format, ...) {
  if (!locate(e)) return;
  va_list args;
  va_start(args, format);
  errorHandler->handleWarningArgs(format, args);
  va_end(args);
}

}  // namespace Quill
