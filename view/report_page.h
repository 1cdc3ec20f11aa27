// The page as one self-contained document: the embedded page with its style sheet and script
// inlined and a data document in place of the server's answers, so that a browser shows it
// from a file without fetching anything.
#pragma once

#include <string>

#include "view/model_view.h"

namespace view {

// The page with `data` inlined. The data is what the page would otherwise ask the server for:
// "model", "problems", "properties" with their verdicts and traces (see cli's report).
std::string reportPage(const json& data);

// `data` as a JSON text that can stand inside a <script> element: every "<" is escaped, so no
// string in it can close the element.
std::string scriptSafeJson(const json& data);

}  // namespace view
