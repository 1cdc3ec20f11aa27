// The successor-generation filters that every filter configuration offers by name.
#pragma once

namespace verifier {

// Installs the default registrations "new-transition-filter", "new-successor-filter" and
// "delay-filter" for every FilterConfiguration created afterwards. Calling it again changes
// nothing.
void registerSuccessorFilters();

}  // namespace verifier
