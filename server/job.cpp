/*
 * Raises a job's error as a ProtocolError, its message passed as data, not as a format.
 */
#include "server/job.h"

#include "base/errors.h"

namespace server {

void Job::error(const char* message) { throw base::ProtocolError("%s", message); }

}  // namespace server
