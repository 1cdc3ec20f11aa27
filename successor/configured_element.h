// Taking a search's elements from a filter configuration: the element made by a name's
// factory, as the filter type the search needs, added to the collection that owns the search's
// elements.
#pragma once

#include "base/errors.h"
#include "pipeline/connectable.h"
#include "property/filter_configuration.h"

namespace verifier {

// The element the configuration makes for `name`, owned by `owner` from now on; null when the
// name has no factory or the factory made nothing. Throws base::Bug when the element is not an
// `Element` (a registration that does not fit its name).
template <class Element>
Element* createConfiguredElement(const FilterConfiguration& configuration, const char* name,
                                 pipeline::ConnectableCollection& owner) {
  pipeline::Connectable* made = configuration.create(name);
  if (made == nullptr) return nullptr;
  owner.add(made);
  auto* element = dynamic_cast<Element*>(made);
  if (element == nullptr) throw base::Bug("Filter \"%s\" has the wrong item types", name);
  return element;
}

}  // namespace verifier
