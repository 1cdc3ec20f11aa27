// Makes the normalisation filters available by name to every FilterConfiguration created
// afterwards: "normalisation-filter" and "difference-normalisation-filter" create a
// NormalisationFilter, "local-normalisation-filter" a LocalNormalisationFilter and
// "lu-local-normalisation-filter" a LULocalNormalisationFilter.
#pragma once

namespace storage {

// Installs the four default registrations; calling it again changes nothing. Whoever sets up
// the checker calls it once before the first configuration is built.
void installNormalisationFilters();

}  // namespace storage
