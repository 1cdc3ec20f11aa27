/*
 * Feeds small in-memory XML documents to readXMLModel and compares what comes out: the texts
 * handed to the language parser, the errors collected with their element paths, and the model that
 * was built. Every test goes through read(), which empties the shared log `parsed`, lets a
 * SystemBuilder fill the system in a Reading and passes the fake parser along. The log therefore
 * describes the latest read alone and has to be compared before the next one. Recoverable problems
 * end up in the Reading's ErrorHandler, while a document that cannot be read at all leaves read()
 * as an XMLReaderError.
 */
#include "parser/xml_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "parser/ast/error_handler.h"
#include "parser/ast/exceptions.h"
#include "parser/ast/system.h"
#include "parser/parser.h"
#include "parser/system_builder.h"

namespace Quill {
namespace {

// A stand-in for the declaration-language parser that logs what it is given and builds
// just enough: invariants and guards become "true", a system text names its processes,
// and a text containing ERR is reported as an error at line 1, columns 2 to 4.
std::vector<std::string> parsed;

int32_t fakeParse(const char* text, ParserBuilder* builder, ErrorHandler* handler, bool,
                  int32_t part) {
  // Logged before the ERR test, so a text that fails still shows up, for example as 6:ERR. The
  // number in front is the part code, which tells a guard from an invariant with the same text.
  parsed.push_back(std::to_string(part) + ":" + text);
  builder->setErrorHandler(handler);
  if (std::strstr(text, "ERR")) {
    // The end column is one past the last character: 2 and 5 cover columns 2 to 4. The position is
    // set first because handleError takes none of its own.
    handler->setCurrentPosition(1, 2, 1, 5);
    handler->handleError("error in %s", text);
    // Leaving here skips exprTrue, so a failed invariant or guard contributes no expression to the
    // model.
    return -1;
  }
  if (part == S_INVARIANT) builder->exprTrue();
  // procGuard takes no argument and works on the expression exprTrue has just left in the builder,
  // so the two calls must stay in this order. For an invariant nothing here attaches the
  // expression; that is left to the caller.
  if (part == S_GUARD) builder->exprTrue(), builder->procGuard();
  if (part == S_SYSTEM) {
    std::istringstream words(text);
    std::string word;
    // For "system P" the loop skips the first word and asks for process P. A bare "system" asks
    // for none.
    while (words >> word) {
      if (word == "system") continue;
      try {
        builder->process(word.c_str());
      } catch (const TypeException& e) {
        // A name the builder refuses becomes a collected error like any other, and the loop goes
        // on with the next word.
        handler->handleError("%s", e.what());
      }
    }
  }
  return 0;
}

bool fakeIsKeyword(const char* word, int32_t) {
  // The second argument is ignored and struct is not in the list, so the case that names a
  // location struct expects no message.
  return std::strcmp(word, "trans") == 0 || std::strcmp(word, "deadlock") == 0;
}

// The reader gets its parser through this pair of functions, which keeps the tests independent of
// the real grammar.
const TextParser FAKE_PARSER{fakeParse, fakeIsKeyword};

// Keeps the results after read() has returned and its builder is gone. Use a new one for each
// document: read() clears the log, but not the errors or the system.
struct Reading {
  TimedAutomataSystem system;
  ErrorHandler errors;
  std::string messages() const {
    std::string all;
    // One string covers the number, order, text and path of the errors; an empty string means
    // there were none.
    for (const error_t& e : errors.getErrors()) all += e.msg + " at " + e.xpath + ";";
    return all;
  }
};

void read(Reading& r, const std::string& document) {
  parsed.clear();
  // The builder lives for this call only and writes into r.system. An XMLReaderError is not caught
  // here and reaches the test.
  SystemBuilder builder(r.system);
  readXMLModel(document.data(), document.size(), builder, r.errors, true, FAKE_PARSER);
}

// <nta> with the given templates, the system line "system P" after them.
std::string nta(const std::string& templates, const std::string& system = "system P") {
  // The fixed global declaration is why the logs for these documents start with 1:int g;.
  return "<?xml version=\"1.0\"?>\n<nta><declaration>int g;</declaration>" + templates +
         "<system>" + system + "</system></nta>\n";
}

TEST(XMLReader, ReadsTemplatesLocationsAndTransitions) {
  Reading r;
  read(r, nta("<template><name x=\"1\">P</name><parameter>int p</parameter>"
              "<declaration>int l;</declaration>"
              "<location id=\"id0\"><name>idle</name>"
              "<label kind=\"invariant\"><![CDATA[x < 5]]></label><committed/></location>"
              "<location id=\"id1\"><urgent/></location>"
              "<init ref=\"id0\"/>"
              "<transition><source ref=\"id0\"/><target ref=\"id1\"/>"
              "<label kind=\"select\">i : int[0,1]</label>"
              "<label kind=\"guard\">g &gt; 1</label>"
              "<label kind=\"synchronisation\">c!</label>"
              "<label kind=\"assignment\">g = 1</label>"
              "<label kind=\"comments\">no parse</label>"
              "<nail x=\"1\" y=\"2\"/></transition></template>"));
  EXPECT_EQ(r.messages(), "");
  // The order follows the document. Escapes and CDATA are resolved before parsing, so the guard
  // arrives as g > 1, and the comments label is absent because its text is not parsed.
  const std::vector<std::string> expected = {"1:int g;", "5:int p",        "1:int l;",
                                             "6:x < 5",  "7:i : int[0,1]", "8:g > 1",
                                             "9:c!",     "10:g = 1",       "4:system P"};
  EXPECT_EQ(parsed, expected);
  // A fatal check, because front() on an empty container is undefined.
  ASSERT_EQ(r.system.getTemplates().size(), 1u);
  const template_t& t = r.system.getTemplates().front();
  ASSERT_EQ(t.states.size(), 2u);
  EXPECT_EQ(t.states[0].uid.getName(), "idle");
  // The fake parser turned x < 5 into true, which prints as 1.
  EXPECT_EQ(t.states[0].invariant.toString(), "1");
  EXPECT_TRUE(t.states[0].uid.getType().hasPrefix(type_t::COMMITTED));
  // A location without a name is called after its id with an underscore in front: id1 gives _id1.
  EXPECT_EQ(t.states[1].uid.getName(), "_id1");
  EXPECT_TRUE(t.states[1].uid.getType().hasPrefix(type_t::URGENT));
  EXPECT_EQ(t.init, t.states[0].uid);
  ASSERT_EQ(t.edges.size(), 1u);
  // Compared by address: an edge points at the entries of its own template's states.
  EXPECT_EQ(t.edges[0].src, &t.states[0]);
  EXPECT_EQ(t.edges[0].dst, &t.states[1]);
  EXPECT_EQ(r.system.getProcesses().size(), 1u);
}

TEST(XMLReader, ErrorsInLabelsCarryTheirElementPath) {
  Reading r;
  auto transition = [](const char* second) {
    // Making the first literal a std::string is what allows the + that follows, as two char
    // pointers cannot be added.
    return std::string("<transition><source ref=\"a\"/><target ref=\"a\"/>"
                       "<label kind=\"guard\">ok</label><label kind=\"assignment\">") +
           second + "</label></transition>";
  };
  read(r, nta("<template><name>P</name><location id=\"a\"/><init ref=\"a\"/>" + transition("fine") +
              transition("fine") + transition("ERR") + "</template>"));
  ASSERT_EQ(r.errors.getErrors().size(), 1u);
  const error_t& e = r.errors.getErrors()[0];
  // Indices count siblings with the same tag, from 1, and start again in each parent. The name,
  // location and init before it do not shift transition[3], and the four labels of the earlier
  // transitions do not shift label[2].
  EXPECT_EQ(e.xpath, "/nta/template[1]/transition[3]/label[2]");
  EXPECT_EQ(e.msg, "error in ERR");
  EXPECT_EQ(e.first_line, 1);
  EXPECT_EQ(e.first_column, 2);
  EXPECT_EQ(e.last_column, 5);
}

TEST(XMLReader, ProblemsThatDoNotStopReading) {
  struct Case {
    const char* text;
    std::string templates;
    // An empty string drops the system element from the document.
    std::string system;
    std::string messages;
  };
  // A valid init for the cases that test something else, so that a missing initial state does not
  // add a second message.
  const std::string init = "<init ref=\"a\"/>";
  // A missing child is reported at its parent and a bad one at itself: no init gives
  // /nta/template[1], an init without ref gives /nta/template[1]/init. Paths put no index on name
  // and init. Where the template gets no usable name, the system text is a bare "system", so no
  // process is requested and the naming problem stands alone.
  const Case cases[] = {
      {"no initial location", "<template><name>P</name><location id=\"a\"/></template>", "system P",
       "Missing initial state at /nta/template[1];"},
      {"init without ref", "<template><name>P</name><location id=\"a\"/><init/></template>",
       "system P", "Missing initial state at /nta/template[1]/init;"},
      {"keyword as location name",
       "<template><name>P</name><location id=\"a\"><name>trans</name></location>" + init +
           "</template>",
       "system P", "Keywords are not allowed here at /nta/template[1]/location[1]/name;"},
      {"new-syntax keyword as name",
       "<template><name>P</name><location id=\"a\"><name>struct</name></location>" + init +
           "</template>",
       "system P", ""},
      {"invalid identifier",
       "<template><name> P x</name><location id=\"a\"/>" + init + "</template>", "system",
       "Invalid identifier at /nta/template[1]/name;"},
      {"empty name", "<template><name> </name><location id=\"a\"/>" + init + "</template>",
       "system", "Identifier expected at /nta/template[1]/name;"},
      {"no template name", "<template><location id=\"a\"/>" + init + "</template>", "system",
       "Identifier expected at /nta/template[1];"},
      {"duplicate location names",
       "<template><name>P</name><location id=\"a\"><name>l</name></location>"
       "<location id=\"b\"><name>l</name></location>" +
           init + "</template>",
       "system P", "Duplicate definition of l at /nta/template[1]/location[2];"},
      {"location refers to an unknown location in init",
       "<template><name>P</name><location id=\"a\"/><init ref=\"a\"/>"
       "<transition><source ref=\"a\"/><target ref=\"a\"/></transition></template>"
       "<template><name>Q</name><location id=\"b\"/><init ref=\"a\"/></template>",
       "system P", "Location expected here at /nta/template[2]/init;"},
      {"nail between labels",
       "<template><name>P</name><location id=\"a\"/>" + init +
           "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">g</label>"
           "<nail/><nail x=\"1\"></nail><label kind=\"assignment\">g = 1</label>"
           "</transition></template>",
       "system P", "Unexpected element in XML file: label at /nta/template[1]/transition[1];"},
      {"no system", "", "", "Missing system tag at /nta;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh Reading per case keeps the errors of one case out of the next.
    Reading r;
    std::string document = nta(c.templates, c.system);
    if (c.system.empty()) {
      document = "<nta>" + c.templates + "</nta>";
    }
    read(r, document);
    EXPECT_EQ(r.messages(), c.messages);
  }
}

TEST(XMLReader, LabelKindsBelongToTheirElements) {
  Reading r;
  // Labels of a kind that does not fit their element, or of no kind, are passed over without a
  // message, but they still count in the path: the failing invariant is label[4].
  read(r, nta("<template><name>P</name><location id=\"a\">"
              "<label kind=\"guard\">on a location</label>"
              "<label kind=\"comments\">text</label>"
              "<label>no kind</label>"
              "<label kind=\"invariant\">ERR</label>"
              "<label kind=\"invariant\">second</label>"
              "<label kind=\"invariant\">third</label></location>"
              "<init ref=\"a\"/>"
              "<transition><source ref=\"a\"/><target ref=\"a\"/>"
              "<label kind=\"invariant\">on an edge</label></transition></template>"));
  EXPECT_EQ(r.messages(), "error in ERR at /nta/template[1]/location[1]/label[4];");
  // The error in the first invariant does not keep the two after it from being parsed.
  const std::vector<std::string> expected = {"1:int g;", "6:ERR", "6:second", "6:third",
                                             "4:system P"};
  EXPECT_EQ(parsed, expected);
  const template_t& t = r.system.getTemplates().front();
  // Only the invariants that parsed cleanly count, joined into one conjunction.
  EXPECT_EQ(t.states[0].invariant.toString(), "1 && 1");
  // The edge has no guard label and its invariant label was not parsed, so this is the guard an
  // edge has by default.
  EXPECT_EQ(t.edges[0].guard.toString(), "1");
}

// Two kinds of failure differ in what they carry. Wrong structure gives an element path and no
// position, shown as -1:-1; text that is not well-formed gives a line and column and an empty
// path.
TEST(XMLReader, DocumentsThatCannotBeRead) {
  struct Case {
    const char* text;
    std::string document;
    std::string message;  // a prefix of the message
    std::string where;    // "path|subject|line:column" of the error
  };
  // Leaves the template open, so each case that uses it adds the closing tag itself.
  const std::string location = "<template><name>P</name><location id=\"a\"/>";
  const Case cases[] = {
      {"empty document", "\n", "Missing nta element", "||-1:-1"},
      {"wrong root", "<system>system P</system>", "Missing nta element", "||-1:-1"},
      {"unknown element", "<nta><colour/></nta>", "Unknown tag in XML file",
       "/nta/colour|colour|-1:-1"},
      {"unknown element inside a label",
       nta(location + "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/>"
                      "<label kind=\"guard\">x<b/></label></transition></template>"),
       "Unknown tag in XML file", "/nta/template[1]/transition[1]/label[1]/b|b|-1:-1"},
      {"transition without source",
       nta(location + "<init ref=\"a\"/><transition><target ref=\"a\"/></transition></template>"),
       "Missing source element", "/nta/template[1]/transition[1]||-1:-1"},
      {"transition without target",
       nta(location + "<init ref=\"a\"/><transition><source ref=\"a\"/></transition></template>"),
       "Missing target element", "/nta/template[1]/transition[1]||-1:-1"},
      {"unknown reference",
       nta(location + "<init ref=\"a\"/><transition><source ref=\"b\"/><target ref=\"a\"/>"
                      "</transition></template>"),
       "Missing reference", "/nta/template[1]/transition[1]/source|b|-1:-1"},
      {"reference without attribute",
       nta(location + "<init ref=\"a\"/><transition><source/><target ref=\"a\"/>"
                      "</transition></template>"),
       "Missing reference", "/nta/template[1]/transition[1]/source||-1:-1"},
      {"not well-formed", "<nta><system>system P</nta>",
       "XML document is not well-formed: Opening and ending tag mismatch: system line 1 and nta "
       "(line 1)",
       "|Opening and ending tag mismatch: system line 1 and nta|1:28"},
      // The library's own line, not the one its reader had reached: the quote is on line 3.
      {"attribute quote never closed", "<nta>\n<template>\n<location id=\"a>\n</nta>\n",
       "XML document is not well-formed: Unescaped '<' not allowed in attributes values (line 4)",
       "|Unescaped '<' not allowed in attributes values|4:1"},
      {"cut short", "<nta><declaration>int x;</declaration>", "XML document is not well-formed",
       "|Extra content at the end of the document|1:39"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reading r;
    // An exception of another type is not caught here and makes the whole test fail.
    try {
      read(r, c.document);
      // Reached only when read() returns normally. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "read without complaint";
    } catch (const XMLReaderError& e) {
      // Comparing a prefix lets a case leave out the tail of a message. substr from 0 is valid
      // even when the message is shorter than expected, and the full text is printed on a
      // mismatch.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
      // Joined into one string, so a mismatch shows path, subject and position together, as in
      // /nta/colour|colour|-1:-1.
      EXPECT_EQ(e.path + "|" + e.subject + "|" + std::to_string(e.line) + ":" +
                    std::to_string(e.column),
                c.where);
    }
  }
}

}  // namespace
}  // namespace Quill
