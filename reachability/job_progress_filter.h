// Tells the job about every transition the search expands, so that a client can show that a
// long search is alive. Only in the search chain when progress reports are wanted.
#pragma once

#include "model/transition.h"
#include "pipeline/roles.h"
#include "property/abstract_job.h"

namespace verifier {

class JobProgressFilter final
    : public pipeline::AbstractFilter<model::Transition, model::Transition> {
public:
  // "old-marlin:JOB" sets the job (not owned; null detaches it); other keys are ignored.
  void setProperty(const char* key, void* value) override;
  // Calls the job's progress (when a job is set), then returns the next element's answer.
  bool put(model::Transition* transition) override;

private:
  AbstractJob* job = nullptr;
};

}  // namespace verifier
