/*
 * Binds each filter name to a factory that allocates a fresh filter on every call, so two filters
 * created under one name are separate objects.
 */
#include "storage/normalisation_registration.h"

#include "property/filter_configuration.h"
#include "storage/local_normalisation_filter.h"
#include "storage/normalisation_filter.h"

namespace storage {

void registerNormalisationFilters(verifier::FilterConfiguration& configuration) {
  configuration.registerFilter(verifier::FILTER_NORMALISATION,
                               [] { return new NormalisationFilter; });
  // This name yields the same class as FILTER_NORMALISATION, so choosing between the two makes no
  // difference to the object created here.
  configuration.registerFilter(verifier::FILTER_DIFFERENCE_NORMALISATION,
                               [] { return new NormalisationFilter; });
  configuration.registerFilter(verifier::FILTER_LOCAL_NORMALISATION,
                               [] { return new LocalNormalisationFilter; });
  configuration.registerFilter(verifier::FILTER_LU_LOCAL_NORMALISATION,
                               [] { return new LULocalNormalisationFilter; });
}

}  // namespace storage
