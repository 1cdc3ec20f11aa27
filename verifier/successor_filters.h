// What successor generation offers the rest of the checker by name or through hooks.
#pragma once

namespace verifier {

// Installs, for the whole process, the default registrations "new-transition-filter",
// "new-successor-filter" and "delay-filter" of every FilterConfiguration created afterwards,
// and the factory from which the compiler obtains the deadlock predicate of a system. The
// checker calls it before it compiles a model; calling it again changes nothing.
void installSuccessorGeneration();

}  // namespace verifier
