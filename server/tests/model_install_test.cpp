// Installing a model with newXMLSystem2 and asking for its initial state, through the real
// executable: the model description and the state texts byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "server/tests/model_documents.h"
#include "server/tests/server_session.h"

namespace {

using server::test::document;
using server::test::runSession;

// These five characters open the output of a run; session() cuts them off by length.
const std::string GREETING = "ok\n.\n";

// A template with the given parameters, local declarations and locations (each a complete
// <location> element, the first initial) and no edges.
std::string templ(const std::string& name, const std::string& parameters,
                  const std::string& declarations, const std::string& locations) {
  // The texts go in unescaped, so callers write entities for ampersands and angle brackets. The
  // init reference is fixed, so one of the locations must have the id l0.
  return "<template><name>" + name + "</name><parameter>" + parameters +
         "</parameter><declaration>" + declarations + "</declaration>" + locations +
         "<init ref=\"l0\"/></template>";
}

// The id is the same in every template built from this, so two processes of one model both report
// location number 0.
std::string location(const std::string& labels = "", const std::string& flags = "") {
  return "<location id=\"l0\"><name>start</name>" + labels + flags + "</location>";
}

// The replies after the greeting.
std::string session(const std::string& commands) {
  const auto result = runSession(commands);
  // A failed expectation does not stop the test; the output is still cut and compared by the
  // caller.
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  return result.output.substr(GREETING.size());
}

// The line with a lone dot ends the document, so the model text must not contain such a line
// itself.
std::string install(const std::string& model) { return "newXMLSystem2\n" + model + "\n.\n"; }

TEST(ModelInstall, DescribesVariablesClocksAndProcesses) {
  const std::string model = document(
      "int a[2]; struct { int f; bool g; } r; meta int m; bool b; clock c; chan go[2];",
      templ("P", "int &amp;v, clock &amp;k, chan &amp;h", "clock x; int[0,3] n;", location()) +
          templ("Q", "", "", location()),
      "P1 = P(a[1], c, go[0]);", "system P1, Q;");
  // Arrays and structs are listed element by element, and the meta variable m comes last, even
  // after the local P1.n. Channels appear in neither list, only as an argument: P1 binds h to
  // go[0]. Each process gives its own name, its template's name and then its parameters with what
  // they are bound to; Q, listed directly in the system line, has none.
  EXPECT_EQ(session(install(model)), "ok\n.\n1\n"
                                     "a[0] a[1] r.f r.g b P1.n m .\n"
                                     "t(0) c P1.x .\n"
                                     "P1\nP\nv\na[1].\nk\nc.\nh\ngo[0].\n.\n"
                                     "Q\nQ\n.\n"
                                     ".\n");
}

// The checker's own variables stay hidden: "#depth" (shortest traces) and "#tau" (fastest).
TEST(ModelInstall, HidesTheCheckersOwnVariables) {
  const std::string model =
      document("meta int m; clock c;", templ("Q", "", "", location()), "", "system Q;");
  for (const char* trace : {"0", "2", "3"}) {
    SCOPED_TRACE(trace);
    const std::string reply =
        session(std::string("setOptions\ntrace ") + trace + "\n.\n" + install(model));
    // The first ok answers setOptions. The rest must be the same for each trace value, with m and
    // c as the sole variable and clock besides t(0).
    EXPECT_EQ(reply, "ok\n.\nok\n.\n1\nm .\nt(0) c .\nQ\nQ\n.\n.\n");
  }
}

TEST(ModelInstall, InitialStatesInBothZoneFormats) {
  struct Case {
    const char* name;
    std::string declarations, locationLabels, locationFlags, format;
    std::string reply;
  };
  // A state is its location numbers, then zone constraints as i, j, bound for clock i minus clock
  // j, then the variable values. Clock 0 is t(0), and a bound is written doubled: x <= 4 appears
  // as 1, 0, 8. Format 0 adds the diagonal entries 0, 0 and 1, 1, while a missing upper bound on x
  // is left out in both formats. The variable n starts at 2, the lower end of its range. A
  // violated invariant leaves no state, so just ok and the dot remain.
  const Case cases[] = {
      {"delayed, minimal", "int[2,5] n; clock x;", "", "", "1", "ok\n0\n.\n0\n1\n0\n.\n.\n2\n.\n"},
      {"delayed, every bound", "int[2,5] n; clock x;", "", "", "0",
       "ok\n0\n.\n0\n0\n0\n.\n0\n1\n0\n.\n1\n1\n0\n.\n.\n2\n.\n"},
      {"invariant bounds the delay", "clock x;", "<label kind=\"invariant\">x &lt;= 4</label>", "",
       "1", "ok\n0\n.\n0\n1\n0\n.\n1\n0\n8\n.\n.\n.\n"},
      {"committed: no delay", "clock x;", "", "<committed/>", "1",
       "ok\n0\n.\n0\n1\n0\n.\n1\n0\n0\n.\n.\n.\n"},
      {"invariant violated", "clock x; int n = 1;", "<label kind=\"invariant\">n == 0</label>", "",
       "1", "ok\n.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string model =
        document(c.declarations, templ("P", "", "", location(c.locationLabels, c.locationFlags)),
                 "", "system P;");
    const std::string reply = session("setOptions\nzoneFormat " + c.format + "\n.\n" +
                                      install(model) + "getInitialState\n");
    // The search starts at the 1 in the install reply and stops at the first double dot after it,
    // which closes the process list. A state reply can contain a double dot too, so the first
    // match matters; the 5 skips the marker.
    const std::string afterInstall = reply.substr(reply.find("\n.\n.\n", reply.find("1\n")) + 5);
    EXPECT_EQ(afterInstall, c.reply);
  }
}

// Both self-loops are enabled in the initial locations, so the urgent channel forbids delay and x
// keeps the upper bound 0, as in a committed location.
TEST(ModelInstall, UrgentSynchronisationStopsTime) {
  const std::string edge = "<transition><source ref=\"l0\"/><target ref=\"l0\"/>"
                           "<label kind=\"synchronisation\">u!</label></transition>";
  const std::string receive = "<transition><source ref=\"l0\"/><target ref=\"l0\"/>"
                              "<label kind=\"synchronisation\">u?</label></transition>";
  const std::string model = document(
      "urgent chan u; clock x;",
      "<template><name>S</name>" + location() + "<init ref=\"l0\"/>" + edge + "</template>" +
          "<template><name>R</name>" + location() + "<init ref=\"l0\"/>" + receive + "</template>",
      "", "system S, R;");
  const std::string reply = session(install(model) + "getInitialState\n");
  // The last ok begins the reply to getInitialState, so everything before it is dropped.
  EXPECT_EQ(reply.substr(reply.rfind("ok\n")), "ok\n0\n0\n.\n0\n1\n0\n.\n1\n0\n0\n.\n.\n.\n");
}

TEST(ModelInstall, ModelWithErrorsKeepsTheInstalledOne) {
  const std::string good = document("int[3,4] n;", templ("P", "", "", location()), "", "system P;");
  const std::string unknown =
      document("int n = m;", templ("P", "", "", location()), "", "system P;");
  // The bound exceeds the limit named in the expected message, although the constraint is well
  // formed.
  const std::string bound = document(
      "clock x;", templ("P", "", "", location("<label kind=\"invariant\">x &lt; 9999999</label>")),
      "", "system P;");
  const std::string reply = session("getInitialState\n" + install(good) + install(unknown) +
                                    install(bound) + "getInitialState\n");
  // Positions count columns from 1 with the end exclusive, in the decoded text: m is at 9 to 10,
  // and the 11 characters of the invariant run from 1 to 12, its entity counting as one. The final
  // state has n at 3, which shows that the first model survived both failures.
  const std::string expected =
      "error\nNo system received\n.\n"
      "ok\n.\n1\nn .\nt(0) .\nP\nP\n.\n.\n"
      "ok\nerror\n/nta/declaration.\n1 9 1 10\nUnknown identifier: m.\n.\n0\n"
      "ok\nerror\n/nta/template[1]/location[1]/label[@kind=\"invariant\"].\n1 1 1 12\n"
      "Clock bound out of range: 9999999 (the limit is 1048575).\n.\n0\n"
      "ok\n0\n.\n.\n3\n.\n";
  EXPECT_EQ(reply, expected);
}

// Entities declared in the document are expanded; one that would be read from outside it
// refuses the document, and the model installed before stays.
TEST(ModelInstall, DocumentEntitiesAreExpandedAndExternalOnesRefused) {
  // The entity reference stands between two declarations, so the place of m in the variable list
  // shows where its text was expanded. Both documents share this body and differ just in how the
  // entity is declared.
  const std::string body =
      document("int n; &decl; clock x;", templ("P", "", "", location()), "", "system P;");
  const std::string internal = "<!DOCTYPE nta [<!ENTITY decl \"int m;\">]>\n" + body;
  const std::string external =
      "<!DOCTYPE nta [<!ENTITY decl SYSTEM \"file:///etc/passwd\">]>\n" + body;
  const std::string reply = session(install(internal) + install(external) + "getInitialState\n");
  // The refused document is answered with error at once, without the ok that precedes the errors
  // found inside a model.
  const std::string expected =
      "ok\n.\n1\nn m .\nt(0) x .\nP\nP\n.\n.\n"
      "error\nExternal entity file:///etc/passwd is not read: only entities declared in the "
      "document are expanded\n.\n"
      "ok\n0\n.\n0\n1\n0\n.\n.\n0\n0\n.\n";  // n, m and the clock x of the first
  EXPECT_EQ(reply, expected);
}

}  // namespace
