/*
 * Checks the compact zone encoding by comparing what is read from encoded words with the same
 * operation on plain matrices. Zones are encoded into a vector through an allocator callback, then
 * decoded, compared, related and joined in every combination of the two encoding options. Further
 * tests fix the exact words of small encodings, the limits of 16-bit storage, when a relation
 * needs the scratch matrix, and how mismatched dimensions and invalid formats are handled.
 * Reserved words may precede an encoding, so readers are given the address after them.
 */
#include "dbm/zone_encoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <type_traits>
#include <vector>

#include "base/bit_set.h"
#include "base/data_allocator.h"
#include "base/version.h"
#include "dbm/tests/test_zone.h"

namespace {

// The storages hand their pools to the encoder through this adapter.
static_assert(std::is_same_v<decltype(&base::allocateWords), WordAllocator>);

// An encoding in a vector; the allocator context records the requested size.
struct Encoded {
  std::vector<uint32_t> block;
  uint32_t reserved = 0;
  const uint32_t* words() const { return block.data() + reserved; }
  // The vector holds exactly the words the encoder asked for, so comparing this with encodedSize
  // shows a request that is too large or too small.
  uint32_t size() const { return static_cast<uint32_t>(block.size()) - reserved; }
  uint32_t header() const { return words()[0]; }
  // The three bits above the 16-bit dimension: 0x450003 gives 0x45 & 7 = 5.
  uint32_t format() const { return (header() >> 16) & 7; }
};

uint32_t* allocateIntoVector(uint32_t words, void* context) {
  auto* encoded = static_cast<Encoded*>(context);
  encoded->block.assign(words, 0xdeadbeef);  // garbage, so that unwritten words show
  return encoded->block.data();
}

// The encoder returns the start of the whole block, reserved words included, which is why the
// result is compared with the vector's own data pointer.
Encoded encode(const TestZone& z, bool minimalGraph, bool sixteenBit, uint32_t reserved = 0) {
  Encoded e;
  e.reserved = reserved;
  uint32_t* block =
      encodeZone(z.data(), z.dim(), minimalGraph, sixteenBit, allocateIntoVector, &e, reserved);
  EXPECT_EQ(block, e.block.data());
  return e;
}

TestZone decode(const Encoded& e, const std::vector<std::string>& clocks) {
  TestZone z(clocks);
  EXPECT_EQ(decodeZone(z.data(), e.words()), z.dim());
  return z;
}

// A zone of dim - 1 clocks whose every entry belongs to its minimal graph: 1 <= x_i <= 2k,
// x_i - x_j <= k + r_ij with r_ij in [0, k/2), so that no sum of two entries implies a third.
// With impliedEvery = n, every n-th difference is instead the bound 2k - 1 that x_i <= 2k and
// x_j >= 1 imply, and drops out of the graph.
TestZone denseZone(std::mt19937& rng, uint32_t dim, int32_t k, uint32_t impliedEvery = 0) {
  // Needs k >= 2, since k / 2 is the modulus. With k = 40 the differences lie in 40..59, while a
  // detour over another clock costs at least 80 and one over the reference clock 80 - 1 = 79, so
  // nothing gets tighter.
  TestZone z(TestZone::defaultClocks(dim));
  for (uint32_t i = 0; i < dim; ++i)
    for (uint32_t j = 0; j < dim; ++j) {
      if (i == j) continue;
      if (i == 0)
        z.at(i, j) = weak(-1);
      else if (j == 0)
        z.at(i, j) = weak(2 * k);
      else if (impliedEvery != 0 && (i * dim + j) % impliedEvery == 0)
        z.at(i, j) = weak(2 * k - 1);
      else
        z.at(i, j) = weak(k + static_cast<int32_t>(rng() % static_cast<uint32_t>(k / 2)));
    }
  // Closing a copy must change nothing, which proves that the entries written above are already
  // canonical. Implied entries pass as well, because they equal the sum that implies them.
  TestZone closed = z;
  EXPECT_TRUE(naiveClose(closed.data(), dim));
  EXPECT_EQ(closed, z);
  return z;
}

TEST(ZoneEncoding, RoundTripsAndRelationsAgreeWithTheDecodedZones) {
  std::mt19937 rng(23);
  std::set<uint32_t> formats;
  for (uint32_t dim : {1u, 2u, 3u, 4u, 5u, 6u, 17u, 40u}) {
    const std::vector<std::string> clocks = TestZone::defaultClocks(dim);
    for (int round = 0; round < (dim > 6 ? 30 : 150); ++round) {
      // Small constants fit 16 bits, large ones do not.
      const int32_t maxConstant = round % 3 == 2 ? 20000 : 5;
      // Every tenth round takes a dense zone, whose minimal graph keeps all entries off the
      // diagonal; random zones often have far fewer stored constraints.
      const TestZone z = round % 10 == 9 && dim >= 3 ? denseZone(rng, dim, 40)
                                                     : TestZone::random(rng, dim, maxConstant);
      // Equal, looser, tighter and unrelated zones to compare with.
      std::vector<TestZone> others = {z, TestZone::random(rng, dim, maxConstant)};
      // Entry (1, 0) exists only when there is at least one clock.
      if (dim >= 2) {
        TestZone looser = z, tighter = z;
        dbmDelay(looser.data(), dim);
        dbmTighten(tighter.data(), dim, 1, 0, weak(2));
        // Tightening to x <= 2 can empty the zone. The library call does not touch the closed flag
        // of TestZone, so isEmpty notices this through the mark in D[0][0].
        for (const TestZone& o : {looser, tighter})
          if (!o.isEmpty()) others.push_back(o);
      }
      for (int form = 0; form < 4; ++form) {
        // Bit 0 of form asks for the minimal graph and bit 1 for 16-bit values, so form 3 asks for
        // both.
        const bool minimalGraph = form & 1, sixteenBit = form & 2;
        const uint32_t reserved = static_cast<uint32_t>(rng() % 3);
        const Encoded e = encode(z, minimalGraph, sixteenBit, reserved);
        formats.insert(e.format());
        auto what = [&] {
          return "zone \"" + z.str() + "\" dim " + std::to_string(dim) + " form " +
                 std::to_string(form);
        };
        ASSERT_EQ(encodedSize(e.words()), e.size()) << what();
        ASSERT_EQ(encodedDim(e.words()), dim) << what();
        ASSERT_EQ(decode(e, clocks), z) << what();
        ASSERT_TRUE(encodedEquals(z.data(), dim, e.words())) << what();
        // Filled with a pattern so that a result depending on old scratch contents would show up.
        std::vector<int32_t> scratch(dim * dim, 0x5a5a5a5a);
        for (const TestZone& o : others) {
          ASSERT_EQ(encodedEquals(o.data(), dim, e.words()), o == z) << what() << " vs " << o.str();
          ASSERT_EQ(encodedRelation(o.data(), dim, e.words(), scratch.data()),
                    dbmCompare(o.data(), z.data(), dim))
              << what() << " vs " << o.str();
          // The hull is written into its first argument, so each side works on its own copy of o.
          TestZone hull = o, expected = o;
          encodedHull(hull.data(), dim, e.words(), scratch.data());
          dbmHullWith(expected.data(), z.data(), dim);
          ASSERT_EQ(hull, expected) << what() << " hull with " << o.str();
        }
        if (minimalGraph && dim >= 3) {
          // The precomputed graph gives the same words and the same answers.
          std::vector<uint32_t> bits(dbmBitMatrixWords(dim));
          const uint32_t count = minimalStoredConstraints(z.data(), dim, bits.data());
          Encoded again;
          again.reserved = reserved;
          encodeZoneWithGraph(z.data(), dim, bits.data(), count, sixteenBit, allocateIntoVector,
                              &again, reserved);
          ASSERT_EQ(std::vector<uint32_t>(again.words(), again.words() + again.size()),
                    std::vector<uint32_t>(e.words(), e.words() + e.size()))
              << what();
          for (const TestZone& o : others) {
            std::vector<uint32_t> otherBits(dbmBitMatrixWords(dim));
            const uint32_t otherCount = minimalStoredConstraints(o.data(), dim, otherBits.data());
            // The graph passed here is that of o, not of the encoded zone, since o is the matrix
            // being compared.
            ASSERT_EQ(
                encodedEqualsWithGraph(o.data(), dim, otherBits.data(), otherCount, e.words()),
                o == z)
                << what() << " vs " << o.str();
          }
        }
      }
    }
  }
  // Each valid format must have turned up, or the loop above has left a reader branch untested.
  EXPECT_EQ(formats, (std::set<uint32_t>{0, 1, 4, 5, 6, 7}));
}

TEST(ZoneEncoding, ExactWordsOfTheShortForms) {
  struct Case {
    const char* zone;
    uint32_t clocks;
    bool minimalGraph, sixteenBit;
    std::vector<uint32_t> words;
  };
  // The first word holds the dimension in its low 16 bits, the format from bit 16 and the
  // constraint count from bit 22. For x <= 3 with two clocks, the raw bound 7 is followed by bit 1
  // * 3 + 0 = 3 of the bit matrix; x - y <= 3 is implied and not stored. In 16-bit matrices
  // infinity is 0x7ffe, and entries go row by row with the lower half of a word first.
  const Case cases[] = {
      {"true", 0, true, true, {1}},         // no clocks: the dimension alone
      {"true", 2, true, false, {0x60003}},  // the unconstrained zone
      {"true", 3, true, true, {0x60004}},
      {"true", 16, true, false, {0x60011}},
      {"true", 1, false, false, {0x60002}},
      // dim 2: the matrix, in 16 bits whenever both entries fit, whatever was asked
      {"x<=5", 1, true, false, {0x10002, 1 | 11u << 16}},
      {"x>=2", 1, false, false, {0x10002, static_cast<uint16_t>(-3) | 0x7ffeu << 16}},
      {"x<=20000", 1, true, true, {2, 1, 40001}},
      // one stored constraint, x <= 3: a bit matrix (ties go to it), then in 16 bits
      {"x<=3", 2, true, false, {0x440003, 7, 1u << 3}},
      {"x<=3", 2, true, true, {0x450003, 7, 1u << 3}},
      // with 16 clocks the couple index is shorter than the bit matrix; w = 1 (8-bit indices)
      {"x<=3", 16, true, false, {0x4e0011, 7, 1}},
      // not minimal: the whole matrix without its diagonal
      {"x<=3", 2, false, true, {0x10003, 1 | 1u << 16, 7 | 7u << 16, 0x7ffe | 0x7ffeu << 16}},
  };
  for (const Case& c : cases) {
    // defaultClocks takes a dimension, which counts the reference clock, hence the + 1.
    const std::vector<std::string> clocks = TestZone::defaultClocks(c.clocks + 1);
    SCOPED_TRACE(std::string(c.zone) + " with " + std::to_string(c.clocks) + " clocks");
    const TestZone z = TestZone::parse(c.zone, clocks);
    const Encoded e = encode(z, c.minimalGraph, c.sixteenBit);
    EXPECT_EQ(e.block, c.words);
    EXPECT_EQ(encodedSize(e.words()), c.words.size());
    if (z.dim() >= 1) {
      EXPECT_EQ(decode(e, clocks), z);
      EXPECT_TRUE(encodedEquals(z.data(), z.dim(), e.words()));
    }
  }
}

TEST(ZoneEncoding, SixteenBitBoundaries) {
  struct Case {
    const char* zone;
    bool fits;
  };
  const Case cases[] = {
      {"x<=16382", true},           // raw 32765
      {"x<=16383", false},          // raw 32767
      {"x>16383", true},            // raw -32766
      {"x>=16384", false},          // raw -32767
      {"x-y<16383", false},         // raw 32766 would read back as infinity
      {"x<=8192, y<=8191", false},  // 16385 | 16383 reaches 32767 although each fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const TestZone z = TestZone::parse(c.zone, {"x", "y"});
    for (bool minimalGraph : {false, true}) {
      const Encoded e = encode(z, minimalGraph, true);
      // The lowest format bit marks 16-bit values both for whole matrices and for minimal graphs,
      // so one test serves both settings.
      EXPECT_EQ((e.header() >> 16) & 1, c.fits ? 1u : 0u);
      // A zone that does not fit must fall back to 32 bits and still decode exactly.
      EXPECT_EQ(decode(e, {"x", "y"}), z);
    }
  }
}

TEST(ZoneEncoding, ManyConstraintsPutTheCountInTheSecondWord) {
  std::mt19937 rng(29);
  // Dimension 40 has 1560 entries off the diagonal. Every fourth difference is implied, which
  // drops 342 and leaves 1218, more than the 1023 that the ten header bits can count.
  const TestZone z = denseZone(rng, 40, 40, 4);
  std::vector<uint32_t> bits(dbmBitMatrixWords(40));
  const uint32_t count = minimalStoredConstraints(z.data(), 40, bits.data());
  ASSERT_GE(count, 1024u);
  const Encoded e = encode(z, true, false);
  EXPECT_EQ(e.header() & 0xffff, 40u);
  EXPECT_EQ(e.format(), 4u);
  EXPECT_EQ(e.header() >> 21, 1u);  // the count bit, and no count in the header
  EXPECT_EQ(e.words()[1], count);
  // The header, the count word, one 32-bit word for each constraint and the bit matrix.
  EXPECT_EQ(e.size(), 2 + count + dbmBitMatrixWords(40));
  EXPECT_TRUE(decode(e, TestZone::defaultClocks(40)) == z);
  TestZone looser = z;
  // Every clock had the upper bound 80, so letting time pass gives a strictly larger zone.
  dbmDelay(looser.data(), 40);
  std::vector<int32_t> scratch(40 * 40);
  EXPECT_EQ(encodedRelation(looser.data(), 40, e.words(), scratch.data()), RELATION_SUPERSET);
  EXPECT_EQ(encodedRelation(z.data(), 40, e.words(), scratch.data()), RELATION_EQUAL);
}

TEST(ZoneEncoding, RelationDecodesOnlyWhenTheStoredConstraintsLeaveItOpen) {
  const std::vector<std::string> clocks = {"x", "y", "z"};
  const TestZone stored = TestZone::parse("x<=4, y<=5, x-z<=1", clocks);
  const Encoded e = encode(stored, true, false);
  // Only the minimal graph forms leave entries out, so only with them does the question of
  // decoding arise.
  ASSERT_GE(e.format(), 4u);
  struct Case {
    const char* zone;
    Relation relation;
    bool decodes;
    Relation insideOrNot;  // with tellEqual false, which never decodes an inside zone
  };
  // A tighter stored bound rules out a superset and a looser one rules out a subset, so a zone
  // with either kind of evidence against both is settled at once. If no stored bound is tighter,
  // an entry off the graph still may be, as z <= 7 is in the last case, and only the full matrix
  // can tell.
  const Case cases[] = {
      // tighter on a stored bound
      {"x<=3, y<=5, x-z<=1", RELATION_SUBSET, false, RELATION_SUBSET},
      // tighter on one, looser on another
      {"x<=3, y<=6, x-z<=1", RELATION_DIFFERENT, false, RELATION_DIFFERENT},
      {"x<=4, y<=6, x-z<=1", RELATION_SUPERSET, true, RELATION_SUPERSET},
      {"x<=4, y<=5, x-z<=1", RELATION_EQUAL, true, RELATION_SUBSET},
      // tighter only off the graph
      {"x<=4, y<=5, x-z<=1, z<=7", RELATION_SUBSET, true, RELATION_SUBSET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    const TestZone z = TestZone::parse(c.zone, clocks);
    std::vector<int32_t> scratch(16, 0x5a5a5a5a);
    EXPECT_EQ(encodedRelation(z.data(), 4, e.words(), scratch.data()), c.relation);
    // Decoding writes the scratch matrix, so a changed pattern reveals that it took place.
    EXPECT_EQ(scratch != std::vector<int32_t>(16, 0x5a5a5a5a), c.decodes);
    std::vector<int32_t> untouched(16, 0x5a5a5a5a);
    // Without tellEqual an equal zone counts as a subset: having no looser stored bound is enough
    // for inclusion. Decoding remains necessary when some bound is looser and none is tighter, to
    // tell a superset from a different zone.
    EXPECT_EQ(encodedRelation(z.data(), 4, e.words(), untouched.data(), false), c.insideOrNot);
    EXPECT_EQ(untouched != std::vector<int32_t>(16, 0x5a5a5a5a),
              c.insideOrNot == RELATION_SUPERSET);
  }
}

TEST(ZoneEncoding, EncodesIntoAWordPoolAfterReservedWords) {
  base::DataAllocator pool;
  const TestZone z = TestZone::parse("x>1, x-y<=2, y<5", {"x", "y"});
  uint32_t* block = encodeZone(z.data(), z.dim(), true, true, base::allocateWords, &pool, 3);
  const uint32_t size = encodedSize(block + 3);
  TestZone back({"x", "y"});
  EXPECT_EQ(decodeZone(back.data(), block + 3), 3u);
  EXPECT_EQ(back, z);
  // encodedSize counts from the header on, so the three reserved words must be added to give back
  // the whole block.
  pool.deallocate(block, 3 + size);
}

TEST(ZoneEncoding, DimensionOneAndMismatchedDimensions) {
  const TestZone one({}), two = TestZone::parse("x<=1", {"x"});
  const Encoded e = encode(one, true, true);
  int32_t scratch[4];
  EXPECT_TRUE(encodedEquals(one.data(), 1, e.words()));
  EXPECT_EQ(encodedRelation(one.data(), 1, e.words(), scratch), RELATION_EQUAL);
  // A different dimension is an ordinary negative answer for these readers, in both directions,
  // and not an error.
  EXPECT_FALSE(encodedEquals(two.data(), 2, e.words()));
  EXPECT_EQ(encodedRelation(two.data(), 2, e.words(), scratch), RELATION_DIFFERENT);
  const Encoded f = encode(two, true, true);
  EXPECT_FALSE(encodedEquals(one.data(), 1, f.words()));
  EXPECT_EQ(encodedRelation(one.data(), 1, f.words(), scratch), RELATION_DIFFERENT);
}

// Formats 2 and 3 only come from a corrupted store; every reader stops the process.
TEST(ZoneEncodingDeathTest, InvalidFormatsEndTheProcess) {
  const TestZone z = TestZone::parse("x<=1", {"x", "y"});
  int32_t target[9];
  for (uint32_t format : {2u, 3u}) {
    // A header for dimension 3 with the invalid format in bits 16 to 18, such as 0x20003. The
    // target holds the nine entries of that dimension and serves the relation call as scratch.
    const uint32_t words[4] = {3 | format << 16, 1, 1, 1};
    EXPECT_EXIT(decodeZone(target, words), testing::ExitedWithCode(2),
                "^\x1b\\[1;31mZelkova " ZK_VERSION " fatal error: invalid encoded DBM to "
                "read\x1b\\[0;0m\n$");
    EXPECT_EXIT(encodedEquals(z.data(), 3, words), testing::ExitedWithCode(2),
                "fatal error: invalid encoded DBM to compare with\x1b");
    EXPECT_EXIT(encodedRelation(z.data(), 3, words, target), testing::ExitedWithCode(2),
                "fatal error: invalid encoded DBM to compute relation with\x1b");
  }
}

}  // namespace
