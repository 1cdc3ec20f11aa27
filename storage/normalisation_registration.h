// Makes the normalisation filters available by name in a filter configuration:
// "normalisation-filter" and "difference-normalisation-filter" create a NormalisationFilter,
// "local-normalisation-filter" a LocalNormalisationFilter and "lu-local-normalisation-filter" a
// LULocalNormalisationFilter.
#pragma once

namespace verifier {
class FilterConfiguration;
}

namespace storage {

// Registers the four names, replacing earlier registrations of them.
void registerNormalisationFilters(verifier::FilterConfiguration& configuration);

}  // namespace storage
