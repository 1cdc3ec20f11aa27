// The request a client hands to the model checker: one property to decide. The checker reports
// the verdict and the traces back through the job; the server's implementation writes them to
// the client.
#pragma once

#include <cstdint>

#include "base/object.h"
namespace Quill {
class expression_t;
}

namespace model {
class GlobalState;
}

namespace verifier {

class StatisticsCollector;
class Trace;

// Property kinds (getType).
enum PropertyKind : int32_t {
  PROPERTY_INVARIANTLY = 0,         // A[] phi, decided by searching for a state violating phi
  PROPERTY_POSSIBLY = 1,            // E<> phi
  PROPERTY_POTENTIALLY_ALWAYS = 2,  // E[] phi
  PROPERTY_EVENTUALLY = 3,          // A<> phi, decided by searching for E[] not phi
  PROPERTY_LEADS_TO = 4,            // phi --> psi
};

// Job status values (setStatus).
enum JobStatus : int32_t {
  JOB_RUNNING = 1,
  JOB_SATISFIED = 2,
  JOB_NOT_SATISFIED = 3,
  JOB_MAYBE_SATISFIED = 4,  // undecided because of an over-approximation
};

class AbstractJob : public base::Object {
public:
  // The trace to the reported state and its continuation (the cycle of a liveness
  // counterexample; an empty trace for reachability).
  virtual void setTraces(const base::Ref<Trace>& first, const base::Ref<Trace>& second) = 0;
  virtual void setStatus(int32_t status) = 0;
  virtual int32_t getType() = 0;
  virtual Quill::expression_t getFormula() = 0;
  // The collector for search statistics, or null.
  virtual StatisticsCollector* getStatistics() = 0;
  // Called once for every state that passes the progress filter.
  virtual void progress() = 0;
  // Fills `state` with the state the search starts from.
  virtual void initialState(model::GlobalState* state) = 0;
  // Reports a fatal problem of this job; does not return.
  [[noreturn]] virtual void error(const char* message) = 0;
};

}  // namespace verifier
