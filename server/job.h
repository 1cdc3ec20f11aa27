// The server's job: one property of a `modelCheck` request, handed to the checker, which
// stores the verdict and the traces here for the reply. Made per request and released when the
// reply is written.
#pragma once

#include "checker/property_job.h"

namespace server {

class Job final : public verifier::PropertyJob {
public:
  using PropertyJob::PropertyJob;
  // Throws base::ProtocolError with the message: the client gets an error reply.
  [[noreturn]] void error(const char* message) override;
};

}  // namespace server
