// Live search counters: an element that publishes counters (a statistics provider) registers
// their descriptions with the job's collector and answers value requests by its own counter
// identifiers. No part of the server reads them; they exist for engine clients that supply a
// collector.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "base/object.h"

namespace verifier {

class StatisticsProvider {
public:
  virtual ~StatisticsProvider() = default;
  // The current value of one of the provider's counters. A provider asked for an identifier it
  // did not register throws base::Bug "Unknown statistics ID".
  virtual int32_t statisticValue(int32_t id) = 0;
};

// Copied by the collector when registered.
struct StatisticDescriptor {
  int32_t id;
  StatisticsProvider* provider;
  std::string group;
  std::string name;
  std::string unit;
  uint8_t firstFlag;
  uint8_t secondFlag;
  int32_t option;
};

class StatisticsCollector : public base::Object {
public:
  virtual void addStatistic(const StatisticDescriptor& descriptor) = 0;
  // Forgets every counter of the provider.
  virtual void removeProvider(StatisticsProvider* provider) = 0;
};

// A provider that remembers its collector. Subclasses implement statisticValue.
class AbstractStatisticsProvider : public StatisticsProvider {
public:
  // Withdraws this provider from the collector it held, then holds `next` (possibly null).
  void setCollector(base::Ref<StatisticsCollector> next);

  base::Ref<StatisticsCollector> collector;
};

// Keeps the descriptors in registration order.
class DefaultStatisticsCollector final : public StatisticsCollector {
public:
  void addStatistic(const StatisticDescriptor& descriptor) override {
    statistics.push_back(descriptor);
  }
  void removeProvider(StatisticsProvider* provider) override {
    statistics.remove_if(
        [provider](const StatisticDescriptor& d) { return d.provider == provider; });
  }

  std::list<StatisticDescriptor> statistics;
};

}  // namespace verifier
