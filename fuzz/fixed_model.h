#pragma once
// The model the property and state targets work against: examples/features.xml (every
// construct of the language), installed once per fuzzing process with a checker that records
// some trace.

#include "checker/model_checker.h"
#include "parser/ast/system.h"

namespace fuzz {

struct FixedModel {
  Quill::TimedAutomataSystem system;
  base::Ref<verifier::ModelChecker> checker;
};

// The installed model; aborts when the example does not install.
FixedModel& fixedModel();

}  // namespace fuzz
