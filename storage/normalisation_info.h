// The clock constants that the extrapolation of zones must respect: per clock the largest
// constant of a lower-bound and of an upper-bound comparison, and the difference constraints
// x_i - x_j < c or <= c on which zones are split before they are extrapolated. Filled by walking
// the compiled model and the property. Between calls both tables have one entry per clock of
// the dimension given at creation, entry 0 (the reference clock) is 0, and every entry is
// DBM_NO_CONSTANT or a constant in [-(DBM_MAX_CONSTANT + 1), DBM_MAX_CONSTANT + 1], except an
// entry set to DBM_MAX_VALUE by keepUnextrapolated.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "dbm/raw_bound.h"
#include "model/model_visitor.h"
#include "property/tctl_expression.h"

namespace model {
class ClockRegistry;
class ModelContext;
}  // namespace model

namespace storage {

// x_i - x_j bounded by the raw bound `bound`. Ordered by i, then j, then bound.
struct DifferenceConstraint {
  uint32_t i;
  uint32_t j;
  RawBound bound;

  auto operator<=>(const DifferenceConstraint&) const = default;
};

// What a walk reports for one clock constraint: the sum of the clocks in `positive` minus the
// sum of those in `negative` is below (strict) or at most a constant in [lower, upper]. A
// constraint whose clock is only known at run time lists every clock it may name.
struct ClockConstraintDescription {
  bool strict;
  std::vector<uint32_t> positive;
  std::vector<uint32_t> negative;
  int32_t lower;
  int32_t upper;
};

// The largest number of values a bound of a difference constraint may range over. Every value
// becomes a constraint of its own, and so a split of every zone that straddles it: beyond this
// the search would drown in split filters, so such a model or property is refused.
constexpr int64_t MAX_DIFFERENCE_BOUND_VALUES = 256;

// A value type: copied freely, owned by whoever holds it (the checker, each filter).
class NormalisationInfo : public model::ModelVisitor, public verifier::TCTLVisitor {
public:
  // Tables for every clock of a model (at least the reference clock), whose clock names the
  // messages use.
  explicit NormalisationInfo(const model::ModelContext& context);
  // Tables for `dim` clocks (at least 1).
  explicit NormalisationInfo(uint32_t dim);

  uint32_t getDim() const { return static_cast<uint32_t>(lowerBounds.size()); }
  // A copy with tables for `dim` clocks: entries beyond the old size are DBM_NO_CONSTANT,
  // entries beyond the new one are dropped, and so are the difference constraints on them.
  NormalisationInfo withDim(uint32_t dim) const;

  // Raises the constants of the clocks and records the difference constraints that the
  // described constraint compares with:
  // - an upper bound (no negative clock) raises upperBounds of the positive clocks to the
  //   largest value of the range;
  // - a lower bound (no positive clock) raises lowerBounds of the negative clocks to minus the
  //   smallest value;
  // - a difference raises both tables of the positive clocks to the largest value when it is
  //   not negative, and of the negative clocks to minus the smallest value when that is not
  //   negative, and inserts x_a - x_b (bound) for every value when the largest is not negative
  //   and its complement x_b - x_a when the smallest is not positive.
  // Constants are clamped to DBM_MAX_CONSTANT + 1 in size, as the zone library clamps them, and
  // clocks outside the tables are ignored. Throws base::ProtocolError, naming the constraint and
  // changing nothing, when a difference's bound ranges over more than
  // MAX_DIFFERENCE_BOUND_VALUES values.
  void addConstraint(const ClockConstraintDescription& description);

  // Marks a clock that must never be extrapolated (the clock that measures the cost of fastest
  // traces): its upper-bound constant becomes DBM_MAX_VALUE, larger than any bound in a zone.
  void keepUnextrapolated(uint32_t clock);

  // table[k] := max(table[k], lowerBounds[k], upperBounds[k]) for k < min(dim, getDim()).
  void mergeInto(int32_t* table, uint32_t dim) const;
  // The same for separate lower and upper tables.
  void mergeInto(int32_t* lower, int32_t* upper, uint32_t dim) const;

  // Sets the bit of every clock this info constrains in a clock set of dbmClockSetWords(dim)
  // words: the clocks with a constant in either table and both clocks of every difference
  // constraint. Clocks at or beyond dim are left out.
  void addClocksTo(uint32_t* clockSet, uint32_t dim) const;

  bool operator==(const NormalisationInfo& other) const {
    return lowerBounds == other.lowerBounds && upperBounds == other.upperBounds &&
           differences == other.differences;
  }

  // Walks: a location's invariant, an edge's clock guard, and each item of a clock
  // constraint expression (other TCTL nodes have nothing to record).
  void visitLocation(model::ControlState& location) override;
  void visitEdge(model::Edge& edge) override;
  void visitClock(verifier::ClockExpr& expression) override;

  std::vector<int32_t> lowerBounds;
  std::vector<int32_t> upperBounds;
  std::set<DifferenceConstraint> differences;
  // The names of the clocks for messages; null: clocks are named by number. Not owned.
  const model::ClockRegistry* clockNames = nullptr;
};

}  // namespace storage
