#include "view/report_page.h"

#include <string_view>

#include "view/page_assets.h"

namespace view {

namespace {

// Replaces the one occurrence of `from` in `text`; the page's own files are written so that
// each of these markers occurs exactly once.
void replaceOnce(std::string& text, std::string_view from, std::string_view to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

std::string scriptSafeJson(const json& data) {
  const std::string text = data.dump();
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    // Outside strings a JSON text holds no "<", so this changes only string contents, where
    // the escape reads back as the same character.
    if (c == '<') {
      safe += "\\u003c";
    } else {
      safe += c;
    }
  }
  return safe;
}

std::string reportPage(const json& data) {
  std::string page(pageAsset("index.html"));
  replaceOnce(page, "<link rel=\"stylesheet\" href=\"style.css\">",
              "<style>\n" + std::string(pageAsset("style.css")) + "</style>");
  replaceOnce(page, "<script src=\"app.js\"></script>",
              "<script id=\"zk-data\" type=\"application/json\">" + scriptSafeJson(data) +
                  "</script>\n<script>\n" + std::string(pageAsset("app.js")) + "</script>");
  return page;
}

}  // namespace view
