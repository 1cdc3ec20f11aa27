/*
 * Collects, per clock, the largest constants it is compared with, and the difference constraints
 * that zones must be split on. As a visitor it goes from locations and edges to their clock
 * expressions, turns each item into a description of the form positive - negative < or <= c with a
 * range for c, and passes it to addConstraint. There the form decides what is raised: one clock
 * against a constant touches one table, a difference touches both tables and the set of splits.
 * The merge functions then copy the results into a filter's tables.
 */
#include "storage/normalisation_info.h"

#include <algorithm>
#include <string>

#include "base/bit_set.h"
#include "base/errors.h"
#include "bytecode/code_analysis.h"
#include "dbm/dbm.h"
#include "dbm/extrapolation.h"
#include "model/control_state.h"
#include "model/edge.h"
#include "property/clock_expr.h"
#include "state/model_context.h"

namespace storage {

namespace {

// Constants beyond DBM_MAX_CONSTANT never reach a zone: the bound builder turns them into
// "no bound" or into DBM_EMPTY_BOUND, whose value is -(DBM_MAX_CONSTANT + 1). A constant of
// that size therefore covers them all.
constexpr int64_t CONSTANT_LIMIT = int64_t{DBM_MAX_CONSTANT} + 1;

int32_t clampConstant(int64_t c) {
  return static_cast<int32_t>(std::clamp(c, -CONSTANT_LIMIT, CONSTANT_LIMIT));
}

// A clock outside the table is ignored, so callers need not check indices taken from expressions.
void raise(std::vector<int32_t>& table, uint32_t clock, int32_t c) {
  if (clock < table.size()) table[clock] = std::max(table[clock], c);
}

// The clocks named by a clock expression: itself when it is fixed (none for the reference
// clock), every clock but the reference clock when it is computed on the state.
std::vector<uint32_t> clocksOf(const compiler::Expression* index, uint32_t dim) {
  const std::optional<int32_t> fixed = compiler::constantValue(index);
  if (fixed) {
    // An empty result stands for the reference clock, which is how addConstraint tells a plain
    // bound from a difference.
    if (*fixed <= 0) return {};
    return {static_cast<uint32_t>(*fixed)};
  }
  std::vector<uint32_t> all;
  for (uint32_t k = 1; k < dim; ++k) all.push_back(k);
  return all;
}

std::string clockText(const std::vector<uint32_t>& clocks, const model::ClockRegistry* names) {
  if (clocks.size() != 1) return "x[?]";
  if (names != nullptr && clocks[0] < names->size()) return names->entry(clocks[0]).name;
  return "clock " + std::to_string(clocks[0]);
}

}  // namespace

// The names are kept by pointer, so the context must outlive this object and its copies.
NormalisationInfo::NormalisationInfo(const model::ModelContext& context)
    : NormalisationInfo(context.clocks.size()) {
  clockNames = &context.clocks;
}

NormalisationInfo::NormalisationInfo(uint32_t dim)
    : lowerBounds(std::max(dim, 1u), DBM_NO_CONSTANT),
      upperBounds(std::max(dim, 1u), DBM_NO_CONSTANT) {
  lowerBounds[0] = 0;
  upperBounds[0] = 0;
}

NormalisationInfo NormalisationInfo::withDim(uint32_t dim) const {
  NormalisationInfo copy(dim);
  copy.clockNames = clockNames;
  const uint32_t n = std::min(copy.getDim(), getDim());
  std::copy_n(lowerBounds.begin(), n, copy.lowerBounds.begin());
  std::copy_n(upperBounds.begin(), n, copy.upperBounds.begin());
  for (const DifferenceConstraint& c : differences) {
    // A difference is dropped when either clock falls outside: going from 5 to 3 clocks loses one
    // between clocks 1 and 4. Clocks gained by growing start without a constant.
    if (c.i < copy.getDim() && c.j < copy.getDim()) copy.differences.insert(c);
  }
  return copy;
}

void NormalisationInfo::addConstraint(const ClockConstraintDescription& d) {
  // The two ends may come in either order. They are widened to 64 bits so that negating the
  // smallest 32-bit value or counting the range cannot overflow.
  const int64_t mx = std::max(d.lower, d.upper);
  const int64_t mn = std::min(d.lower, d.upper);
  if (d.negative.empty()) {
    // x <= c with c in [2, 7] bounds x from above, and the largest value, 7, covers the others.
    for (uint32_t k : d.positive) raise(upperBounds, k, clampConstant(mx));
    return;
  }
  if (d.positive.empty()) {
    // y >= 5 arrives as -y <= -5, so the constant is the negated minimum, here 5. With c in [-9,
    // -5] it is 9.
    for (uint32_t k : d.negative) raise(lowerBounds, k, clampConstant(-mn));
    return;
  }
  // The loop below adds constraints for each value of c, so a wide range would multiply the
  // splits; [2, 5] counts as 4 values.
  if (mx - mn + 1 > MAX_DIFFERENCE_BOUND_VALUES) {
    throw base::ProtocolError(
        "Cannot extrapolate the clock difference %.60s - %.60s %s c with c in [%lld, %lld]: "
        "more than %lld values",
        clockText(d.positive, clockNames).c_str(), clockText(d.negative, clockNames).c_str(),
        d.strict ? "<" : "<=", static_cast<long long>(mn), static_cast<long long>(mx),
        static_cast<long long>(MAX_DIFFERENCE_BOUND_VALUES));
  }
  const auto inside = [this](uint32_t k) { return k < getDim(); };
  for (int64_t c = mn; c <= mx; ++c) {
    // The bound builder clamps c as the evaluation of the guard does; a constraint it turns
    // into "no bound" holds in every zone and needs no split.
    const RawBound bound = dbmBound(static_cast<int32_t>(c), d.strict);
    if (bound == DBM_INFINITY) continue;
    for (uint32_t a : d.positive) {
      for (uint32_t b : d.negative) {
        if (a == b || !inside(a) || !inside(b)) continue;
        // The sign of the range picks the direction. For x - y <= 3 just that bound is kept; for x
        // - y <= -2 it is the complement y - x < 2; for x - y <= 0 both are, x - y <= 0 and y - x
        // < 0.
        if (mx >= 0) differences.insert(DifferenceConstraint{a, b, bound});
        if (mn <= 0) differences.insert(DifferenceConstraint{b, a, dbmComplement(bound)});
      }
    }
  }
  // A range of [-2, 3] raises the positive clocks to 3 and the negative ones to 2. Both tables are
  // raised, as a difference is neither a pure lower nor a pure upper bound.
  if (mx >= 0) {
    for (uint32_t k : d.positive) {
      raise(lowerBounds, k, clampConstant(mx));
      raise(upperBounds, k, clampConstant(mx));
    }
  }
  if (mn <= 0) {
    for (uint32_t k : d.negative) {
      raise(lowerBounds, k, clampConstant(-mn));
      raise(upperBounds, k, clampConstant(-mn));
    }
  }
}

void NormalisationInfo::keepUnextrapolated(uint32_t clock) {
  // Raising the upper constant is enough for a single table as well, since that merge takes the
  // larger of the two.
  if (clock < getDim()) upperBounds[clock] = DBM_MAX_VALUE;
}

void NormalisationInfo::mergeInto(int32_t* table, uint32_t dim) const {
  // Tables of different sizes are merged over their common clocks; entries beyond that keep their
  // value.
  const uint32_t n = std::min(dim, getDim());
  for (uint32_t k = 0; k < n; ++k) {
    table[k] = std::max({table[k], lowerBounds[k], upperBounds[k]});
  }
}

void NormalisationInfo::mergeInto(int32_t* lower, int32_t* upper, uint32_t dim) const {
  const uint32_t n = std::min(dim, getDim());
  for (uint32_t k = 0; k < n; ++k) {
    lower[k] = std::max(lower[k], lowerBounds[k]);
    upper[k] = std::max(upper[k], upperBounds[k]);
  }
}

void NormalisationInfo::addClocksTo(uint32_t* clockSet, uint32_t dim) const {
  auto mark = [clockSet, dim](uint32_t k) {
    if (k < dim) base::setBit(clockSet, k);
  };
  for (uint32_t k = 0; k < getDim(); ++k) {
    if (std::max(lowerBounds[k], upperBounds[k]) != DBM_NO_CONSTANT) mark(k);
  }
  // A clock may take part in a difference without having a constant of its own, so both ends are
  // marked separately.
  for (const DifferenceConstraint& c : differences) {
    mark(c.i);
    mark(c.j);
  }
}

void NormalisationInfo::visitLocation(model::ControlState& location) {
  if (location.invariant) location.invariant->accept(*this);
}

void NormalisationInfo::visitEdge(model::Edge& edge) {
  if (edge.clockGuard) edge.clockGuard->accept(*this);
}

void NormalisationInfo::visitClock(verifier::ClockExpr& expression) {
  for (const verifier::ClockExpr::Item& item : expression.items) {
    ClockConstraintDescription d;
    d.strict = item.strict;
    d.positive = clocksOf(item.first.get(), getDim());
    d.negative = clocksOf(item.second.get(), getDim());
    // A constant bound gives a range of one value; otherwise the item's own range stands in for a
    // bound known only on the state.
    const std::optional<int32_t> bound = compiler::constantValue(item.bound.get());
    d.lower = bound ? *bound : item.boundRange.lower;
    d.upper = bound ? *bound : item.boundRange.upper;
    addConstraint(d);
  }
}

}  // namespace storage
