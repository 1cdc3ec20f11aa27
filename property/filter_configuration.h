// A registry from filter names to factories of pipeline elements, from which the searches build
// their chains. The checker creates one, has the layers that implement filters register them,
// then adds and re-aliases names for each search.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "base/object.h"
#include "pipeline/connectable.h"

namespace verifier {

// Names of the filters the checker's configurations hold.
extern const char FILTER_NORMALISATION[];             // "normalisation-filter"
extern const char FILTER_DIFFERENCE_NORMALISATION[];  // "difference-normalisation-filter"
extern const char FILTER_LOCAL_NORMALISATION[];       // "local-normalisation-filter"
extern const char FILTER_LU_LOCAL_NORMALISATION[];    // "lu-local-normalisation-filter"
extern const char FILTER_DELAY[];                     // "delay-filter"
extern const char FILTER_NEW_SUCCESSOR[];             // "new-successor-filter"
extern const char FILTER_NEW_TRANSITION[];            // "new-transition-filter"
extern const char FILTER_TRACESTORE[];                // "tracestore-filter"

class FilterConfiguration : public base::Object {
public:
  // Returns a new element owned by the caller, or null.
  using Factory = std::function<pipeline::Connectable*()>;

  // Starts empty.
  FilterConfiguration() = default;

  // Sets the name's factory, replacing an earlier one.
  void registerFilter(const std::string& name, Factory factory);
  // Gives `name` the factory `target` has now; later changes to `target` do not follow. Both
  // entries exist afterwards (an unknown target gives an entry without factory).
  void alias(const std::string& name, const std::string& target);
  // A new element from the name's factory; null when the name has no factory. The caller owns
  // the element and casts it to the filter type it needs.
  pipeline::Connectable* create(const std::string& name) const;

private:
  std::map<std::string, Factory> factories;
};

}  // namespace verifier
