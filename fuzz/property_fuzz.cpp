// The property parser and property compilation against a fixed model, then the check of every
// property that compiled. A property the parser refuses must come with a reported problem; a
// compiled one must be decided or refused through the job (ProtocolError from the server's job)
// or a SystemException, both of which the server turns into error replies.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "checker/checker_errors.h"
#include "checker/property_builder.h"
#include "fuzz/fixed_model.h"
#include "fuzz/fuzz_input.h"
#include "server/job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::FixedModel& model = fuzz::fixedModel();
  base::Ref<verifier::PropertyBuilder> builder =
      new verifier::PropertyBuilder(model.system, model.checker->getCompiler());
  builder->parse(text.c_str());
  if (builder->hasErrors()) return 0;
  for (const verifier::PropertyRecord& property : builder->properties()) {
    if (!property.compiled) fuzz::fail("a property without problems was not compiled");
    base::Ref<server::Job> job = new server::Job(model.checker->getSystem(), property);
    try {
      model.checker->check(*job);
    } catch (const base::ProtocolError&) {
      continue;  // refused through the job
    } catch (const verifier::SystemException&) {
      continue;
    }
    const int32_t status = job->getStatus();
    if (status != verifier::JOB_SATISFIED && status != verifier::JOB_NOT_SATISFIED &&
        status != verifier::JOB_MAYBE_SATISFIED) {
      fuzz::fail("a checked property has no verdict");
    }
  }
  return 0;
}
