/*
 * Defines the one array behind each pipeline key. Filters compare the pointer they receive with
 * these arrays, so whoever sets a property must pass the array itself.
 */
#include "property/property_keys.h"

namespace verifier {

// A namespace-level const is local to its source file by default; the extern declarations in the
// included header give these arrays external linkage.
const char KEY_SYSTEM[] = "old-marlin:SYSTEM";
const char KEY_EXPRESSION[] = "old-marlin:EXPRESSION";
const char KEY_EXPRESSION_INFO[] = "old-marlin:EXPRESSION_INFO";
const char KEY_JOB[] = "old-marlin:JOB";
const char KEY_STATISTICS[] = "old-marlin:STATISTICS";
const char KEY_PWLISTFACTORY[] = "old-marlin:PWLISTFACTORY";
const char KEY_PWLIST[] = "old-marlin:PWLIST";
const char KEY_PASSEDLISTFACTORY[] = "old-marlin:PASSEDLISTFACTORY";
const char KEY_PASSEDLIST[] = "old-marlin:PASSEDLIST";
const char KEY_PASSEDSIZE[] = "old-marlin:PASSEDSIZE";
const char KEY_REDUCE[] = "old-marlin:REDUCE";
const char KEY_REUSE[] = "old-marlin:REUSE";
const char KEY_SILENT[] = "old-marlin:SILENT";
const char KEY_TRACESTORE[] = "old-marlin:TRACESTORE";
const char KEY_STOP[] = "old-marlin:STOP";
const char KEY_PRUNING[] = "old-marlin:PRUNING";
const char KEY_MINCOST[] = "old-marlin:MINCOST";
const char KEY_EXACT_RELATION[] = "base:EXACT_RELATION";

}  // namespace verifier
