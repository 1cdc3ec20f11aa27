// zelkova-verify as a user or a script meets it: verdict lines, exit statuses, error positions
// in the files, the JSON document, traces, and the example models with their query files.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/tests/run_verifier.h"

namespace cli::test {
namespace {

using nlohmann::json;

// Two processes meeting on a channel: P may send after 2 and before 4 time units, Q receives.
const char* const TWO = R"(<nta>
  <declaration>int[0,3] n;
chan go;</declaration>
  <template><name>P</name><declaration>clock x;</declaration>
    <location id="a"><name>idle</name><label kind="invariant">x &lt;= 4</label></location>
    <location id="b"><name>busy</name></location>
    <init ref="a"/>
    <transition><source ref="a"/><target ref="b"/><label kind="guard">x &gt;= 2</label>
      <label kind="synchronisation">go!</label><label kind="assignment">n = n + 1</label></transition>
  </template>
  <template><name>Q</name><declaration>clock y;</declaration>
    <location id="c"><name>wait</name></location>
    <location id="d"><name>done</name></location>
    <init ref="c"/>
    <transition><source ref="c"/><target ref="d"/><label kind="synchronisation">go?</label>
      <label kind="assignment">y = 0</label></transition>
  </template>
  <system>system P, Q;</system>
</nta>
)";

// The file is written once per test process and keeps its path, so tests can compare the path with
// what the verifier prints, and the directory it lies in can serve as an argument too.
const std::string& twoModel() {
  static const std::string path = writeTempFile("two.xml", TWO);
  return path;
}

// The lines of a text that begin with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // rfind with start 0 can match at position 0 and nowhere else, which makes it a test for a
    // prefix. The same idiom is used throughout this file.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The statuses are 0 when the properties hold, 1 when one does not, 2 when an approximation leaves
// the answer open and 3 for an error. Where several apply, the error wins over a property that
// does not hold.
TEST(VerifyCommand, ExitStatusTellsTheVerdictOrTheKindOfError) {
  // The 9 characters replaced are the whole guard "x &gt;= 2" in its escaped form; the new guard
  // names an identifier that is declared nowhere.
  const std::string badModel =
      writeTempFile("bad-guard.xml", std::string(TWO).replace(std::string(TWO).find("x &gt;= 2"), 9,
                                                              "x &gt;= nothing"));
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
  };
  // An over-approximation may contain states that cannot be reached, so finding Q.done there
  // proves nothing. An under-approximation may lack reachable ones, so not finding a state proves
  // nothing either: P becomes busy with x at 2 or more, hence x < 1 is not found. Both give 2
  // rather than 0 or 1.
  const Case cases[] = {
      {"holds", {twoModel(), "--query", "E<> Q.done"}, 0},
      {"does not hold", {twoModel(), "--query", "A[] n == 0"}, 1},
      {"one of two does not hold", {twoModel(), "-q", "E<> Q.done", "-q", "A[] n == 0"}, 1},
      {"over-approximation finds it",
       {twoModel(), "--representation", "over", "-q", "E<> Q.done"},
       2},
      {"under-approximation does not",
       {twoModel(), "--representation", "under", "-q", "E<> P.busy and P.x < 1"},
       2},
      {"error in the model", {badModel, "-q", "E<> Q.done"}, 3},
      {"error in a property", {twoModel(), "-q", "E<> Q.nowhere", "-q", "A[] n == 0"}, 3},
      {"no such model file", {"/nonexistent/model.xml", "-q", "E<> true"}, 3},
      {"no such query file", {twoModel(), "/nonexistent/queries.q"}, 3},
      {"unknown flag", {twoModel(), "-q", "E<> Q.done", "--frobnicate"}, 3},
      {"unknown choice", {twoModel(), "-q", "E<> Q.done", "--order", "sideways"}, 3},
      {"no property at all", {twoModel()}, 3},
      {"options that exclude each other",
       {twoModel(), "-q", "E<> Q.done", "--trace", "fastest", "--extrapolation", "local"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VerifierResult r = runVerifier(c.arguments);
    EXPECT_EQ(r.exitStatus, c.status) << r.output << r.errorOutput;
  }
}

// Mistakes on the command line are said as a person would say them, each with the same hint.
TEST(VerifyCommand, UsageErrorsAreSaidInPlainWords) {
  struct Case {
    std::vector<std::string> arguments;  // after the model and "-q E<> Q.done"
    const char* message;
  };
  // The numeric cases sit just outside their ranges: 4294967296 is one more than the largest
  // 32-bit seed, and 0 and 257 lie on either side of the 1 to 256 workers. The last two entries
  // are made of options that are valid one by one and fail in combination.
  const Case cases[] = {
      {{"--trace", "bogus"}, "--trace must be none, some, shortest or fastest, not \"bogus\""},
      {{"--order", "sideways"}, "--order must be bfs, dfs or random, not \"sideways\""},
      {{"--trace-format", "xml"}, "--trace-format must be readable or wire, not \"xml\""},
      {{"--seed", "-1"}, "--seed must be a whole number from 0 to 4294967295, not \"-1\""},
      {{"--seed", "4294967296"},
       "--seed must be a whole number from 0 to 4294967295, not \"4294967296\""},
      {{"--memory-limit", "lots"},
       "--memory-limit must be a size such as 512M or 2G, not \"lots\""},
      {{"--workers", "0"}, "--workers must be a whole number from 1 to 256, not \"0\""},
      {{"--workers", "257"}, "--workers must be a whole number from 1 to 256, not \"257\""},
      {{"--workers", "two"}, "--workers must be a whole number from 1 to 256, not \"two\""},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--order"}, "--order needs a value"},
      {{"--progress", "--quiet"}, "--progress and --quiet exclude each other"},
      {{"--trace", "fastest", "--extrapolation", "local"},
       "--trace fastest needs --extrapolation lu or auto, not local"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The arguments of the case go last, so "--order" really is the final word and has no value
    // after it. The model and the property are valid, which leaves the option as the one thing to
    // complain about.
    std::vector<std::string> arguments = {twoModel(), "-q", "E<> Q.done"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const VerifierResult r = runVerifier(arguments);
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errorOutput, std::string("zelkova-verify: ") + c.message +
                                 "\nRun zelkova-verify --help for the options.\n");
  }
  // Help needs no model or property, goes to standard output and counts as success, unlike the
  // errors above.
  const VerifierResult help = runVerifier({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.output.rfind("Usage: zelkova-verify MODEL.xml QUERIES.q [OPTIONS]\n", 0), 0u);
  EXPECT_NE(help.output.find("  --trace none|some|shortest|fastest\n"), std::string::npos);
}

TEST(VerifyCommand, ModelErrorsPointAtTheirFileLines) {
  // One error in a template's declaration, one in a guard and one on the system line.
  const std::string text = "<nta>\n"                                                   // 1
                           "  <declaration>int a;</declaration>\n"                     // 2
                           "  <template><name>P</name>\n"                              // 3
                           "    <declaration>int b;\n"                                 // 4
                           "int c = zz;</declaration>\n"                               // 5
                           "    <location id=\"A\"><name>A</name></location>\n"        // 6
                           "    <init ref=\"A\"/>\n"                                   // 7
                           "    <transition><source ref=\"A\"/><target ref=\"A\"/>\n"  // 8
                           "      <label kind=\"guard\">a &lt; 2 &amp;&amp; foo</label>\n"
                           "    </transition>\n"                     // 10
                           "  </template>\n"                         // 11
                           "  <system>system P, Nobody;</system>\n"  // 12
                           "</nta>\n";
  // The three mistakes are in different parts of the model, and one run must report them together,
  // in the order of the file, with nothing on standard output.
  const std::string model = writeTempFile("errors.xml", text);
  const VerifierResult r = runVerifier({model, "--query", "E<> true"});
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_EQ(r.output, "");
  // The column in the guard is that of the escaped text: "a" is at 27, "&lt;" fills 29 to 32, the
  // two "&amp;" fill 36 to 45, and foo starts at 47. The position on the system line is 18, where
  // the list of processes begins. The bracketed path names the element.
  EXPECT_EQ(r.errorOutput,
            model + ":5:9: error: Unknown identifier: zz [/nta/template[1]/declaration]\n" + model +
                ":9:47: error: Unknown identifier: foo "
                "[/nta/template[1]/transition[1]/label[1]]\n" +
                model + ":12:18: error: No such template: Nobody [/nta/system]\n");
}

// Every family of model problem is reported at its place in the file, as FILE:LINE:COL in the
// text and as line and column in the JSON document, once per cause, in the verifier's words.
TEST(VerifyCommand, EveryKindOfModelProblemHasAFilePosition) {
  // A template on lines 3 to 8; `location` and `edge` fill lines 4 and 6.
  auto model = [](const std::string& declarations, const std::string& location,
                  const std::string& edge, const std::string& system = "system P;") {
    // The pieces go in where their columns are easy to count: declarations start at 2:16, an edge
    // at 6:5 and the system text at 8:11. A line feed inside a piece moves the lines after it
    // down.
    return "<nta>\n"  // 1
           "  <declaration>" +
           declarations +
           "</declaration>\n"              // 2
           "  <template><name>P</name>\n"  // 3
           "    <location id=\"a\"><name>A</name>" +
           location +
           "</location>\n"            // 4
           "    <init ref=\"a\"/>\n"  // 5
           "    " +
           edge +
           "\n"               // 6
           "  </template>\n"  // 7
           "  <system>" +
           system +
           "</system>\n"  // 8
           "</nta>\n";
  };
  // The transition is left open; the case that uses it adds a label and the closing tag.
  const std::string loop = "<transition><source ref=\"a\"/><target ref=\"a\"/>";
  struct Case {
    const char* family;
    std::string document;
    const char* problems;  // standard error after the file name; "@" stands for the file
  };
  const Case cases[] = {
      {"not well-formed XML",
       model("int n;", "", "<transition x=\"1><source ref=\"a\"/></transition>"),
       ":6:22: error: not well-formed XML: Unescaped '<' not allowed in attributes values\n"},
      {"file cut short", model("int n;", "", "").substr(0, 60),
       ":3:19: error: the document ends before its elements are closed; is the file cut "
       "short?\n"},
      {"unknown element", model("int n;", "", "<arrow/>"),
       ":6:5: error: unknown element <arrow>, which is no part of the model format\n"},
      {"reference to no location",
       model("int n;", "", "<transition><source ref=\"a\"/><target ref=\"b\"/></transition>"),
       ":6:34: error: <target> refers to \"b\", which is the id of no location\n"},
      {"problem of the reader", model("int n;", "", "").replace(120, 15, ""),
       ":3:3: error: Missing initial state [/nta/template[1]]\n"},
      {"syntax error, once", model("int n;", "", "", "foo P;"),
       ":8:11: error: syntax error: unexpected identifier, expecting 'chan_priority', "
       "'proc_priority' or 'system' [/nta/system]\n"},
      {"type error in a declaration", model("int n = true + x;", "", ""),
       ":2:31: error: Unknown identifier: x [/nta/declaration]\n"},
      {"type error in a label",
       model("int n;", "",
             loop + "<label kind=\"guard\">n + \n"
                    "true[1]</label></transition>"),
       ":7:1: error: Array expected here "
       "[/nta/template[1]/transition[1]/label[@kind=\"guard\"]]\n"},
      {"clock bound out of range",
       model("clock x;", "<label kind=\"invariant\">x &lt;= 2000000000</label>", ""),
       ":4:60: error: Clock bound out of range: 2000000000 (the limit is 1048575) "
       "[/nta/template[1]/location[1]/label[@kind=\"invariant\"]]\n"},
      {"number too large", model("int m = 99999999999 / 100000000;", "", ""),
       ":2:24: warning: Integer constant 99999999999 is larger than 2147483647 and is read as "
       "2147483647 [/nta/declaration]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const std::string file = writeTempFile("family.xml", c.document);
    const VerifierResult text = runVerifier({file, "-q", "E<> true"});
    // The whole of standard error is compared, so a problem reported a second time, or a follow-up
    // error from the same cause, fails the case.
    EXPECT_EQ(text.errorOutput, file + c.problems);
    const VerifierResult asJson = runVerifier({file, "-q", "E<> true", "--json"});
    const json first = json::parse(asJson.output)["errors"][0];
    // The JSON fields are put back into the form of the text output, for example ":6:5: error",
    // and compared with the start of the expected problem. This checks line, column and severity
    // without listing them again. A warning is found in the "errors" array as well, told apart by
    // its severity.
    const std::string position = ":" + std::to_string(first["line"].get<int>()) + ":" +
                                 std::to_string(first["column"].get<int>()) + ": " +
                                 first["severity"].get<std::string>();
    EXPECT_EQ(std::string(c.problems).substr(0, position.size()), position);
  }
}

// A successor lost to an evaluation error can change a verdict; the verifier says so after the
// property, with a count and the first error, in the text and in the JSON document.
TEST(VerifyCommand, EvaluationErrorsThatDropSuccessorsAreReported) {
  // d and the array start at 0, and the labels decide whether the single step from A to B can be
  // evaluated.
  auto model = [](const std::string& labels) {
    return "<nta><declaration>int d; int a[2];</declaration><template><name>P</name>"
           "<location id=\"a\"><name>A</name></location>"
           "<location id=\"b\"><name>B</name></location><init ref=\"a\"/>"
           "<transition><source ref=\"a\"/><target ref=\"b\"/>" +
           labels + "</transition></template><system>system P;</system></nta>";
  };
  struct Case {
    const char* name;
    std::string labels;
    const char* property;
    int successors;       // discarded, in the JSON
    int failures;         // states the property failed on, in the JSON
    const char* warning;  // standard error after "--query 1:1: "; empty for none
  };
  // With d at 0, the update divides 10 by 0 and the guard reads a[-1]; either way the step to B is
  // dropped and counts as one discarded successor. In the property case the step succeeds, and 10
  // / d then fails in both states, A and B, which gives 2 failures and no discarded successor. The
  // last case divides by 0 + 1 and must stay silent.
  const Case cases[] = {
      {"update", "<label kind=\"assignment\">d = 10 / d</label>", "E<> P.B", 1, 0,
       "warning: 1 successor discarded by evaluation errors; first: Division by zero at line 1 "
       "(P: A -> B); --diagnostics lists them\n"},
      {"guard", "<label kind=\"guard\">a[d - 1] == 0</label>", "E<> P.B", 1, 0,
       "warning: 1 successor discarded by evaluation errors; first: Negative array index at line "
       "1 (P: A -> B); --diagnostics lists them\n"},
      {"property", "", "E<> 10 / d == 1", 0, 2,
       "warning: the property could not be evaluated on 2 states, which count as neither "
       "witness nor counterexample; first: Division by zero at line 1; --diagnostics lists "
       "them\n"},
      {"none", "<label kind=\"assignment\">d = 10 / (d + 1)</label>", "E<> P.B", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = writeTempFile("discard.xml", model(c.labels));
    const VerifierResult text = runVerifier({file, "-q", c.property});
    EXPECT_EQ(text.errorOutput, *c.warning ? std::string("--query 1:1: ") + c.warning : "");
    const VerifierResult asJson = runVerifier({file, "-q", c.property, "--json"});
    const json property = json::parse(asJson.output)["properties"][0];
    EXPECT_EQ(property["discardedSuccessors"], c.successors);
    EXPECT_EQ(property["propertyEvaluationFailures"], c.failures);
    EXPECT_EQ(property.contains("warnings"), *c.warning != 0);
  }
}

// A run that has nothing to check gives no verdict: a script must not take it for success.
TEST(VerifyCommand, FilesWithNothingToCheckAreErrors) {
  const std::string empty = writeTempFile("empty.q", "");
  const std::string comments = writeTempFile("comments.q", "// E<> Q.done\n/* A[] n == 0 */\n");
  // The directory that holds the temporary files serves as a path that exists but cannot be read
  // as a file, once in the place of the model and once in that of the queries.
  const std::string directory = std::filesystem::path(twoModel()).parent_path().string();
  struct Case {
    std::string model;
    std::string queries;
    std::string problem;
  };
  // With a directory as the model and an empty query file, just the model's problem is reported:
  // the comparison below is with the full error output.
  const Case cases[] = {
      {twoModel(), empty, empty + ": error: no properties: the file holds none\n"},
      {twoModel(), comments, comments + ": error: no properties: the file holds none\n"},
      {directory, empty, directory + ": error: is a directory, not a file\n"},
      {twoModel(), directory, directory + ": error: is a directory, not a file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const VerifierResult r = runVerifier({c.model, c.queries});
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.errorOutput, c.problem);
  }
}

// A query file with comments, a property in error and several that are checked: each checked
// one gets its verdict line, the erroneous one its position, and the run goes on after it.
const char* const QUERIES = "// The two processes meet.\n"    // 1
                            "E<> Q.done          // holds\n"  // 2
                            "/* a block\n"                    // 3
                            "   comment */ A[] n == 0\n"      // 4
                            "E<> Q.done and nowhere\n"        // 5
                            "\n"                              // 6
                            "A[] n <= 1 /* holds */\n";       // 7

TEST(VerifyCommand, QueryFileReportsEachPropertyAndGoesOnAfterAnError) {
  const std::string queries = writeTempFile("two.q", QUERIES);
  const VerifierResult r = runVerifier({twoModel(), queries});
  EXPECT_EQ(r.exitStatus, 3);  // the error outranks the property that does not hold
  // Verdict lines start with the name of the query file, which picks them out of the output. The
  // property in error has no verdict line, so four properties give three lines.
  const std::vector<std::string> verdicts = linesStartingWith(r.output, queries + ":");
  ASSERT_EQ(verdicts.size(), 3u) << r.output;
  EXPECT_EQ(verdicts[0].rfind(queries + ":2: E<> Q.done: holds (explored ", 0), 0u);
  EXPECT_EQ(verdicts[1].rfind(queries + ":4: A[] n == 0: does not hold (explored ", 0), 0u);
  EXPECT_EQ(verdicts[2].rfind(queries + ":7: A[] n <= 1: holds (explored ", 0), 0u);
  EXPECT_EQ(r.errorOutput, queries + ":5:16: error: Unknown identifier: nowhere\n");
}

// A query file written with CRLF line ends: every property is read, and each problem is
// reported once, at its place, with tokens as a user writes them.
TEST(VerifyCommand, PropertyProblemsAreReportedOncePerCause) {
  // With the carriage return taken as part of the property, the otherwise correct first line would
  // be an error too, and the others would be reported twice or in other words.
  const std::string queries = writeTempFile("problems.q", "E<> Q.done\r\n"              // 1
                                                          "E<> P9.cs\r\n"               // 2
                                                          "E<> Q.done $\r\n"            // 3
                                                          "E<> Q.done E<>\r\n"          // 4
                                                          "E<> n == 99999999999\r\n");  // 5
  const VerifierResult r = runVerifier({twoModel(), queries});
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_EQ(r.errorOutput,
            queries + ":2:5: error: Unknown identifier: P9\n" + queries +
                ":3:12: error: Unknown symbol\n" + queries +
                ":4:12: error: syntax error: unexpected 'E<>', expecting end of text\n" + queries +
                ":5:10: warning: Integer constant 99999999999 is larger than 2147483647 and is "
                "read as 2147483647\n");
  const std::vector<std::string> verdicts = linesStartingWith(r.output, queries + ":");
  ASSERT_EQ(verdicts.size(), 2u) << r.output;
  EXPECT_EQ(verdicts[0].rfind(queries + ":1: E<> Q.done: holds", 0), 0u);
  EXPECT_EQ(verdicts[1].rfind(queries + ":5: E<> n == 99999999999: does not hold", 0), 0u);
}

TEST(VerifyCommand, JsonDocumentCarriesEveryPropertyAndTheOptions) {
  const std::string queries = writeTempFile("json.q", QUERIES);
  const VerifierResult r =
      runVerifier({twoModel(), queries, "--json", "--order", "dfs", "--trace", "some"});
  EXPECT_EQ(r.exitStatus, 3);
  const json doc = json::parse(r.output);  // nothing but the document on standard output
  EXPECT_EQ(doc["exitStatus"], 3);
  EXPECT_EQ(doc["model"], twoModel());
  EXPECT_EQ(doc["options"]["order"], "dfs");
  EXPECT_EQ(doc["options"]["trace"], "some");
  // The error of a single property is stored with that property; the list at the top of the
  // document stays empty although the exit status is 3.
  EXPECT_TRUE(doc["errors"].empty());
  const json& properties = doc["properties"];
  ASSERT_EQ(properties.size(), 4u);
  struct Expected {
    int line;
    const char* property;
    const char* verdict;
    bool trace;
  };
  const Expected expected[] = {{2, "E<> Q.done", "holds", true},
                               {4, "A[] n == 0", "does not hold", true},
                               {5, "E<> Q.done and nowhere", "error", false},
                               {7, "A[] n <= 1", "holds", false}};
  for (size_t k = 0; k < properties.size(); ++k) {
    SCOPED_TRACE(expected[k].property);
    const json& p = properties[k];
    EXPECT_EQ(p["line"], expected[k].line);
    EXPECT_EQ(p["property"], expected[k].property);
    EXPECT_EQ(p["verdict"], expected[k].verdict);
    EXPECT_EQ(p.contains("trace"), expected[k].trace);
    // A property in error was not searched, so it carries its position and no search counts.
    if (p["verdict"] == "error") {
      EXPECT_EQ(p["errors"][0]["line"], 5);
      EXPECT_EQ(p["errors"][0]["column"], 16);
      EXPECT_FALSE(p.contains("explored"));
    } else {
      EXPECT_GE(p["explored"].get<int64_t>(), 0);  // 0 when found among the stored states
      EXPECT_GE(p["stored"].get<int64_t>(), 1);
      EXPECT_GT(p["peakMemoryBytes"].get<int64_t>(), 0);
    }
  }
}

// The data inlined in a report: the text of its data element, read back as JSON.
json reportData(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  const std::string page = content.str();
  const std::string open = "<script id=\"zk-data\" type=\"application/json\">";
  const size_t start = page.find(open);
  // Without the data element the result is a JSON null, which the caller's check for an object
  // turns into a failed test instead of a parse error. The data ends at the first closing script
  // tag, so its own strings must not contain that tag unescaped.
  if (start == std::string::npos) return nullptr;
  const size_t end = page.find("</script>", start);
  return json::parse(page.substr(start + open.size(), end - start - open.size()));
}

TEST(VerifyCommand, ReportHoldsTheDrawingsVerdictsAndEveryTrace) {
  const std::string queries = writeTempFile("report.q", QUERIES);
  // The file is created empty to get its path; the verifier must then replace the content.
  const std::string report = writeTempFile("report.html", "");
  // No --trace: the report has the traces all the same, the text output shows none.
  const VerifierResult r = runVerifier({twoModel(), queries, "--report", report, "--quiet"});
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_EQ(r.output.find("State 0:"), std::string::npos);
  const json data = reportData(report);
  ASSERT_TRUE(data.is_object());
  EXPECT_EQ(data["exitStatus"], 3);
  ASSERT_EQ(data["model"]["processes"].size(), 2u);
  EXPECT_EQ(data["model"]["processes"][0]["edges"][0]["sync"], "go!");
  const json& properties = data["properties"];
  ASSERT_EQ(properties.size(), 4u);
  // The order is that of QUERIES: a witness, a counterexample, the property in error, and an A[]
  // that holds.
  const bool traced[] = {true, true, false, false};
  for (size_t k = 0; k < properties.size(); ++k) {
    SCOPED_TRACE(properties[k]["property"].get<std::string>());
    EXPECT_EQ(properties[k].contains("trace"), traced[k]);
  }
  // E<> Q.done: the start, then P and Q meeting on go.
  const json& steps = properties[0]["trace"]["steps"];
  // Step 0 is the initial state without a move. Step 1 has two edges since sender and receiver
  // move together. Locations are given as indexes from 0 within each process, so {1, 1} means P in
  // busy and Q in done. A cycle start of -1 marks a run without a cycle.
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1]["edges"].size(), 2u);
  EXPECT_EQ(steps[1]["state"]["locations"], json::array({1, 1}));
  EXPECT_EQ(properties[0]["trace"]["cycleStart"], -1);

  // The property itself holds, which alone would give status 0; the report that cannot be written
  // raises it to 3.
  const VerifierResult unwritable =
      runVerifier({twoModel(), "--query", "E<> Q.done", "--report", "/nonexistent/r.html"});
  EXPECT_EQ(unwritable.exitStatus, 3);
  EXPECT_NE(unwritable.errorOutput.find("cannot write the report"), std::string::npos);
}

TEST(VerifyCommand, WireTraceIsTheServersTraceText) {
  for (const char* property : {"E<> Q.done", "A[] n == 0"}) {
    SCOPED_TRACE(property);
    const VerifierResult cli =
        runVerifier({twoModel(), "--query", property, "--trace", "some", "--trace-format", "wire"});
    // The first line of the output is the verdict, and the trace starts right after it.
    const std::string trace = cli.output.substr(cli.output.find('\n') + 1);

    std::ifstream file(twoModel());
    std::stringstream model;
    model << file.rdbuf();
    // The server reads commands from standard input, and a line with a single dot ends each block
    // of text. The model file ends with a line feed, so the dot after it gets a line of its own.
    // The option block comes first because the trace setting must be in force when the property is
    // checked.
    const VerifierResult server =
        runProgram(ZK_SERVER_PATH, {},
                   "setOptions\ntrace 1\n.\nnewXMLSystem2\n" + model.str() + ".\nmodelCheck\n" +
                       property + "\n.\nquit\n");
    // The reply to modelCheck: "ok", the verdict letter, then the trace text to the end.
    const size_t verdict = server.output.rfind("ok\n");
    ASSERT_NE(verdict, std::string::npos) << server.output;
    // Earlier commands may be answered with "ok" too, hence the search from the back. Adding 3
    // steps over "ok" and its line feed, and the next line feed ends the verdict line; what
    // follows is compared byte for byte with the command line's trace.
    const size_t text = server.output.find('\n', verdict + 3) + 1;
    EXPECT_EQ(trace, server.output.substr(text));
    EXPECT_EQ(trace.rfind("1 0\n", 0), 0u);
  }
}

// The expected verdicts written after each property of an example's query file
// ("// expect true" or "// expect false"), by line.
std::map<int, std::string> expectedVerdicts(const std::string& queryFile) {
  std::ifstream file(queryFile);
  std::map<int, std::string> expected;
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    // The mark is 10 characters long, so the expected word starts at mark + 10. A word other than
    // "true" counts as "does not hold". Lines without the mark are left out but still counted,
    // which keeps the keys equal to the line numbers in the file.
    const size_t mark = line.find("// expect ");
    if (mark == std::string::npos) continue;
    expected[number] = line.compare(mark + 10, 4, "true") == 0 ? "holds" : "does not hold";
  }
  return expected;
}

TEST(VerifyCommand, ExampleQueryFilesGiveTheirExpectedVerdicts) {
  for (const char* name : {"fischer", "train-gate", "csmacd", "features"}) {
    SCOPED_TRACE(name);
    const std::string queries = examplePath(std::string(name) + ".q");
    const std::map<int, std::string> expected = expectedVerdicts(queries);
    // A query file that is missing or has no marks gives an empty map. Without this check, an
    // example with nothing to compare could pass.
    ASSERT_FALSE(expected.empty());
    const VerifierResult r =
        runVerifier({examplePath(std::string(name) + ".xml"), queries, "--json"});
    const json doc = json::parse(r.output);
    // Equal sizes, together with at() below, which throws for an unknown line, mean that a
    // property without an expected verdict is noticed as well.
    ASSERT_EQ(doc["properties"].size(), expected.size()) << r.errorOutput;
    for (const json& p : doc["properties"]) {
      SCOPED_TRACE(p["property"].get<std::string>());
      EXPECT_EQ(p["verdict"], expected.at(p["line"].get<int>()));
    }
  }
}

// Shared among workers, every search order gives the same verdicts, and every trace of a
// parallel search (walked back across the workers' stores) replays from the initial state to a
// state that decides the property.
TEST(VerifyCommand, ParallelSearchesGiveTheSameVerdictsAndTracesThatReplay) {
  struct Case {
    const char* workers;
    const char* order;
    const char* representation;
  };
  // Each search order runs once with 2 workers and once with 4, and with the other representation
  // the second time, so six runs per example cover every order with both stores.
  const Case cases[] = {{"2", "bfs", "compact"},    {"2", "dfs", "dbm"},
                        {"2", "random", "compact"}, {"4", "bfs", "dbm"},
                        {"4", "dfs", "compact"},    {"4", "random", "dbm"}};
  for (const char* name : {"fischer", "train-gate", "csmacd", "features"}) {
    const std::string queries = examplePath(std::string(name) + ".q");
    const std::map<int, std::string> expected = expectedVerdicts(queries);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + " on " + c.workers + " workers, " + c.order + ", " +
                   c.representation);
      const VerifierResult r =
          runVerifier({examplePath(std::string(name) + ".xml"), queries, "--json", "--workers",
                       c.workers, "--order", c.order, "--representation", c.representation,
                       "--trace", "some", "--seed", "7"});
      const json doc = json::parse(r.output);
      ASSERT_EQ(doc["properties"].size(), expected.size()) << r.errorOutput;
      for (const json& p : doc["properties"]) {
        SCOPED_TRACE(p["property"].get<std::string>());
        EXPECT_EQ(p["verdict"], expected.at(p["line"].get<int>()));
        const std::string property = p["property"];
        // Other kinds of property, such as E[], A<> and leads-to, run on one worker even when more
        // are asked for. For them the verdict and that count are what is checked.
        const bool reachability = property.rfind("E<>", 0) == 0 || property.rfind("A[]", 0) == 0;
        if (!reachability) {
          EXPECT_EQ(p["workers"], 1);
          continue;
        }
        EXPECT_EQ(p["workers"], std::stoi(c.workers));
        // A witness for E<> that holds, a counterexample for A[] that does not.
        const bool witness = (property.rfind("E<>", 0) == 0) == (p["verdict"] == "holds");
        // The two comparisons agree when E<> holds (true and true) or A[] does not (false and
        // false). In the remaining cases the whole state space was searched without a deciding
        // state, so no trace is expected.
        if (!witness) continue;
        ASSERT_TRUE(p.contains("trace"));
        // A trace that does not replay is written with a text saying that it cannot be shown;
        // searching the whole dumped trace finds that text wherever it stands.
        EXPECT_EQ(p["trace"].dump().find("cannot be shown"), std::string::npos) << p["trace"];
      }
    }
  }
}

// The verdict line says how many workers shared the search, and why a search that cannot be
// shared ran on one; asked for one worker, it says nothing.
TEST(VerifyCommand, VerdictLinesSayHowManyWorkersRan) {
  const std::string model = examplePath("fischer.xml");
  struct Case {
    std::vector<std::string> arguments;
    const char* says;  // null: no word about workers
  };
  // The expected pieces include the commas around them, which fixes both the wording and its place
  // inside the verdict line. A shortest trace still allows several workers, while the leads-to
  // search and the sweep line fall back to one and give their reason.
  const Case cases[] = {
      {{"-q", "E<> P1.cs", "--workers", "3"}, ", on 3 workers, "},
      {{"-q", "P1.req --> P1.wait", "--workers", "2"},
       ", on 1 worker: E[], A<> and leads-to searches run on one, "},
      {{"-q", "E<> P1.cs", "--workers", "2", "--trace", "shortest"}, ", on 2 workers, "},
      {{"-q", "E<> P1.cs", "--workers", "2", "--sweep-line"},
       ", on 1 worker: the sweep-line search runs on one, "},
      {{"-q", "E<> P1.cs", "--workers", "1"}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {model, "--quiet"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // Index 3 is the property: the model, --quiet and -q come before it. The last argument tells
    // apart cases that share a property.
    SCOPED_TRACE(arguments[3] + " " + arguments.back());
    const VerifierResult r = runVerifier(arguments);
    EXPECT_EQ(r.exitStatus, 0) << r.errorOutput;
    if (c.says != nullptr) {
      EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    } else {
      EXPECT_EQ(r.output.find("worker"), std::string::npos) << r.output;
    }
  }
}

// Shared among workers, a shortest trace is as short as the sequential search's and a fastest
// one reaches its goal as early: every worker keeps its own cheapest goal, and the cheapest of
// them is the answer.
TEST(VerifyCommand, ParallelShortestAndFastestTracesCostWhatTheSequentialOnesCost) {
  struct Case {
    const char* model;
    const char* property;
  };
  const Case cases[] = {{"fischer", "E<> P1.cs and P2.wait"},
                        {"fischer", "E<> P4.cs and P1.wait"},
                        {"train-gate", "E<> Train0.Cross and Train1.Stop"},
                        {"csmacd", "E<> S1.Transm and S2.Retry"}};
  // The length of the trace, and the state it ends in, as the readable trace writes them.
  const auto traceOf = [](const VerifierResult& r) {
    // The result looks like "Trace: 5 transitions / State 5: ..." and stops before "clocks:", so
    // the clock constraints of the final state are left out of it. An output without a trace gives
    // an empty string.
    const size_t header = r.output.find("Trace: ");
    const size_t last = r.output.rfind("State ");
    if (header == std::string::npos || last == std::string::npos) return std::string();
    return r.output.substr(header, r.output.find('\n', header) - header) + " / " +
           r.output.substr(last, r.output.find("clocks:", last) - last);
  };
  for (const Case& c : cases) {
    for (const char* trace : {"shortest", "fastest"}) {
      SCOPED_TRACE(std::string(c.model) + ": " + c.property + ", " + trace);
      const std::string model = examplePath(std::string(c.model) + ".xml");
      const VerifierResult one =
          runVerifier({model, "-q", c.property, "--trace", trace, "--workers", "1", "--quiet"});
      ASSERT_EQ(one.exitStatus, 0) << one.output << one.errorOutput;
      for (const char* workers : {"2", "4"}) {
        const VerifierResult many = runVerifier(
            {model, "-q", c.property, "--trace", trace, "--workers", workers, "--quiet"});
        EXPECT_EQ(many.exitStatus, 0) << many.errorOutput;
        const std::string expected = traceOf(one);
        // For a shortest trace, the part before " / " holds the number of transitions, and that
        // must match the sequential run. For a fastest trace the number of steps is no measure, as
        // two runs may take equal time with different steps; here the trace must exist and be
        // showable.
        if (std::string(trace) == "shortest") {
          // Equally short; the goal reached may differ.
          EXPECT_EQ(traceOf(many).substr(0, expected.find(" / ")),
                    expected.substr(0, expected.find(" / ")));
        } else {
          EXPECT_FALSE(traceOf(many).empty()) << many.output;
          EXPECT_EQ(many.output.find("cannot be shown"), std::string::npos) << many.output;
        }
      }
    }
  }
}

// A model whose progress measure (the counter i) only grows: the sweep-line search forgets the
// states of every value it has passed, gives the same verdicts, and holds fewer states at once.
const char* const COUNTER = R"(<nta>
  <declaration>int[0,12] i;</declaration>
  <template><name>P</name><declaration>clock x;</declaration>
    <location id="a"><name>A</name><label kind="invariant">x &lt;= 2</label></location>
    <location id="b"><name>B</name></location>
    <init ref="a"/>
    <transition><source ref="a"/><target ref="b"/><label kind="guard">x &gt;= 1</label>
      <label kind="assignment">x = 0</label></transition>
    <transition><source ref="b"/><target ref="a"/><label kind="guard">i &lt; 12</label>
      <label kind="assignment">i = i + 1</label></transition>
  </template>
  <template><name>Q</name><declaration>clock y;</declaration>
    <location id="c"><name>C</name><label kind="invariant">y &lt;= 3</label></location>
    <location id="d"><name>D</name></location>
    <init ref="c"/>
    <transition><source ref="c"/><target ref="d"/><label kind="assignment">y = 0</label></transition>
    <transition><source ref="d"/><target ref="c"/><label kind="assignment">y = 0</label></transition>
  </template>
  <system>system P, Q;
progress { i; }</system>
</nta>
)";

TEST(VerifyCommand, ReadableTraceNamesEdgesLocationsValuesAndClocks) {
  const std::string counter = writeTempFile("counter-trace.xml", COUNTER);
  struct Case {
    std::string model;
    const char* property;
    const char* trace;
  };
  // In the first case both clocks start together. P sends with x between 2 and 4 and Q resets y in
  // the same step, so from then on x - y stays between 2 and 4, which is what state 1 shows. In
  // the second, Q leaves C and returns while P waits: state 2 has the locations and variables of
  // state 0 again, which closes the cycle. The bound y <= 3 of location C is not printed, since x
  // <= 2 and x - y >= 0 already imply it.
  const Case cases[] = {
      {twoModel(), "E<> Q.done",
       "Trace: 1 transition\n"
       "State 0:\n"
       "  locations: P.idle Q.wait\n"
       "  variables: n = 0\n"
       "  clocks: P.x == Q.y, P.x <= 4\n"
       "Transition 1:\n"
       "  P: idle -> busy, guard x >= 2, sync go!, update n := n + 1\n"
       "  Q: wait -> done, sync go?, update y := 0\n"
       "State 1:\n"
       "  locations: P.busy Q.done\n"
       "  variables: n = 1\n"
       "  clocks: P.x - Q.y <= 4, P.x - Q.y >= 2\n"},
      // A liveness witness: the header says where its cycle starts.
      {counter, "E[] P.A or P.B",
       "Trace: 2 transitions; the last 2 form a cycle from state 0\n"
       "State 0:\n"
       "  locations: P.A Q.C\n"
       "  variables: i = 0\n"
       "  clocks: P.x == Q.y, P.x <= 2\n"
       "Transition 1:\n"
       "  Q: C -> D, update y := 0\n"
       "State 1:\n"
       "  locations: P.A Q.D\n"
       "  variables: i = 0\n"
       "  clocks: P.x <= 2, P.x - Q.y >= 0\n"
       "Transition 2:\n"
       "  Q: D -> C, update y := 0\n"
       "State 2:\n"
       "  locations: P.A Q.C\n"
       "  variables: i = 0\n"
       "  clocks: P.x <= 2, P.x - Q.y >= 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    const VerifierResult r = runVerifier({c.model, "--query", c.property, "--trace", "some"});
    ASSERT_EQ(r.exitStatus, 0) << r.errorOutput;
    // The trace is compared up to the end of the output, so nothing may be printed after it.
    const size_t start = r.output.find("Trace:");
    ASSERT_NE(start, std::string::npos) << r.output;
    EXPECT_EQ(r.output.substr(start), c.trace);
  }
}

// A liveness trace without a cycle ends in a state from which the run goes on for ever by
// letting time pass, or cannot go on at all; the trace says which.
TEST(VerifyCommand, LivenessTraceSaysHowItsRunEnds) {
  // P waits in A (x <= 2 when `bounded`) and may move to B only while x < 1.
  auto model = [](bool bounded) {
    // The invariant decides how a run that stays in A can end: without it time has no bound there,
    // with it time stops at 2.
    return std::string("<nta><template><name>P</name><declaration>clock x;</declaration>"
                       "<location id=\"a\"><name>A</name>") +
           (bounded ? "<label kind=\"invariant\">x &lt;= 2</label>" : "") +
           "</location><location id=\"b\"><name>B</name></location><init ref=\"a\"/>"
           "<transition><source ref=\"a\"/><target ref=\"b\"/>"
           "<label kind=\"guard\">x &lt; 1</label></transition></template>"
           "<system>system P;</system></nta>";
  };
  const std::string open = writeTempFile("open.xml", model(false));
  const std::string bounded = writeTempFile("bounded.xml", model(true));
  struct Case {
    std::string model;
    const char* property;
    const char* lastLine;
  };
  // In the open model P may stay in A for ever, so P.B need not come. In the bounded one, once x
  // has reached 1 the guard x < 1 stays false, and the invariant lets time go on to 2 at most:
  // from those clock values the run is stuck. That refutes A<> P.B, and it also satisfies E[] P.A,
  // because a run that ends counts as complete.
  const Case cases[] = {
      {open, "A<> P.B", "From state 0 on, time can pass forever without P.B."},
      {open, "P.A --> P.B", "From state 0 on, time can pass forever without P.B."},
      {open, "E[] P.A", "From state 0 on, time can pass forever while P.A holds."},
      {bounded, "A<> P.B",
       "State 0 is deadlocked: from some of its clock values no transition is ever enabled, "
       "and P.B never holds."},
      {bounded, "E[] P.A",
       "State 0 is deadlocked: from some of its clock values no transition is ever enabled, "
       "and P.A holds to the end of the run."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    const VerifierResult r = runVerifier({c.model, "-q", c.property, "--trace", "some"});
    ASSERT_NE(r.output.find("Trace: 0 transitions\n"), std::string::npos) << r.output;
    // The output ends with a line feed, so the search starts one character before it and finds the
    // end of the line before the last. What follows is the last line with its own line feed.
    const size_t end = r.output.rfind('\n', r.output.size() - 2);
    EXPECT_EQ(r.output.substr(end + 1), std::string(c.lastLine) + "\n");
  }
}

TEST(VerifyCommand, SweepLineGivesTheSameVerdictsHoldingFewerStates) {
  const std::string model = writeTempFile("counter.xml", COUNTER);
  // Four of the properties hold and one does not: Q.C has the invariant y <= 3, so y > 3 is out of
  // reach there. That one property makes the exit status 1 in both runs. There is no deadlock even
  // at i == 12 in P.B, because Q can still move.
  const std::string queries = writeTempFile("counter.q", "E<> i == 12 and P.B\n"
                                                         "A[] i <= 12\n"
                                                         "E<> Q.C and Q.y > 3\n"
                                                         "A[] not deadlock\n"
                                                         "E<> P.A and i == 5 and Q.D\n");
  for (const char* order : {"bfs", "dfs"}) {
    SCOPED_TRACE(order);
    const VerifierResult plain = runVerifier({model, queries, "--json", "--order", order});
    const VerifierResult sweep =
        runVerifier({model, queries, "--json", "--order", order, "--sweep-line"});
    EXPECT_EQ(plain.exitStatus, 1) << plain.errorOutput;
    EXPECT_EQ(sweep.exitStatus, 1) << sweep.errorOutput;
    const json a = json::parse(plain.output)["properties"];
    const json b = json::parse(sweep.output)["properties"];
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
      SCOPED_TRACE(a[k]["property"].get<std::string>());
      EXPECT_EQ(a[k]["verdict"], b[k]["verdict"]);
    }
    // The full exploration (the A[] that holds) shows the difference.
    const int64_t held = a[1]["peakHeld"];
    const int64_t heldBySweep = b[1]["peakHeld"];
    RecordProperty(std::string("peak_held_") + order, std::to_string(held));
    RecordProperty(std::string("peak_held_sweep_") + order, std::to_string(heldBySweep));
    // The A[] that holds forces a search through all 13 values of i. An E<> may stop early, with
    // too few states held for a useful comparison. The numbers recorded above appear in the test
    // report, so the gain can be followed as well as its sign.
    EXPECT_LT(heldBySweep, held);
  }
}

// A state space too large to finish soon: two counters, each step within one time unit.
const char* const LARGE = R"(<nta>
  <declaration>int[0,30000] a; int[0,30000] b;</declaration>
  <template><name>P</name><declaration>clock x;</declaration>
    <location id="l"><name>L</name><label kind="invariant">x &lt;= 1</label></location>
    <init ref="l"/>
    <transition><source ref="l"/><target ref="l"/><label kind="guard">a &lt; 30000</label>
      <label kind="assignment">a = a + 1, x = 0</label></transition>
    <transition><source ref="l"/><target ref="l"/><label kind="guard">b &lt; 30000</label>
      <label kind="assignment">b = b + 1, x = 0</label></transition>
  </template>
  <system>system P;</system>
</nta>
)";

// A search that outgrows the memory limit stops with a message that names the limit; the next
// property is checked as usual.
TEST(VerifyCommand, MemoryLimitStopsASearchThatOutgrowsIt) {
  const std::string model = writeTempFile("large-limit.xml", LARGE);
  // The first property needs both counters at their end, and the pairs of values number 30001
  // times 30001, about 900 million, far more than 16 MiB can hold. The second is true after one
  // step. It must still be checked after the first has given up, and the status stays 3 because
  // one property has no answer.
  const VerifierResult r = runVerifier(
      {model, "-q", "E<> a == 30000 and b == 30000", "-q", "E<> a == 1", "--memory-limit", "16M"});
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_EQ(r.errorOutput.rfind("--query 1:1: error: the search needs more memory than the limit "
                                "of 16.0 MiB (--memory-limit)",
                                0),
            0u)
      << r.errorOutput;
  // The output starts with the second property, so the one that was stopped leaves no verdict line
  // on standard output.
  EXPECT_EQ(r.output.rfind("--query 2:1: E<> a == 1: holds (", 0), 0u) << r.output;
  EXPECT_EQ(runVerifier({model, "-q", "E<> a == 1", "--memory-limit", "lots"}).exitStatus, 3);
  // The advice names only what is not in use already: compact storage is the default.
  EXPECT_EQ(r.errorOutput.find("--representation compact"), std::string::npos) << r.errorOutput;
  // The same search with the dbm store runs into the limit too, and here the advice may name the
  // compact one, since it is not in use.
  const VerifierResult plain = runVerifier({model, "-q", "E<> a == 30000 and b == 30000",
                                            "--memory-limit", "16M", "--representation", "dbm"});
  EXPECT_NE(plain.errorOutput.find("; --representation compact, another --order or --sweep-line "
                                   "may need less\n"),
            std::string::npos)
      << plain.errorOutput;
}

TEST(VerifyCommand, InterruptStopsTheSearchAndReportsWhatIsKnown) {
  const std::string model = writeTempFile("large.xml", LARGE);
  // The three properties lead into different searches: plain reachability, liveness, and a
  // liveness search started from within a leads-to check. The model is large enough that none of
  // them ends before the signal arrives.
  struct Case {
    const char* property;
    const char* progress;     // how the first progress line starts: the property's place
    const char* verdictLine;  // how the verdict line starts
  };
  // Every search phase shows its own counts, also the liveness search inside a leads-to one.
  const Case cases[] = {
      {"E<> a == 30000 and b == 30000", "--query 1:1: explored ",
       "--query 1:1: E<> a == 30000 and b == 30000: interrupted (explored "},
      {"E[] a < 30000 or b < 30000", "--query 1:1: liveness search: explored ",
       "--query 1:1: E[] a < 30000 or b < 30000: interrupted (explored "},
      {"a < 30000 --> b == 30000",
       "--query 1:1: explored 0, stored 1, waiting 1, liveness search: explored ",
       "--query 1:1: a < 30000 --> b == 30000: interrupted (explored "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    // runVerifier() returns after the program has ended, which is too late to interrupt it. The
    // child is therefore started here, with standard error on a pipe that can be read while it
    // runs and standard output in a file.
    int errPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);
    const std::string outPath = writeTempFile("interrupt.out", "");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(errPipe[1], STDERR_FILENO);
      close(errPipe[0]);
      if (!freopen(outPath.c_str(), "w", stdout)) _exit(127);
      execl(ZK_VERIFIER_PATH, ZK_VERIFIER_PATH, model.c_str(), "-q", c.property, "-q", "E<> a == 1",
            "--progress", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent must give up its copy of the writing end. While it stays open, the reading loop
    // below would wait for ever, even after the child has ended.
    close(errPipe[1]);
    // The first progress line shows that the search runs; then interrupt it.
    FILE* err = fdopen(errPipe[0], "r");
    char line[512];
    // This blocks until the child has written a line. A signal sent right after fork could arrive
    // before the program is ready to handle it and would kill it without a report.
    const bool running = std::fgets(line, sizeof(line), err) != nullptr;
    const std::string progress = line;
    kill(pid, SIGINT);
    // The rest is read to its end before waiting for the child; a child blocked on a full pipe
    // would not end. The check of whether it was running comes after the wait, so a failure leaves
    // no process behind.
    std::string rest;
    while (std::fgets(line, sizeof(line), err) != nullptr) rest += line;
    std::fclose(err);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(running);
    EXPECT_EQ(progress.rfind(c.progress, 0), 0u) << progress;
    // The program must catch the signal, write its report and exit by itself. Status 130 is the
    // shell's convention of 128 plus the signal number, 2 for an interrupt; a process killed by
    // the signal would fail the check for a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::ifstream out(outPath);
    std::stringstream output;
    output << out.rdbuf();
    EXPECT_EQ(output.str().rfind(c.verdictLine, 0), 0u) << output.str();
    EXPECT_NE(output.str().find(" s, peak memory "), std::string::npos) << output.str();
    // The second property would be decided within a step, so a line for it would show that the run
    // went on after the interrupt.
    EXPECT_EQ(output.str().find("--query 2"), std::string::npos);  // not started
    EXPECT_NE(rest.find("interrupted; the remaining properties are undecided"), std::string::npos);
  }
}

}  // namespace
}  // namespace cli::test
