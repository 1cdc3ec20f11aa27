/*
 * Checks that a provider which changes its collector takes its own counters out of the old one and
 * leaves those of others, and that the references it held are given up.
 */
#include <gtest/gtest.h>

#include "property/statistics.h"

namespace verifier {
namespace {

class CountingProvider : public AbstractStatisticsProvider {
public:
  int32_t statisticValue(int32_t id) override { return id; }
};

StatisticDescriptor describe(int32_t id, StatisticsProvider* provider) {
  return StatisticDescriptor{id, provider, "states", "stored", "", 0, 1, 1};
}

TEST(Statistics, ChangingCollectorWithdrawsTheProviderFromTheOldOne) {
  base::Ref<DefaultStatisticsCollector> first = new DefaultStatisticsCollector;
  base::Ref<DefaultStatisticsCollector> second = new DefaultStatisticsCollector;
  CountingProvider a;
  CountingProvider b;
  // The collector must be set first, since a later setCollector withdraws from the one held then.
  a.setCollector(first);
  first->addStatistic(describe(1, &a));
  first->addStatistic(describe(2, &b));
  first->addStatistic(describe(3, &a));
  a.setCollector(second);
  ASSERT_EQ(first->statistics.size(), 1u);
  EXPECT_EQ(first->statistics.front().provider, &b);
  EXPECT_EQ(a.collector.get(), second.get());
  a.setCollector(nullptr);
  EXPECT_FALSE(a.collector);
  // The test's own reference is the last one left.
  EXPECT_EQ(first->getRefCount(), 1);
}

}  // namespace
}  // namespace verifier
