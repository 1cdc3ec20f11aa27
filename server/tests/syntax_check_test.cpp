// The syntax check command through the real executable: replies byte for byte, and inputs
// that cannot be read as a model give an error reply after which the server goes on.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "server/tests/server_session.h"

namespace {

using server::test::runSession;

using server::test::GREETING;
// The reply to the command that check() sends after the model; check() cuts it off the end of the
// output.
const std::string VERSION_REPLY = server::test::versionReply();

// The given text with full stops doubled and the block's "." appended.
std::string block(const std::string& text) {
  // Doubling keeps a full stop of the text apart from the one that ends the block: "a.b" becomes
  // "a..b." and a newline.
  std::string out;
  for (char c : text) {
    if (c == '.') out += '.';
    out += c;
  }
  return out + ".\n";
}

// One entry of the message list.
std::string message(const char* word, const std::string& xpath, const char* position,
                    const std::string& text) {
  // The position is a plain line, while the path and the text are blocks. An error at
  // "/nta/declaration" thus gives the lines "error", "/nta/declaration.", "1 23 1 26" and the text
  // with a final full stop.
  return std::string(word) + "\n" + block(xpath) + position + "\n" + block(text);
}

// The arguments go into the XML unescaped, so callers write "&gt;" and "&amp;" themselves. A "<"
// left as it is would start a tag.
std::string document(const std::string& declarations, const std::string& templates,
                     const std::string& instantiation, const std::string& system) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<nta>\n<declaration>" + declarations +
         "</declaration>\n" + templates + "\n<instantiation>" + instantiation +
         "</instantiation>\n<system>" + system + "</system>\n</nta>";
}

// template P(const int id) with a clock, two locations and one edge whose guard and
// assignment are given.
std::string smallTemplate(const std::string& guard, const std::string& assignment,
                          const std::string& locationLabels = "") {
  // The order of the labels matters to the expected paths: the guard is label[1], the
  // synchronisation label[2] and the assignment label[3]. The template uses a channel named go,
  // which the global declarations have to provide.
  return "<template><name>P</name><parameter>const int id</parameter>"
         "<declaration>clock x, y;</declaration>"
         "<location id=\"a\"><name>idle</name>" +
         locationLabels +
         "</location><location id=\"b\"><name>busy</name></location><init ref=\"a\"/>"
         "<transition><source ref=\"a\"/><target ref=\"b\"/>"
         "<label kind=\"guard\">" +
         guard +
         "</label>"
         "<label kind=\"synchronisation\">go!</label>"
         "<label kind=\"assignment\">" +
         assignment + "</label></transition></template>";
}

// Runs one session with the model, the "." line that ends it and a version command, and returns
// what lies between the greeting and the version reply. A server that stopped during the check
// would fail here, whatever reply the caller expects.
std::string check(const std::string& model) {
  const auto result = runSession("syntaxCheck\n" + model + "\n.\nversion\n");
  EXPECT_EQ(result.exitStatus, 0);
  const std::string& out = result.output;
  // Every session must still answer the command after the check.
  EXPECT_GE(out.size(), GREETING.size() + VERSION_REPLY.size());
  EXPECT_EQ(out.substr(out.size() - VERSION_REPLY.size()), VERSION_REPLY);
  // What remains is the reply to syntaxCheck alone, so the expected texts need neither greeting
  // nor version.
  return out.substr(GREETING.size(), out.size() - GREETING.size() - VERSION_REPLY.size());
}

// The process name, its template, the parameter and its value as a block. The next "." ends the
// parameters of P1 and the last one ends the process list.
const std::string P1 = "P1\nP\nid\n" + block("1") + ".\n.\n";
// Stops before the predicate, because the replies select the label in two ways: by index, as in
// [1], or by its kind attribute.
const std::string EDGE = "/nta/template[1]/transition[1]/label";

// With no messages the list after "ok" is just its closing ".", and 1 follows. The guard's escaped
// characters and the invariant must both get through for this reply.
TEST(SyntaxCheck, ValidModelListsItsProcesses) {
  const std::string model =
      document("int n; chan go;",
               smallTemplate("x &gt;= 2 &amp;&amp; n &lt; 3", "n = n + id, x = 0",
                             "<label kind=\"invariant\">x &lt;= 5</label>"),
               "P1 = P(1);", "system P1;");
  EXPECT_EQ(check(model), "ok\n.\n1\n.\n.\n" + P1);
}

