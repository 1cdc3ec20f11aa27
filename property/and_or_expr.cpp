/*
 * Implements both connectives by recursion into their operands: evaluate decides one state,
 * restrict narrows a list in place, and decompose collects alternatives. Negation swaps the
 * connectives by De Morgan's laws. Conjunction chains its operands on the same states, whereas
 * disjunction has to keep the effects of left away from right.
 */
#include "property/and_or_expr.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace verifier {

namespace {

void printOperand(std::ostream& out, const TCTLExpressionRef& operand) {
  if (operand) {
    operand->print(out);
  } else {
    out << "(NULL)";
  }
}

// Releases the states left in a list when an evaluation throws half-way through a restriction.
struct ReleaseOnUnwind {
  StateList& states;
  ~ReleaseOnUnwind() {
    for (model::GlobalState* s : states) s->release();
  }
};

// Matrices up to this many entries (16 clocks) are saved on the stack.
constexpr uint32_t INLINE_ZONE_ENTRIES = 256;

}  // namespace

void AndOrExpr::printWith(std::ostream& out, const char* word) const {
  out << "(";
  printOperand(out, left);
  out << " " << word << " ";
  printOperand(out, right);
  out << ")";
}

void AndOrExpr::acceptOperands(TCTLVisitor& visitor) {
  left->accept(visitor);
  right->accept(visitor);
}

void AndExpr::accept(TCTLVisitor& visitor) {
  acceptOperands(visitor);
  visitor.visitAnd(*this);
}

void AndExpr::print(std::ostream& out) const { printWith(out, "and"); }

TCTLExpressionRef AndExpr::negate() const { return new OrExpr(left->negate(), right->negate()); }

bool AndExpr::evaluate(model::PublicState& state) const {
  return left->evaluate(state) && right->evaluate(state);
}

void AndExpr::restrict(StateList& states) const {
  left->restrict(states);
  // Right works on what left kept, so the remaining states satisfy both.
  right->restrict(states);
}

void AndExpr::decompose(std::vector<Alternative>& alternatives) const {
  std::vector<Alternative> lefts;
  std::vector<Alternative> rights;
  left->decompose(lefts);
  right->decompose(rights);
  // Two alternatives on the left and three on the right append six; if either side has none,
  // nothing is appended.
  for (const Alternative& a : lefts) {
    for (const Alternative& b : rights) {
      Alternative both = a;
      both.insert(both.end(), b.begin(), b.end());
      alternatives.push_back(std::move(both));
    }
  }
}

void OrExpr::accept(TCTLVisitor& visitor) {
  acceptOperands(visitor);
  visitor.visitOr(*this);
}

void OrExpr::print(std::ostream& out) const { printWith(out, "or"); }

TCTLExpressionRef OrExpr::negate() const { return new AndExpr(left->negate(), right->negate()); }

bool OrExpr::evaluate(model::PublicState& state) const {
  // A discrete left operand leaves no zone to restore, so the copy is skipped, as it is when there
  // is no GlobalState.
  model::GlobalState* global = left->isDiscrete() ? nullptr : state.getGlobalState();
  if (global == nullptr) return left->evaluate(state) || right->evaluate(state);
  const uint32_t entries = global->getDim() * global->getDim();
  int32_t* zone = global->getZone();
  int32_t inlineCopy[INLINE_ZONE_ENTRIES];
  std::vector<int32_t> heapCopy;
  int32_t* saved = inlineCopy;
  if (entries > INLINE_ZONE_ENTRIES) {
    heapCopy.resize(entries);
    saved = heapCopy.data();
  }
  std::copy(zone, zone + entries, saved);
  // On success the zone stays as left restricted it; the copy is written back only on failure.
  if (left->evaluate(state)) return true;
  std::copy(saved, saved + entries, zone);
  return right->evaluate(state);
}

void OrExpr::restrict(StateList& states) const {
  for (auto it = states.begin(); it != states.end();) {
    model::GlobalState* state = *it;
    StateList leftPart{state->clone()};
    StateList rightPart{state->clone()};
    // Each guard is declared after its list and so runs before the list is destroyed. Once the
    // splices have emptied both lists, the guards release nothing.
    ReleaseOnUnwind leftGuard{leftPart};
    ReleaseOnUnwind rightGuard{rightPart};
    left->restrict(leftPart);
    right->restrict(rightPart);
    // Splicing inserts before the current position, so the loop does not visit the new parts
    // again.
    states.splice(it, leftPart);
    states.splice(it, rightPart);
    state->release();
    it = states.erase(it);
  }
}

void OrExpr::decompose(std::vector<Alternative>& alternatives) const {
  left->decompose(alternatives);
  right->decompose(alternatives);
}

}  // namespace verifier
