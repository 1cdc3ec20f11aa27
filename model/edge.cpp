/*
 * Stores the compiled parts of an edge and evaluates them on a state for the inline wrappers,
 * which have already ruled out absent and constant parts. A guard that cannot be evaluated is
 * reported through the context and counts as not holding, whereas a failing update throws to the
 * caller. Edge arrays are walked up to their null terminator.
 */
#include "model/edge.h"

#include <ostream>

#include "model/control_state.h"
#include "model/process.h"
#include "state/model_context.h"
#include "state/runtime_error.h"

namespace model {

void Edge::setGuard(compiler::ExpressionRef integerGuard, verifier::TCTLExpressionRef clockPart,
                    const std::string& text) {
  guard = std::move(integerGuard);
  clockGuard = std::move(clockPart);
  guardText = text;
}

void Edge::setSync(compiler::ExpressionRef expression, int32_t channel, const std::string& text) {
  sync = std::move(expression);
  // Repeated calls accumulate channels, while the expression and text of the last call replace the
  // earlier ones.
  syncChannels.insert(channel);
  syncText = text;
}

void Edge::setUpdate(compiler::ExpressionRef expression, const std::string& text) {
  update = std::move(expression);
  updateText = text;
}

void Edge::addClockDependencies(const std::set<int32_t>& clocks) {
  clockDependencies.insert(clocks.begin(), clocks.end());
}

void Edge::addVariableDependencies(const std::set<int32_t>& variables) {
  variableDependenciesA.insert(variables.begin(), variables.end());
  variableDependenciesB.insert(variables.begin(), variables.end());
}

bool Edge::evaluateGuard(PublicState& state) const {
  try {
    return guard->evaluate(state) != 0;
  } catch (const CannotEvaluateExpression& e) {
    // The context is null until Process::prepare has run, so guards must not be evaluated before
    // that.
    context->reportEvaluationFailure("Cannot evaluate guard: ", e, [this] { return describe(); });
    return false;
  }
}

bool Edge::evaluateClockGuard(PublicState& state) const {
  try {
    return clockGuard->evaluate(state);
  } catch (const CannotEvaluateExpression& e) {
    context->reportEvaluationFailure("Cannot evaluate guard: ", e, [this] { return describe(); });
    return false;
  }
}

void Edge::evaluateUpdate(PublicState& state) const { update->evaluate(state); }

void Edge::printShort(std::ostream& out) const { out << process << ' ' << number + 1 << '\n'; }

std::string Edge::describe() const {
  return (owner ? owner->name : "?") + ": " + source->name + " -> " + target->name;
}

std::string ConstEdgeArray::describe() const {
  std::string text;
  for (uint32_t k = 0; k < edgeCount(); ++k) {
    text += (k == 0 ? "" : ", ") + edges[k]->describe();
  }
  return text;
}

uint32_t ConstEdgeArray::size() const {
  if (edges == nullptr) return 0;
  uint32_t n = 0;
  while (edges[n] != nullptr) ++n;
  return n + 1;
}

bool ConstEdgeArray::operator==(const ConstEdgeArray& other) const {
  if (edges == other.edges) return true;
  // A null array equals only another null one, not an empty one.
  if (edges == nullptr || other.edges == nullptr) return false;
  uint32_t k = 0;
  for (; edges[k] != nullptr; ++k) {
    // This also stops at a shorter other array, whose terminator differs from the edge here, so
    // nothing beyond it is read.
    if (edges[k] != other.edges[k]) return false;
  }
  // Comparing A with A, B leaves the loop at k = 1, where the other still holds B, so they differ.
  return other.edges[k] == nullptr;
}

}  // namespace model
