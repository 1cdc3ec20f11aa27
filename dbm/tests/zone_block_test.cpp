/*
 * Checks ZoneBlock against zones that TestZone parses and closes without the library, so a closure
 * fault in the library cannot hide in the expected values. Blocks made on the heap sit in a
 * ZonePtr, while a zone laid over a vector's words stays a raw pointer because the vector owns the
 * memory. The cases run from construction and copying through tightening, intersection and
 * weakening to a round trip through the compact encoding, and end with a dimension too large for
 * eight bits.
 */
#include "dbm/zone_block.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "dbm/tests/test_zone.h"

namespace {

// The matrix lies behind the object in one raw allocation, so blocks must go back through release
// and not through a plain delete.
struct ZoneDeleter {
  void operator()(ZoneBlock* z) const { ZoneBlock::release(z); }
};
using ZonePtr = std::unique_ptr<ZoneBlock, ZoneDeleter>;

// The parsed matrix is already closed, which ZoneBlock expects between calls. The block is created
// unfilled because the copy writes all dim * dim entries.
ZonePtr makeZone(const char* text, const std::vector<std::string>& clocks) {
  const TestZone t = TestZone::parse(text, clocks);
  ZonePtr z(ZoneBlock::create(t.dim(), false));
  std::copy(t.matrix().begin(), t.matrix().end(), z->getMatrix());
  return z;
}

const std::vector<std::string> XY = {"x", "y"};

TEST(ZoneBlock, CreateInitialiseCopyAndAssign) {
  ZonePtr z(ZoneBlock::create(3, true));
  EXPECT_EQ(z->getDim(), 3u);
  EXPECT_EQ(z->sizeInWords(), 10u);
  EXPECT_FALSE(z->isEmpty());
  const TestZone unconstrained(XY);
  EXPECT_TRUE(
      std::equal(unconstrained.matrix().begin(), unconstrained.matrix().end(), z->getMatrix()));

  // Laid over words that belong to a larger block.
  std::vector<uint32_t> words(2 + ZoneBlock::sizeInWords(3), 0xabababab);
  // The vector has 12 words and the zone takes the 10 from index 1, so the first and last words
  // act as guards against writes outside the block.
  ZoneBlock* inPlace = ZoneBlock::initialise(words.data() + 1, 3, true);
  EXPECT_EQ(words[1], 3u);
  EXPECT_EQ(words.front(), 0xababababu);
  EXPECT_EQ(words.back(), 0xababababu);
  EXPECT_TRUE(*inPlace == *z);

  ZonePtr bounded = makeZone("x<=3, y-x<2", XY);
  ZonePtr copy(bounded->copy());
  EXPECT_TRUE(*copy == *bounded);
  inPlace->assign(*bounded);
  EXPECT_TRUE(*inPlace == *bounded);
  EXPECT_FALSE(*inPlace == *z);
}

TEST(ZoneBlock, EqualityNeedsTheSameDimension) {
  ZonePtr a(ZoneBlock::create(2, true)), b(ZoneBlock::create(3, true));
  EXPECT_FALSE(*a == *b);
  a->makeOrigin();
  ZonePtr c(ZoneBlock::create(2, true));
  EXPECT_FALSE(*a == *c);
  c->makeOrigin();
  EXPECT_TRUE(*a == *c);
}

TEST(ZoneBlock, TightenBuildsTheBoundAndClampsTheConstant) {
  struct Case {
    const char* zone;
    uint32_t i, j;
    int32_t c;
    bool strict;
    bool nonEmpty;
    const char* result;  // when non-empty
  };
  // Results list the finite entries row by row after closure. In the second case x - y < -1 and x
  // >= 0 give y > 1, and in the third x < 3 meets x >= 3 and leaves nothing.
  const Case cases[] = {
      {"true", 1, 0, 3, false, true, "x<=3, x-y<=3"},
      {"true", 1, 2, -1, true, true, "y>1, x-y<-1"},
      {"x>=3", 1, 0, 3, true, false, nullptr},
      {"x<=5", 1, 0, DBM_MAX_CONSTANT + 1, false, true, "x<=5, x-y<=5"},  // no bound: unchanged
      {"x<=5", 0, 1, -(1 << 30), false, false, nullptr},                  // x >= 2^30 cannot hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ZonePtr z = makeZone(c.zone, XY);
    EXPECT_EQ(z->tighten(c.i, c.j, c.c, c.strict), c.nonEmpty);
    EXPECT_EQ(z->isEmpty(), !c.nonEmpty);
    if (c.nonEmpty) {
      std::ostringstream out;
      z->print(out, TestZone(XY).clockNames());
      EXPECT_EQ(out.str(), c.result);
    }
  }
}

TEST(ZoneBlock, IntersectCompareAndWeakenedCopy) {
  ZonePtr a = makeZone("x<3, y<=4", XY), b = makeZone("x>=1", XY);
  EXPECT_EQ(a->compare(*b), RELATION_DIFFERENT);
  ZonePtr both(a->copy());
  EXPECT_TRUE(both->intersectWith(*b));
  EXPECT_EQ(a->compare(*both), RELATION_SUPERSET);
  EXPECT_EQ(both->compare(*a), RELATION_SUBSET);
  EXPECT_EQ(a->compare(*a), RELATION_EQUAL);

  // Only x < 3 is weakened: the difference x - y < 3, which closure derived from it and y >= 0,
  // stays strict.
  ZonePtr weakened(a->weakenedCopy());
  EXPECT_TRUE(*weakened == *makeZone("x<=3, x-y<3, y<=4", XY));

  ZonePtr disjoint = makeZone("x>=3", XY);
  EXPECT_FALSE(both->intersectWith(*disjoint));
  EXPECT_TRUE(both->isEmpty());
  EXPECT_EQ(both->getMatrix()[0], -1);
}

TEST(ZoneBlock, WeakeningKeepsImpliedStrictness) {
  // x - y < 1 and y <= 2 imply x < 3 strictly: that bound stays strict.
  ZonePtr z = makeZone("x<3, x-y<1, y<=2", XY);
  ZonePtr weakened(z->weakenedCopy());
  EXPECT_TRUE(*weakened == *z);
  // With x - y <= 1 the other bounds imply only x <= 3 (raw 3 + 5 - 1 = 7), so the strict x < 3 is
  // free to weaken.
  ZonePtr loose = makeZone("x<3, x-y<=1, y<=2", XY);
  ZonePtr w2(loose->weakenedCopy());
  EXPECT_TRUE(*w2 == *makeZone("x<=3, x-y<=1, y<=2", XY));
}

TEST(ZoneBlock, EncodingRoundTrip) {
  ZonePtr z = makeZone("x>1, x-y<=2, y<5", XY);
  std::vector<uint32_t> block;
  auto allocate = [](uint32_t words, void* context) {
    auto* v = static_cast<std::vector<uint32_t>*>(context);
    v->assign(words, 0);
    return v->data();
  };
  z->encode(true, true, allocate, &block, 1);
  // Word 0 is the reserved one, so the encoding starts at word 1.
  ZonePtr back(ZoneBlock::createFromEncoding(block.data() + 1));
  EXPECT_TRUE(*back == *z);
}

TEST(ZoneBlock, DimensionsBeyondEightBits) {
  // 299 clocks: a dimension word of 8 bits would lose the size of the matrix.
  const uint32_t dim = 300;
  ZonePtr z(ZoneBlock::create(dim, true));
  EXPECT_EQ(z->getDim(), dim);
  EXPECT_EQ(z->sizeInWords(), dim * dim + 1);
  ASSERT_TRUE(z->tighten(dim - 1, 0, 7, false));
  ASSERT_TRUE(z->tighten(1, dim - 1, 0, false));
  EXPECT_EQ(z->getMatrix()[1 * dim + 0], dbmWeakBound(7));  // x1 <= x299 <= 7
  ZonePtr copy(z->copy());
  EXPECT_TRUE(*copy == *z);

  // Scratch clock sets and bit matrices of this size live on the heap.
  const ClockConstraint list[] = {{2, 0, dbmWeakBound(3)}, {0, 3, dbmWeakBound(-1)}};
  EXPECT_TRUE(dbmTightenList(copy->getMatrix(), dim, list, 2));
  EXPECT_EQ(copy->getMatrix()[3 * dim + 2], DBM_INFINITY);
  EXPECT_EQ(copy->getMatrix()[2 * dim + 3], dbmWeakBound(2));  // x2 <= 3, x3 >= 1
  std::vector<uint32_t> block;
  copy->encode(
      true, true,
      [](uint32_t words, void* context) {
        auto* v = static_cast<std::vector<uint32_t>*>(context);
        v->assign(words, 0);
        return v->data();
      },
      &block, 0);
  ZonePtr back(ZoneBlock::createFromEncoding(block.data()));
  EXPECT_TRUE(*back == *copy);

  // x1 >= 8 contradicts x1 <= 7: raw 15 + -15 - 1 = -1 falls below (0, <=).
  EXPECT_FALSE(z->tighten(0, 1, -8, false));
}

}  // namespace
