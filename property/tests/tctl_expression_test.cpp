/*
 * Tests negation, decomposition, evaluation, restriction, classification and printing of TCTL
 * expression trees on small hand-made states. The fixture builds states whose two clocks run
 * together from 0 to 10, so the expected zones can be worked out by hand. Evaluate and restrict
 * change zones in place, so the tests make new states for each check and release them at the end.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "dbm/dbm.h"
#include "property/and_or_expr.h"
#include "property/clock_expr.h"
#include "property/tctl_expression_adaptor.h"
#include "state/model_context.h"
#include "state/state_pool.h"

namespace verifier {
namespace {

using compiler::Constant;
using compiler::ExpressionRef;

// Clocks x = 1 and y = 2, one integer i; states in one location with 0 <= x = y <= 10.
class TCTLTest : public ::testing::Test {
protected:
  // Clocks are added in index order, with the reference clock t(0) at index 0; the tests rely on x
  // being 1 and y being 2.
  void SetUp() override {
    context->clocks.addClock("t(0)");
    context->clocks.addClock("x");
    context->clocks.addClock("y");
    context->integers.add("i", 0, 10, 0);
    pool.registerLocation(0, nullptr, 0);
  }

  // Returns a state the caller must release. From the origin, delay lets both clocks grow
  // together, and x <= 10 then caps y as well because x = y.
  model::GlobalState* make(int32_t i) {
    model::GlobalState* s = pool.createState();
    s->setLocationIndex(0, 0);
    s->getIntegers()[0] = i;
    dbmMakeOrigin(s->getZone(), 3);
    s->delay();
    const ClockConstraint upper{1, 0, dbmWeakBound(10)};
    s->constrain(&upper, 1);
    return s;
  }

  // x_i - x_j < b (strict) or <= b.
  static TCTLExpressionRef clock(int32_t i, int32_t j, int32_t b, bool strict) {
    return new ClockExpr(new Constant(i), new Constant(j), new Constant(b), strict);
  }
  static TCTLExpressionRef predicate(int32_t value) {
    return new TCTLExpressionAdaptor(new Constant(value));
  }

  // Declared before the pool, which is constructed from it and is destroyed first.
  base::Ref<model::ModelContext> context{new model::ModelContext};
  model::StatePool pool{*context, nullptr, 1};
};

// Looks into the negated item instead of evaluating the whole expression, so swapped clocks, bound
// and strictness are checked one by one. The state merely serves as the argument for evaluating
// constants.
TEST_F(TCTLTest, ClockNegationSwapsClocksAndFlipsBoundAndStrictness) {
  TCTLExpressionRef negated = clock(1, 2, 3, true)->negate();  // x - y < 3
  auto* c = dynamic_cast<ClockExpr*>(negated.get());
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->items.size(), 1u);
  model::GlobalState* s = make(0);
  EXPECT_EQ(c->items[0].first->evaluate(*s), 2);
  EXPECT_EQ(c->items[0].second->evaluate(*s), 1);
  EXPECT_EQ(c->items[0].bound->evaluate(*s), -3);  // y - x <= -3
  EXPECT_FALSE(c->items[0].strict);
  s->release();

  // The bound range is given by hand and is wider than the constant needs, so that the swap of its
  // ends shows.
  TCTLExpressionRef ranged =
      new ClockExpr(new Constant(1), new Constant(0), new Constant(2), false, {-4, 7});
  TCTLExpressionRef negatedRange = ranged->negate();
  const auto* n = dynamic_cast<ClockExpr*>(negatedRange.get());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->items[0].boundRange.lower, -7);
  EXPECT_EQ(n->items[0].boundRange.upper, 4);
}

// The items say x <= 5 and y > 1, so the negation is x > 5 or y <= 1, with one alternative for
// each side.
TEST_F(TCTLTest, SeveralClockItemsNegateToADisjunction) {
  std::vector<ClockExpr::Item> items;
  items.push_back({new Constant(1), new Constant(0), new Constant(5), false});
  items.push_back({new Constant(0), new Constant(2), new Constant(-1), true});
  TCTLExpressionRef both = new ClockExpr(std::move(items));
  TCTLExpressionRef negated = both->negate();
  ASSERT_NE(dynamic_cast<OrExpr*>(negated.get()), nullptr);
  std::vector<Alternative> alternatives;
  negated->decompose(alternatives);
  EXPECT_EQ(alternatives.size(), 2u);
}

// Compares pointers, so decompose has to hand back the very operands and not copies. Alternatives
// of an or are listed left to right; an and combines each left alternative with each right one,
// the left varying slowest: (p or q) and (r or s) gives pr, ps, qr, qs.
TEST_F(TCTLTest, DecomposeCountsAndOrders) {
  TCTLExpressionRef p = predicate(1);
  TCTLExpressionRef q = predicate(0);
  TCTLExpressionRef r = predicate(2);
  TCTLExpressionRef s = predicate(3);
  struct Case {
    TCTLExpressionRef expression;
    std::vector<std::vector<TCTLExpression*>> expected;
  };
  const Case cases[] = {
      {new AndExpr(p, q), {{p.get(), q.get()}}},
      {new OrExpr(p, q), {{p.get()}, {q.get()}}},
      {new AndExpr(new OrExpr(p, q), new OrExpr(r, s)),
       {{p.get(), r.get()}, {p.get(), s.get()}, {q.get(), r.get()}, {q.get(), s.get()}}},
      {new OrExpr(new AndExpr(p, q), r), {{p.get(), q.get()}, {r.get()}}},
      {p, {{p.get()}}},
  };
  for (const Case& c : cases) {
    std::vector<Alternative> alternatives;
    c.expression->decompose(alternatives);
    std::vector<std::vector<TCTLExpression*>> got;
    for (const Alternative& a : alternatives) {
      got.emplace_back();
      for (const TCTLExpressionRef& e : a) got.back().push_back(e.get());
    }
    EXPECT_EQ(got, c.expected);
  }
}

// Negating twice builds new trees, so the comparison is by verdict and by the resulting state.
TEST_F(TCTLTest, NegatingANegationGivesTheSameVerdicts) {
  const TCTLExpressionRef formulas[] = {
      new AndExpr(predicate(1), clock(1, 0, 4, false)),
      new OrExpr(predicate(0), clock(0, 1, -3, true)),
      new OrExpr(clock(1, 0, 2, true), clock(0, 1, -8, false)),
      clock(1, 2, 0, true),  // x - y < 0 never holds here
  };
  for (const TCTLExpressionRef& f : formulas) {
    TCTLExpressionRef twice = f->negate()->negate();
    // Two equal states are needed because evaluation narrows the zone it is given. They are
    // compared after a false verdict too, so the failed formula must leave both alike.
    model::GlobalState* a = make(0);
    model::GlobalState* b = make(0);
    EXPECT_EQ(f->evaluate(*a), twice->evaluate(*b));
    EXPECT_TRUE(a->equal(*b));
    a->release();
    b->release();
  }
}

// If the zone stayed at x <= 1 after the left side failed, adding x >= 3 would empty it and the or
// would be false.
TEST_F(TCTLTest, OrRestoresTheZoneBeforeTryingItsRightSide) {
  // The left side first restricts x <= 1 and then fails; the right side needs x >= 3.
  TCTLExpressionRef left = new AndExpr(clock(1, 0, 1, false), predicate(0));
  TCTLExpressionRef either = new OrExpr(left, clock(0, 1, -3, false));
  model::GlobalState* s = make(0);
  EXPECT_TRUE(either->evaluate(*s));
  // Entry i * 3 + j bounds x_i - x_j in the three-clock matrix: 0 - x <= -3 means x >= 3, and the
  // upper bound back at 10 shows that x <= 1 was undone.
  EXPECT_EQ(s->getZone()[0 * 3 + 1], dbmWeakBound(-3));
  EXPECT_EQ(s->getZone()[1 * 3 + 0], dbmWeakBound(10));
  s->release();
}

// Unlike evaluate, which settles for one side of an or, restrict keeps both parts and may
// therefore lengthen the list.
TEST_F(TCTLTest, RestrictKeepsTheSatisfyingParts) {
  StateList states{make(0), make(5)};
  // 0 * 1 is 0, and its logical negation is 1.
  TCTLExpressionRef alwaysTrue = new TCTLExpressionAdaptor(new compiler::NotExpression(
      new compiler::Product(new Constant(0), new Constant(1))));  // always true
  TCTLExpressionRef ends = new OrExpr(clock(1, 0, 2, false), clock(0, 1, -8, false));
  TCTLExpressionRef both = new AndExpr(alwaysTrue, ends);
  both->restrict(states);
  ASSERT_EQ(states.size(), 4u);  // each state splits into x <= 2 and x >= 8
  // The parts of one state stay together, left side first, so the third entry is the first part of
  // the state with i = 5.
  auto it = states.begin();
  EXPECT_EQ((*it)->getZone()[1 * 3 + 0], dbmWeakBound(2));
  ++it;
  EXPECT_EQ((*it)->getZone()[0 * 3 + 1], dbmWeakBound(-8));
  ++it;
  EXPECT_EQ((*it)->getIntegers()[0], 5);
  // The list holds plain pointers, so the survivors must be released by hand.
  for (model::GlobalState* s : states) s->release();

  StateList none{make(0)};
  // The negation of x < 20 is x >= 20, while the zone ends at 10. Restrict releases the state it
  // drops, so nothing is left to release here.
  clock(1, 0, 20, true)->negate()->restrict(none);  // x >= 20 is impossible here
  EXPECT_TRUE(none.empty());
}

// For an or, isConstraint depends on operand order: a predicate on the left with a clock
// constraint on the right counts as one zone, since the predicate's value decides which side
// applies; the swapped pair does not. One clock operand is enough to make an expression
// non-discrete.
TEST_F(TCTLTest, DiscreteAndConstraintClassification) {
  struct Case {
    TCTLExpressionRef e;
    bool discrete;
    bool constraint;
  };
  const Case cases[] = {
      {predicate(1), true, true},
      {clock(1, 0, 3, true), false, true},
      {new AndExpr(predicate(1), clock(1, 0, 3, true)), false, true},
      {new OrExpr(predicate(1), clock(1, 0, 3, true)), false, true},
      {new OrExpr(clock(1, 0, 3, true), predicate(1)), false, false},
      {new OrExpr(predicate(1), predicate(0)), true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.e->isDiscrete(), c.discrete);
    EXPECT_EQ(c.e->isConstraint(), c.constraint);
  }
  EXPECT_TRUE(predicate(1)->kindFlag());
  EXPECT_FALSE(clock(1, 0, 3, true)->kindFlag());
}

// Predicates print nothing, which leaves the bare "( and )", and the null right side appears as
// (NULL).
TEST_F(TCTLTest, PrintWritesTheConnectives) {
  std::ostringstream out;
  OrExpr(new AndExpr(predicate(1), predicate(2)), nullptr).print(out);
  EXPECT_EQ(out.str(), "(( and ) or (NULL))");
}

}  // namespace
}  // namespace verifier
