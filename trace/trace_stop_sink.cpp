#include "trace/trace_stop_sink.h"

#include "property/property_keys.h"

namespace verifier {

bool TraceStopSink::put(TraceIdPair* ids) {
  first = ids->first;
  second = ids->second;
  found = true;
  bool stop = true;  // receivers read the value during the call and keep nothing of it
  target->setProperty(KEY_STOP, &stop);
  return true;
}

}  // namespace verifier
