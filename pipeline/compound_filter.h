#pragma once
// A filter built from inner elements that it owns. Lifecycle calls and properties go to every
// member; the subclass decides which member receives the items and wires the members in its
// own initialise before forwarding.

#include "pipeline/roles.h"

namespace pipeline {

template <class A, class B> class CompoundFilter : public AbstractFilter<A, B> {
public:
  void initialise() override { members.initialiseAll(); }
  void finish() override { members.finishAll(); }
  void setProperty(const char* key, void* value) override { members.setPropertyAll(key, value); }

protected:
  ConnectableCollection members;
};

}  // namespace pipeline
