#pragma once
// A state set that keeps one entry per discrete part, whose zone is the convex hull of every
// zone added for it: an over-approximation that trades exactness for far fewer states. An
// entry holds a plain copy of the state after the header: searchMark, traceId, then the
// state's words from its location vector to the end of its zone. Costs do not take part.

#include "storage/abstract_state_set.h"

namespace storage {

class ConvexHullStateSet : public AbstractStateSet {
public:
  ConvexHullStateSet() = default;
  ~ConvexHullStateSet() override;

  StateSet* cloneEmpty() override;

protected:
  WordRef createEntry(model::GlobalState& state) override;
  void freeEntry(uint32_t* entry) override;
  int32_t compareEntry(uint32_t* entry, model::GlobalState& state) override;
  bool entryCovers(uint32_t* entry, model::GlobalState& state) override;
  void readEntry(const uint32_t* entry, model::GlobalState& target) override;

private:
  // The words of a state from its location vector to the end of its zone, fixed by the first
  // state added.
  uint32_t stateWords = 0;
};

}  // namespace storage
