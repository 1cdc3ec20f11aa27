#include "reachability/sorting_filter.h"

#include <utility>

namespace verifier {

SortingFilter::~SortingFilter() { discardBuffered(); }

bool SortingFilter::put(model::Transition* transition) {
  buffer.push_back(*transition);
  return true;
}

bool SortingFilter::afterPut(bool) {
  if (buffer.empty()) return true;
  order(buffer);
  // Hand on from a second vector: a receiver may reach this filter again only through a new
  // state at the head, which starts a fresh buffer.
  std::swap(buffer, flushing);
  for (size_t k = 0; k < flushing.size(); ++k) {
    model::Transition item = flushing[k];
    flushing[k].state = nullptr;  // handed on: no longer ours to release
    next->put(&item);
  }
  flushing.clear();
  return true;
}

void SortingFilter::discardBuffered() {
  for (std::vector<model::Transition>* items : {&buffer, &flushing}) {
    for (model::Transition& item : *items) {
      if (item.state != nullptr) item.state->release();
    }
    items->clear();
  }
}

void RandomSortingFilter::order(std::vector<model::Transition>& transitions) {
  const size_t n = transitions.size();
  for (size_t i = 1; i < n; ++i) {
    const size_t j = static_cast<size_t>(generator()) % (i + 1);
    std::swap(transitions[i], transitions[j]);
  }
}

}  // namespace verifier
