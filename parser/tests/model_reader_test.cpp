#include "parser/model_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "parser/error_handler.h"
#include "parser/system.h"
#include "parser/xml_reader.h"

namespace Quill {
namespace {

struct Result {
  bool ok = false;
  std::string errors;   // "msg at xpath line:col;" each
  std::string warnings;
};

std::string describe(const std::vector<error_t>& list) {
  std::string all;
  for (const error_t& e : list) {
    all += e.msg + " at " + e.xpath + " " + std::to_string(e.first_line) + ":" +
           std::to_string(e.first_column) + ";";
  }
  return all;
}

Result parse(const std::string& document, TimedAutomataSystem& system) {
  ErrorHandler handler;
  Result r;
  r.ok = parseXMLBuffer(document.c_str(), &handler, &system, true);
  r.errors = describe(handler.getErrors());
  r.warnings = describe(handler.getWarnings());
  return r;
}

// A document with the given global declarations, one template P (parameters, local
// declarations, locations, transitions), instantiations and a system part.
std::string model(const std::string& declarations, const std::string& templ,
                  const std::string& instantiation, const std::string& system) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<nta><declaration>" + declarations +
         "</declaration>" + templ + "<instantiation>" + instantiation +
         "</instantiation><system>" + system + "</system></nta>\n";
}

const char* const SMALL_TEMPLATE =
    "<template><name>P</name><parameter>const int id</parameter>"
    "<declaration>clock x;</declaration>"
    "<location id=\"a\"><name>idle</name><label kind=\"invariant\">x &lt;= 5</label></location>"
    "<location id=\"b\"><name>busy</name></location><init ref=\"a\"/>"
    "<transition><source ref=\"a\"/><target ref=\"b\"/>"
    "<label kind=\"guard\">x &gt;= 2 &amp;&amp; n &lt; 3</label>"
    "<label kind=\"synchronisation\">go!</label>"
    "<label kind=\"assignment\">n = n + id, x = 0</label></transition></template>";

TEST(ModelReader, ReadsAndChecksASmallModel) {
  TimedAutomataSystem system;
  const Result r =
      parse(model("int n; chan go;", SMALL_TEMPLATE, "P1 = P(1);", "system P1;"), system);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.warnings, "");
  ASSERT_EQ(system.getProcesses().size(), 1u);
  const process_t& p = system.getProcesses().front();
  EXPECT_EQ(p.uid.getName(), "P1");
  EXPECT_EQ(p.templ->uid.getName(), "P");
  ASSERT_EQ(p.mapping.size(), 1u);
  EXPECT_EQ(p.mapping.begin()->second.toString(), "1");
  const edge_t& e = p.templ->edges.front();
  EXPECT_EQ(e.guard.toString(), "x >= 2 && n < 3");
  EXPECT_TRUE(e.guard.getType().is(type_t::GUARD));
}

} // namespace
} // namespace Quill
