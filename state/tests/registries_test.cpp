/*
 * Exercises the registry of named, bounded variables and the test for hidden meta names. The
 * registry tests take a registry from a fresh model context, fill it through add, and check that
 * returned indices, lookups by index or name, and refusals agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "state/model_context.h"
#include "state/runtime_error.h"

namespace model {
namespace {

TEST(VariableRegistry, DuplicateNameIsRefused) {
  base::Ref<model::ModelContext> context{new model::ModelContext};
  VariableRegistry& metas = context->metas;
  EXPECT_EQ(metas.add("#depth", 0, 100, 0), 0);
  try {
    metas.add("#depth", 0, 100, 0);
    FAIL() << "duplicate accepted";
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Duplicate variables added to VariableInfo.");
  }
  EXPECT_EQ(metas.size(), 1u);
}

// Names are hashed: every one stays findable while the table grows, moves and is cleared.
TEST(VariableRegistry, NamesAreFoundWhileTheRegistryGrows) {
  base::Ref<model::ModelContext> context{new model::ModelContext};
  VariableRegistry& ints = context->integers;
  for (int32_t k = 0; k < 1000; ++k) {
    ASSERT_EQ(ints.add("a[" + std::to_string(k) + "]", 0, k, 0), k);
  }
  VariableRegistry moved = std::move(ints);
  // Growth starts at 64 buckets, so a[64], the 65th entry, forces the second rehash; 63 and 64 lie
  // on either side of it.
  for (int32_t k : {0, 63, 64, 500, 999}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(moved.find("a[" + std::to_string(k) + "]").upper, k);
  }
  EXPECT_THROW(moved.add("a[64]", 0, 1, 0), RuntimeError);
  EXPECT_THROW(moved.find("a[1000]"), RuntimeError);
  moved.clear();
  // The name was refused before clear; index 0 now shows that the entries and the hash chains were
  // both emptied.
  EXPECT_EQ(moved.add("a[64]", 0, 1, 0), 0);
}

TEST(VariableRegistry, GetAndFindReportIndexOutOfRange) {
  base::Ref<model::ModelContext> context{new model::ModelContext};
  VariableRegistry& ints = context->integers;
  ints.add("i", -3, 3, 1);
  ints.add("j", 0, 1, 0);
  EXPECT_EQ(ints.get(1).name, "j");
  EXPECT_EQ(ints.find("i").initial, 1);
  EXPECT_EQ(ints.find("i").lower, -3);
  // With two entries, 2 is the first index past the end, and -1 turns into a huge unsigned value.
  for (int32_t index : {2, -1}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(ints.get(index), RuntimeError);
  }
  try {
    ints.find("k");
    FAIL() << "unknown name found";
  } catch (const RuntimeError& e) {
    EXPECT_STREQ(e.what(), "Index out of range in VariableInfo.");
  }
}

TEST(VariableRegistry, OnlyNamesStartingWithHashAreHidden) {
  EXPECT_TRUE(isHiddenMetaName("#depth"));
  EXPECT_TRUE(isHiddenMetaName("#passed mode"));
  EXPECT_FALSE(isHiddenMetaName("depth"));
  EXPECT_FALSE(isHiddenMetaName(""));
}

}  // namespace
}  // namespace model
