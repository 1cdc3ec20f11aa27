#include "verifier/model_checker.h"

#include "dbm/raw_bound.h"
#include "model/state/diagnostics.h"
#include "model/state/variable_registry.h"
#include "storage/list_factories.h"
#include "storage/normalisation_registration.h"
#include "verifier/checker_errors.h"
#include "verifier/successor_filters.h"
#include "verifier/successor_to_global_state_filter.h"

namespace verifier {

namespace {

constexpr int32_t TRACE_SHORTEST = 2;
constexpr int32_t TRACE_FASTEST = 3;
constexpr int32_t EXTRAPOLATION_AUTOMATIC = 0;
constexpr int32_t EXTRAPOLATION_LU = 3;

// Index of "#depth" in the meta registry of the active system.
int32_t depthIndex = -1;

int32_t depthCost(model::GlobalState* state) { return state->getMetaVariables()[depthIndex]; }

// The least value of the hidden clock in the zone: minus the bound of x_0 - x_tau.
int32_t elapsedCost(model::GlobalState* state) {
  const uint32_t tau = static_cast<uint32_t>(model::hiddenClock);
  return -dbmBoundValue(state->getZone()[tau]);
}

const CheckerOptions& validated(const CheckerOptions& options) {
  if (options.trace == TRACE_FASTEST && options.extrapolation != EXTRAPOLATION_AUTOMATIC &&
      options.extrapolation != EXTRAPOLATION_LU) {
    throw InvalidOptionsException("Must use LU normalisation for continous cost");
  }
  return options;
}

// A configuration that starts with the default filters of the layers below the checker.
FilterConfiguration* newConfiguration() {
  storage::installNormalisationFilters();
  return new FilterConfiguration();
}

// Successor generation must be in place before a model is compiled: the compiler takes the
// deadlock predicate from it, and the filter configuration its default filters.
const CheckerOptions& prepared(const CheckerOptions& options) {
  installSuccessorGeneration();
  return validated(options);
}

}  // namespace

ModelChecker::ModelChecker(Quill::TimedAutomataSystem& model, const CheckerOptions& given,
                           Quill::ErrorHandler* handler)
    : ZelkovaSystem(model, prepared(given).trace == TRACE_FASTEST, given.trace == TRACE_SHORTEST,
                    (given.representation & REPRESENTATION_PASSED_MODE) != 0, handler),
      options(given), configuration(newConfiguration()) {
  if (options.trace == TRACE_FASTEST) options.extrapolation = EXTRAPOLATION_LU;
  if (options.trace == TRACE_SHORTEST) {
    costFunction = &depthCost;
  } else if (options.trace == TRACE_FASTEST) {
    costFunction = &elapsedCost;
  }
  pruningFunction = costFunction;
  onActivation();
  initial = getSystem()->createInitialState();
}

ModelChecker::~ModelChecker() {
  if (initial != nullptr) initial->release();
}

void ModelChecker::onActivation() {
  model::diagnostics = options.diagnostics != 0;
  reduction = options.reduction;
  if (options.trace == TRACE_SHORTEST) {
    const model::VariableRegistry& metas = model::metaRegistry();
    for (uint32_t k = 0; k < metas.size(); ++k) {
      if (metas.entry(k).name == "#depth") depthIndex = static_cast<int32_t>(k);
    }
  }
  model::stateCostFunction = costFunction;
  storage::StorageSettings& settings = storage::storageSettings();
  settings.representation = options.representation;
  settings.order = options.order;
  settings.sweepLine = options.sweepLine != 0;
  settings.system = getSystem().get();
}

model::GlobalState* ModelChecker::createState() {
  activate();
  return getSystem()->createState();
}

model::GlobalState* ModelChecker::initialState() {
  activate();
  return initial->clone();
}

}  // namespace verifier
