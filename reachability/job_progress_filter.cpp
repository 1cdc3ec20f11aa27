/*
 * Reports progress to the job for each transition before passing it on; until a job is set, it
 * just forwards.
 */
#include "reachability/job_progress_filter.h"

#include "property/property_keys.h"

namespace verifier {

void JobProgressFilter::setProperty(const char* key, void* value) {
  if (key == KEY_JOB) job = static_cast<AbstractJob*>(value);
}

bool JobProgressFilter::put(model::Transition* transition) {
  if (job != nullptr) job->progress();
  return next->put(transition);
}

}  // namespace verifier
