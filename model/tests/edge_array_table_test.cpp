#include "model/edge_array_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/object.h"
#include "model/edge.h"

namespace model {
namespace {

// Edges that are only hashed and compared, never followed to their locations.
std::vector<base::Ref<Edge>> edges(uint32_t count) {
  std::vector<base::Ref<Edge>> made;
  for (uint32_t k = 0; k < count; ++k) {
    made.push_back(new Edge(nullptr, nullptr, static_cast<int32_t>(k % 7)));
    made.back()->process = static_cast<int32_t>(k / 7);
  }
  return made;
}

TEST(EdgeArrayTable, EqualListsShareOneCopyAcrossGrowth) {
  const std::vector<base::Ref<Edge>> all = edges(5000);
  EdgeArrayTable table;
  std::vector<const Edge* const*> first;
  // Pairs (k, k + 1): more lists than the initial buckets hold, so the table grows meanwhile.
  for (size_t k = 0; k + 1 < all.size(); ++k) {
    const Edge* const list[] = {all[k].get(), all[k + 1].get(), nullptr};
    first.push_back(table.intern(list).get());
    EXPECT_NE(first.back(), list);  // a stored copy, not the caller's array
  }
  EXPECT_EQ(table.size(), all.size() - 1);
  for (size_t k = 0; k + 1 < all.size(); ++k) {
    const Edge* const list[] = {all[k].get(), all[k + 1].get(), nullptr};
    ASSERT_EQ(table.intern(list).get(), first[k]) << k;
  }
  EXPECT_EQ(table.size(), all.size() - 1);
  const Edge* const empty[] = {nullptr};
  EXPECT_EQ(table.intern(empty).get(), emptyEdgeArray().get());
}

TEST(EdgeArrayTable, TablesAreIndependent) {
  const std::vector<base::Ref<Edge>> all = edges(2);
  const Edge* const list[] = {all[0].get(), all[1].get(), nullptr};
  EdgeArrayTable a;
  EdgeArrayTable b;
  EXPECT_NE(a.intern(list).get(), b.intern(list).get());
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(b.size(), 1u);
}

}  // namespace
}  // namespace model