// Checks the label and the columns reported. A reply with an error ends after the 0, whereas a
// mere warning leaves the 1 and the process list in place.
TEST(SyntaxCheck, ErrorsAndWarningsWithTheirPlaces) {
  struct Case {
    const char* name;
    std::string guard, assignment;
    std::string reply;
  };
  // Columns count from 1 in the unescaped text and the end is exclusive. In "x >= 2 && m < 3" the
  // m is at column 11, hence "1 11 1 12". The text "x >= 2 &&" has 9 characters, so the unexpected
  // end is at "1 10 1 10". In "x * 2 < 3" the left operand covers columns 1 to 5 and gives "1 1 1
  // 6". The unknown name and the syntax error give the label by index, the other three rows by
  // kind.
  const Case cases[] = {
      {"unknown identifier", "x &gt;= 2 &amp;&amp; m &lt; 3", "x = 0",
       "ok\n" + message("error", EDGE + "[1]", "1 11 1 12", "Unknown identifier: m") + ".\n0\n"},
      {"syntax error", "x &gt;= 2 &amp;&amp;", "x = 0",
       "ok\n" + message("error", EDGE + "[1]", "1 10 1 10", "syntax error, unexpected $end") +
           ".\n0\n"},
      {"clock expression that is not allowed", "x * 2 &lt; 3", "x = 0",
       "ok\n" +
           message("error", EDGE + "[@kind=\"guard\"]", "1 1 1 6",
                   "Invalid operands to binary operator") +
           ".\n0\n"},
      {"a constraint as a clock bound", "x &gt;= (y &lt; 3)", "x = 0",
       "ok\n" +
           message("error", EDGE + "[@kind=\"guard\"]", "1 1 1 13",
                   "Invalid operands to binary operator") +
           ".\n0\n"},
      {"only a warning", "n &lt; 3", "n + 1",
       "ok\n" +
           message("warning", EDGE + "[@kind=\"assignment\"]", "1 1 1 6",
                   "Expression does not have any effect") +
           ".\n1\n.\n.\n" + P1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(document("int n; chan go;", smallTemplate(c.guard, c.assignment), "P1 = P(1);",
                             "system P1;")),
              c.reply);
  }
}

