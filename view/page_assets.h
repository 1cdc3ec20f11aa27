// The browser page's files (index.html, style.css, app.js from view/page), embedded into the
// executables at build time so that they serve and write the page without any file beside them.
#pragma once

#include <string_view>

namespace view {

// The content of the page file with that base name; empty when there is none.
std::string_view pageAsset(std::string_view name);

}  // namespace view
