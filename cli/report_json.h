// The JSON forms of problems and property reports, shared by the verifier's --json document,
// its HTML report and the browser front end's answers.
#pragma once

#include "cli/check_session.h"
#include "view/model_view.h"

namespace cli {

using view::json;

// {"file", "severity", "message", and "line", "column", "path" where known}.
json problemJson(const Problem& problem);

// {"file", "line", "property", "verdict", the figures known, "errors" when there are any}.
// The trace is left to the caller, which knows in which form it wants it.
json propertyJson(const PropertyReport& report);

}  // namespace cli
