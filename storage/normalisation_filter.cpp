/*
 * Builds and runs a chain of filters for models that compare clock differences. In initialise the
 * constraints of the property and the system are collected and the filters are linked from the
 * last to the first; put then just feeds the head. A system must be set before initialise, and
 * initialise must come before put.
 */
#include "storage/normalisation_filter.h"

#include <cassert>

#include "property/property_keys.h"
#include "storage/active_clock_reduction_filter.h"
#include "storage/split_filter.h"

namespace storage {

NormalisationFilter::NormalisationFilter() = default;
NormalisationFilter::~NormalisationFilter() = default;

void NormalisationFilter::setProperty(const char* key, void* value) {
  input.setProperty(key, value);
  if (chain) chain->setPropertyAll(key, value);
  CompoundFilter::setProperty(key, value);
}

void NormalisationFilter::initialise() {
  model::System& system = input.requireSystem("normalisation filter");
  const uint32_t dim = NormalisationInput::dimOf(system);
  NormalisationInfo info = input.info.withDim(dim);
  if (info.clockNames == nullptr) info.clockNames = &system.getContext().clocks;
  system.accept(info);  // may throw: the old chain stays until the new one is complete

  auto fresh = std::make_unique<pipeline::ConnectableCollection>();
  auto* last = new BasicNormFilter(info, dim);
  fresh->add(last);
  last->connect(next);
  pipeline::Sink<model::GlobalState>* first = last;
  // Each split goes in front of the previous one: differences c1 and c2 give reduction, split c2,
  // split c1, extrapolation.
  for (const DifferenceConstraint& c : info.differences) {
    auto* split = new SplitFilter(c);
    fresh->add(split);
    split->connect(first);
    first = split;
  }
  auto* reduction = new ActiveClockReductionFilter;
  fresh->add(reduction);
  reduction->setProperty(verifier::KEY_SYSTEM, &system);
  // The reduction gets the given information, not the merged one; input.info is a member and stays
  // in place, while info is moved away below.
  reduction->setProperty(verifier::KEY_EXPRESSION_INFO, &input.info);
  reduction->connect(first);
  fresh->initialiseAll();

  // Replacing the chain destroys the old collection, so basic and head must switch to members of
  // the new one along with it.
  chain = std::move(fresh);
  working = std::move(info);
  basic = last;
  head = reduction;
  CompoundFilter::initialise();
}

void NormalisationFilter::finish() {
  if (chain) chain->finishAll();
  CompoundFilter::finish();
}

void NormalisationFilter::connect(pipeline::Sink<model::GlobalState>* sink) {
  CompoundFilter::connect(sink);
  // The last filter took its own copy of the sink in initialise, so a later connect has to reach
  // it too.
  if (basic != nullptr) basic->connect(sink);
}

bool NormalisationFilter::put(model::GlobalState* state) {
  assert(head != nullptr && "put before initialise");
  return head->put(state);
}

}  // namespace storage