// Inputs that used to end the server. Each gets a reply of its own and the server goes on;
// `reply` is the start of the expected reply.
TEST(SyntaxCheck, InputsThatUsedToEndTheServer) {
  // The template is left open for the row to finish. Two rows cut off the last two characters,
  // "/>", to put labels inside the location.
  const std::string location = "<template><name>P</name><location id=\"a\"/>";
  // Closes the document as well, so it has to come last in a row's model.
  const std::string okModel = "<instantiation/><system>system P;</system></nta>";
  struct Case {
    const char* name;
    std::string model;
    std::string reply;
  };
  // Three shapes of failure occur. A document that cannot be taken in gives "error" and a message
  // without "ok". An error in the model gives "ok", a message list and 0. Some rows give "ok",
  // "error" and just the path of the place. The duplicate location has no text position and
  // reports -1 four times. In the function body, "{1}" covers columns 23 to 25, hence "1 23 1 26".
  // The broken invariant is label[2] because the comments label before it counts too.
  const Case cases[] = {
      {"not well-formed", "<nta><system>system P;</nta>",
       "error\nXML document is not well-formed: "},
      {"empty document", "", "error\nMissing nta element\n.\n"},
      {"unknown element", "<nta><colour/></nta>", "error\nUnknown tag in XML file\n.\n"},
      {"transition without source",
       "<nta>" + location +
           "<init ref=\"a\"/><transition><target ref=\"a\"/></transition>"
           "</template>" +
           okModel,
       "error\nMissing source element\n.\n"},
      {"unknown location reference", "<nta>" + location + "<init ref=\"b\"/></template>" + okModel,
       "error\nMissing reference\n.\n"},
      {"two locations of one name",
       "<nta><template><name>P</name><location id=\"a\"><name>l</name></location>"
       "<location id=\"b\"><name>l</name></location><init ref=\"a\"/></template>" +
           okModel,
       "ok\n" +
           message("error", "/nta/template[1]/location[2]", "-1 -1 -1 -1",
                   "Duplicate definition of l") +
           ".\n0\n"},
      {"comments label and a broken invariant on a location",
       "<nta>" + location.substr(0, location.size() - 2) +
           "><label kind=\"comments\">note</label><label kind=\"invariant\">(</label>"
           "</location><init ref=\"a\"/></template>" +
           okModel,
       "ok\nerror\n/nta/template[1]/location[1]/label[2].\n"},
      {"guard label on a location",
       "<nta>" + location.substr(0, location.size() - 2) +
           "><label kind=\"guard\">1 &lt; 2</label></location><init ref=\"a\"/></template>" +
           okModel,
       "ok\n.\n1\n.\n.\nP\nP\n.\n.\n"},
      {"bad initialiser in a function body",
       "<nta><declaration>void f() { int a[2] = {1}; }</declaration>" + location +
           "<init ref=\"a\"/></template>" + okModel,
       "ok\n" + message("error", "/nta/declaration", "1 23 1 26", "Missing fields in initialiser") +
           ".\n0\n"},
      {"iteration over void",
       "<nta><declaration>void f() { for (i : void) ; }</declaration>" + location +
           "<init ref=\"a\"/></template>" + okModel,
       "ok\nerror\n/nta/declaration.\n"},
      {"process inside a template's declarations",
       "<nta><template><name>P</name><declaration>process Q() { state s; init s; }"
       "</declaration><location id=\"a\"/><init ref=\"a\"/></template>" +
           okModel,
       "ok\nerror\n/nta/template[1]/declaration.\n"},
      {"forty doubling constants",
       [&okModel] {
         // Builds c0 = 1, c1 = c0 + c0 and so on, so that c40 is 2 to the power 40 in plain
         // arithmetic, more than 32 bits hold. Replacing the names by their definitions would give
         // as many terms, so a check that expanded them in full would not finish in reasonable
         // time.
         std::string declarations = "const int c0 = 1;";
         for (int i = 1; i <= 40; ++i) {
           declarations += " const int c" + std::to_string(i) + " = c" + std::to_string(i - 1) +
                           " + c" + std::to_string(i - 1) + ";";
         }
         // The array size refers to the last constant and through it to the whole chain.
         return "<nta><declaration>" + declarations + " int a[c40 + 1];</declaration>" +
                "<template><name>P</name><location id=\"a\"/><init ref=\"a\"/></template>" +
                okModel;
       }(),
       "ok\n.\n1\n.\n.\nP\nP\n.\n.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = check(c.model);
    // Compares the start alone, since the row that is not well-formed goes on with details not
    // listed here. The whole reply is printed on a mismatch.
    EXPECT_EQ(reply.substr(0, c.reply.size()), c.reply) << reply;
  }
}

// The input stops before the "." line that ends a model. The server must still reply and then exit
// with status 0.
TEST(SyntaxCheck, InputEndingInsideTheDocument) {
  // Calls runSession directly: check() expects a version reply, and here no command can follow the
  // unfinished model.
  const auto result = runSession("syntaxCheck\n<nta>\n");
  EXPECT_EQ(result.output, GREETING + "error\nProtocol violation when receiving system\n.\n");
  EXPECT_EQ(result.exitStatus, 0);
}

// A file that cannot be opened yields an empty text, so the emptiness check names the file instead
// of leaving a puzzling difference in the reply.
std::string readExample(const char* name) {
  std::ifstream file(std::string(ZK_EXAMPLES_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

// Compares the complete reply for the two example files, so renaming a process or changing the
// number of instances there needs a change here.
TEST(SyntaxCheck, ExampleModels) {
  // The message list is empty, then come the processes P1 to P4, where the value of pid equals the
  // number in the name.
  std::string fischer = "ok\n.\n1\n.\n.\n";
  for (int i = 1; i <= 4; ++i) {
    fischer += "P" + std::to_string(i) + "\nP\npid\n" + block(std::to_string(i)) + ".\n";
  }
  EXPECT_EQ(check(readExample("fischer.xml")), fischer + ".\n");

  // Trains count from 0 to 5. Gate has no parameters, so its two name lines are followed directly
  // by the "." that ends its parameters, and another "." ends the list.
  std::string trainGate = "ok\n.\n1\n.\n.\n";
  for (int i = 0; i < 6; ++i) {
    trainGate += "Train" + std::to_string(i) + "\nTrain\nid\n" + block(std::to_string(i)) + ".\n";
  }
  EXPECT_EQ(check(readExample("train-gate.xml")), trainGate + "Gate\nGate\n.\n.\n");
}

}  // namespace
