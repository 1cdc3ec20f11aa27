// The keys with which pipelines are configured through setProperty. A key is one process-wide
// constant string recognised by its address, never by its text: a copy of the same text at
// another address is no key. Each comment names the value's pointee type.
#pragma once

namespace verifier {

extern const char KEY_SYSTEM[];             // model::System
extern const char KEY_EXPRESSION[];         // TCTLExpression: the compiled property
extern const char KEY_EXPRESSION_INFO[];    // the checker's normalisation information
extern const char KEY_JOB[];                // AbstractJob
extern const char KEY_STATISTICS[];         // StatisticsCollector
extern const char KEY_PWLISTFACTORY[];      // storage::ListFactory for the passed and waiting list
extern const char KEY_PWLIST[];             // the passed and waiting list just created
extern const char KEY_PASSEDLISTFACTORY[];  // storage::ListFactory for the passed list
extern const char KEY_PASSEDLIST[];         // a passed list
extern const char KEY_PASSEDSIZE[];         // int32_t: the passed-list size option
extern const char KEY_REDUCE[];             // bool: the compact representation is in use
extern const char KEY_REUSE[];              // bool: the reuse option
extern const char KEY_SILENT[];             // bool: progress reports are off
extern const char KEY_TRACESTORE[];         // the trace store, or null
extern const char KEY_STOP[];               // bool (true): stop the search
extern const char KEY_PRUNING[];            // the pruning cost function
extern const char KEY_MINCOST[];            // int32_t: the smallest cost found so far
extern const char KEY_EXACT_RELATION[];     // uint8_t: zone storages compare zones exactly

}  // namespace verifier
