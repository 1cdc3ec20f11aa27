/*
 * Maps names to factories and builds a new element on each request. The names are plain strings
 * compared by text, so an alias is an ordinary second entry.
 */
#include "property/filter_configuration.h"

namespace verifier {

const char FILTER_NORMALISATION[] = "normalisation-filter";
const char FILTER_DIFFERENCE_NORMALISATION[] = "difference-normalisation-filter";
const char FILTER_LOCAL_NORMALISATION[] = "local-normalisation-filter";
const char FILTER_LU_LOCAL_NORMALISATION[] = "lu-local-normalisation-filter";
const char FILTER_DELAY[] = "delay-filter";
const char FILTER_NEW_SUCCESSOR[] = "new-successor-filter";
const char FILTER_NEW_TRANSITION[] = "new-transition-filter";
const char FILTER_TRACESTORE[] = "tracestore-filter";

void FilterConfiguration::registerFilter(const std::string& name, Factory factory) {
  factories[name] = std::move(factory);
}

void FilterConfiguration::alias(const std::string& name, const std::string& target) {
  // Looking up an unknown target with [] also inserts it with an empty factory.
  Factory copy = factories[target];
  factories[name] = std::move(copy);
}

pipeline::Connectable* FilterConfiguration::create(const std::string& name) const {
  const auto it = factories.find(name);
  // An entry made by aliasing an unknown name holds an empty function, and calling that would
  // throw.
  if (it == factories.end() || !it->second) return nullptr;
  return it->second();
}

}  // namespace verifier
