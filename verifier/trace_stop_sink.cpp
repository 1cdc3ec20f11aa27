#include "verifier/trace_stop_sink.h"

#include "verifier/core/property_keys.h"

namespace verifier {

bool TraceStopSink::put(TraceIdPair* ids) {
  first = ids->first;
  second = ids->second;
  found = true;
  static bool stop = true;  // the key's value must outlive the call
  target->setProperty(KEY_STOP, &stop);
  return true;
}

}  // namespace verifier
