// What successor generation offers the rest of the checker by name or through hooks.
#pragma once

namespace verifier {

class FilterConfiguration;

// Registers "new-transition-filter", "new-successor-filter" and "delay-filter" in a
// configuration, replacing earlier registrations of them.
void registerSuccessorFilters(FilterConfiguration& configuration);

}  // namespace verifier
