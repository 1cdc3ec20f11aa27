/*
 * Switches a provider's collector; its counters must be registered anew with the next one.
 */
#include "property/statistics.h"

namespace verifier {

void AbstractStatisticsProvider::setCollector(base::Ref<StatisticsCollector> next) {
  if (collector) collector->removeProvider(this);
  collector = std::move(next);
}

}  // namespace verifier
