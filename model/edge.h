// One edge of a process with its compiled guard, synchronisation and update, and the array of
// edges that make up one transition. Edges are counted objects shared by their process and by
// the locations' urgent-edge lists.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>

#include "base/object.h"
#include "bytecode/expression.h"
#include "model/model_visitor.h"
#include "property/tctl_expression.h"

namespace model {

class ModelContext;

class ControlState;
class Process;

class Edge final : public base::Object, public ModelElement {
public:
  Edge(ControlState* source, ControlState* target, int32_t number)
      : source(source), target(target), number(number) {}

  void accept(ModelVisitor& visitor) override { visitor.visitEdge(*this); }

  void setGuard(compiler::ExpressionRef integerGuard, verifier::TCTLExpressionRef clockPart,
                const std::string& text);
  // `channel` is one signed channel number the synchronisation can evaluate to (+c send,
  // -c receive); call once per possible value.
  void setSync(compiler::ExpressionRef expression, int32_t channel, const std::string& text);
  void setUpdate(compiler::ExpressionRef expression, const std::string& text);
  void addClockDependencies(const std::set<int32_t>& clocks);
  void addVariableDependencies(const std::set<int32_t>& variables);

  // The integer guard is non-zero (true without one). An evaluation failure is reported as
  // "Cannot evaluate guard: " under diagnostics and yields false. The parts that need no
  // evaluation are answered inline: successor generation asks this of every edge it meets.
  bool guardHolds(PublicState& state) const {
    return !guard || guardIsTrue || evaluateGuard(state);
  }
  // Constrains the state's zone by the clock guard; false when it became empty or the guard
  // cannot be evaluated (reported like guardHolds).
  bool applyClockGuard(PublicState& state) const {
    return !clockGuard || clockGuardIsTrue || evaluateClockGuard(state);
  }
  // Runs the update on the state when there is one; evaluation failures propagate.
  void applyUpdate(PublicState& state) const {
    if (update && !updateIsConstant) evaluateUpdate(state);
  }
  // The wire form of the edge in a transition: process, a blank, number + 1, newline.
  void printShort(std::ostream& out) const;
  // "P: A -> B", the process and the locations the edge joins. Requires Process::prepare.
  std::string describe() const;

  std::string guardText;
  std::string syncText;
  std::string updateText;
  ControlState* source;
  ControlState* target;
  int32_t process = -1;
  Process* owner = nullptr;               // set by Process::prepare
  const ModelContext* context = nullptr;  // likewise
  int32_t number;                         // position among the template's edges, from 0
  int32_t copy = 0;                       // which copy of an edge with select variables, from 0
  compiler::ExpressionRef sync;
  // The signed channel when the synchronisation is a compiled constant (most are), so that
  // successor generation reads it instead of evaluating it; 0 otherwise. Set by Process::prepare.
  int32_t constantSync = 0;
  // Parts that successor generation need not evaluate, set by Process::prepare: a guard or a
  // clock guard that is the constant true (an edge without one gets it), and an update that is
  // a constant (an edge without assignments gets one), which changes nothing.
  bool guardIsTrue = false;
  bool clockGuardIsTrue = false;
  bool updateIsConstant = false;
  verifier::TCTLExpressionRef clockGuard;
  compiler::ExpressionRef guard;
  compiler::ExpressionRef update;
  std::set<int32_t> syncChannels;
  std::set<int32_t> clockDependencies;
  std::set<int32_t> variableDependenciesA;
  std::set<int32_t> variableDependenciesB;

private:
  // The evaluations behind guardHolds, applyClockGuard and applyUpdate.
  bool evaluateGuard(PublicState& state) const;
  bool evaluateClockGuard(PublicState& state) const;
  void evaluateUpdate(PublicState& state) const;
};

// The edges of one transition, one per participating process, as a null-terminated array of
// edge pointers that someone else owns (the transition filters intern them). Passed by value.
class ConstEdgeArray {
public:
  ConstEdgeArray() = default;
  explicit ConstEdgeArray(const Edge* const* edges) : edges(edges) {}

  const Edge* const* get() const { return edges; }
  bool isNull() const { return edges == nullptr; }
  // Entries including the terminator: 0 for a null array, 1 for an empty one.
  uint32_t size() const;
  // The edges before the terminator.
  uint32_t edgeCount() const { return edges == nullptr ? 0 : size() - 1; }
  const Edge* operator[](uint32_t k) const { return edges[k]; }
  // "P: A -> B, Q: C -> D", the edges described one by one.
  std::string describe() const;
  // The same edges in the same order.
  bool operator==(const ConstEdgeArray& other) const;

private:
  const Edge* const* edges = nullptr;
};

}  // namespace model
