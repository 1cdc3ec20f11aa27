// The self-contained page: the embedded files inlined, the data readable back, nothing left
// that a browser would fetch.

#include "view/report_page.h"

#include <gtest/gtest.h>

#include <string>

#include "view/page_assets.h"

namespace view {
namespace {

TEST(ReportPage, InlinesTheFilesAndTheDataAndFetchesNothing) {
  for (const char* name : {"index.html", "style.css", "app.js"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(pageAsset(name).empty());
  }
  EXPECT_TRUE(pageAsset("missing.js").empty());

  const json data = {{"file", "m.xml"}, {"properties", json::array()}};
  const std::string page = reportPage(data);
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("href="), std::string::npos);
  EXPECT_NE(page.find(std::string(pageAsset("style.css")).substr(0, 200)), std::string::npos);
  EXPECT_NE(page.find("function drawChart"), std::string::npos);
  EXPECT_NE(
      page.find("<script id=\"zk-data\" type=\"application/json\">" + data.dump() + "</script>"),
      std::string::npos);
}

TEST(ReportPage, NoStringOfTheDataCanCloseItsScriptElement) {
  const struct {
    const char* text;
  } cases[] = {{"</script><script>alert(1)</script>"}, {"<!--"}, {"a < b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const json data = {{"property", c.text}};
    const std::string safe = scriptSafeJson(data);
    EXPECT_EQ(safe.find('<'), std::string::npos);
    EXPECT_EQ(json::parse(safe), data);  // reads back as the same text
  }
}

}  // namespace
}  // namespace view
