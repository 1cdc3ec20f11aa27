/*
 * Parses complete models from memory, then checks both the messages left in the ErrorHandler and
 * the TimedAutomataSystem that the parse filled. Most tests go through parse(), which flattens the
 * messages to text so that one comparison covers the whole list. Problems within a model arrive as
 * entries in the handler, whereas a document that cannot be accepted at all arrives as an
 * XMLReaderError, and the later tests depend on that split. The last test damages ALL_FEATURES at
 * random, so editing that model also changes which damaged documents are tried.
 */
#include "parser/model_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "parser/ast/error_handler.h"
#include "parser/ast/system.h"
#include "parser/xml_reader.h"

namespace Quill {
namespace {

// Outcome of one parse. An empty string means that no message of that kind was reported, so
// comparing with "" also prints unexpected messages when a test fails.
struct Result {
  bool ok = false;
  std::string errors;  // "msg at xpath line:col;" each
  std::string warnings;
};

// Joins the messages in list order and gives only the start of each position. Every entry ends in
// a semicolon, the last one included, so expected strings need it too.
std::string describe(const std::vector<error_t>& list) {
  std::string all;
  for (const error_t& e : list) {
    all += e.msg + " at " + e.xpath + " " + std::to_string(e.first_line) + ":" +
           std::to_string(e.first_column) + ";";
  }
  return all;
}

// The handler lives only for this call, which is why its messages are turned into strings before
// returning. The system belongs to the caller and can be inspected afterwards. An XMLReaderError
// is not caught here and would fail the calling test.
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
  // The pieces are inserted as they are, so callers must escape < and & themselves. templ has to
  // bring its own template element, while the other three arguments are only the text inside
  // theirs.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<nta><declaration>" + declarations +
         "</declaration>" + templ + "<instantiation>" + instantiation + "</instantiation><system>" +
         system + "</system></nta>\n";
}

// Uses n and go without declaring them, so the global declarations given to model() must supply
// both, and an instantiation must supply a value for id.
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
  // The mapping ties template parameters to arguments; its single entry here gives id the 1 from
  // P(1).
  EXPECT_EQ(p.mapping.begin()->second.toString(), "1");
  const edge_t& e = p.templ->edges.front();
  EXPECT_EQ(e.guard.toString(), "x >= 2 && n < 3");
  // A clock bound on x joined with the integer test on n is typed as GUARD as a whole.
  EXPECT_TRUE(e.guard.getType().is(type_t::GUARD));
}

// One model that uses every construct of the language: typedefs, records with designated
// initialisers, multi-dimensional and constant arrays, meta variables, every kind of
// channel, functions with loops and reference parameters, update hooks, select labels,
// urgent and committed locations, reference template parameters and progress measures.
const char* const ALL_FEATURES = R"xml(<?xml version="1.0" encoding="utf-8"?>
<nta>
<declaration><![CDATA[
const int N = 3;
typedef int[0, N - 1] id_t;
typedef struct { int[0,10] count; bool seen[N]; } stats_t;
stats_t stats = { 0, { false, false, true } };
stats_t other = { seen: { true, true, true }, count: 2 };
meta int scratch;
int table[2][3] = { {1, 2, 3}, {4, 5, 6} };
const int weights[N] = { 3, 1, 2 };
clock now;
chan plain;
urgent chan hurry;
broadcast chan shout;
urgent broadcast chan both;
chan ids[N];
bool flag = true;
int counter;

int sum(const int a[N]) {
  int total = 0;
  for (i : id_t) { total += a[i]; }
  return total;
}

void bump(int &v) { v++; }

int countdown(int n) {
  int steps = 0;
  while (n > 0) { n--; steps++; }
  do { steps--; } while (steps > 100);
  if (steps < 0) steps = 0; else steps = steps * 2;
  for (n = 0; n < 3; n++) ;
  return steps;
}
before_update { scratch = 0 }
after_update { scratch = 1 }
]]></declaration>
<template><name>Worker</name><parameter>const id_t id, int &amp;shared, urgent chan &amp;u</parameter>
<declaration>clock x; int[0,5] local = 2;</declaration>
<location id="w0"><name>start</name><label kind="invariant">x &lt;= 4 &amp;&amp; now - x &lt;= 10</label></location>
<location id="w1"><name>mid</name><urgent/></location>
<location id="w2"><name>done</name><committed/></location>
<init ref="w0"/>
<transition><source ref="w0"/><target ref="w1"/>
<label kind="select">j : id_t, k : int[0,2]</label>
<label kind="guard">x &gt;= 1 &amp;&amp; j != id &amp;&amp; weights[j] &gt; k</label>
<label kind="synchronisation">ids[j]!</label>
<label kind="assignment">x = 0, bump(shared), local = k, stats.count = sum(weights) % 10</label></transition>
<transition><source ref="w1"/><target ref="w2"/>
<label kind="synchronisation">u!</label></transition>
<transition><source ref="w2"/><target ref="w0"/>
<label kind="synchronisation">shout!</label>
<label kind="assignment">shared = countdown(local), stats.seen[id] = true</label></transition>
</template>
<template><name>Listener</name>
<location id="l0"><name>idle</name></location><init ref="l0"/>
<transition><source ref="l0"/><target ref="l0"/><label kind="select">e : id_t</label><label kind="synchronisation">ids[e]?</label></transition>
<transition><source ref="l0"/><target ref="l0"/><label kind="synchronisation">shout?</label></transition>
<transition><source ref="l0"/><target ref="l0"/><label kind="synchronisation">hurry?</label></transition>
<transition><source ref="l0"/><target ref="l0"/><label kind="guard">flag</label><label kind="synchronisation">plain?</label></transition>
</template>
<instantiation>W0 = Worker(0, counter, hurry);
W1 = Worker(1, counter, hurry);</instantiation>
<system>system W0, W1, Listener;
progress { counter : stats.count; flag; }</system>
</nta>)xml";

TEST(ModelReader, EveryConstructChecksClean) {
  TimedAutomataSystem system;
  const Result r = parse(ALL_FEATURES, system);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.warnings, "");
  // W0 and W1 come from the instantiation part, while Listener has no parameters and is listed in
  // the system line under its template name.
  EXPECT_EQ(system.getProcesses().size(), 3u);
  // "counter : stats.count" is a single measure, the part before the colon belonging to it, and
  // "flag" is the second.
  EXPECT_EQ(system.getGlobals().progress.size(), 2u);
  EXPECT_FALSE(system.getBeforeUpdate().empty());
  // bump writes through its reference parameter; countdown writes only its own locals.
  for (const function_t& f : system.getGlobals().functions) {
    // Names of the symbols the function is recorded as writing, each followed by a blank, so an
    // additional symbol would make the comparisons below fail.
    std::string changed;
    for (const symbol_t& s : f.changes) changed += s.getName() + " ";
    SCOPED_TRACE(f.uid.getName());
    if (f.uid.getName() == "bump") {
      EXPECT_EQ(changed, "v ");
    } else if (f.uid.getName() == "sum") {
      // Only the accumulator is expected: the loop variable i, though it takes a new value in each
      // round, does not count as a change.
      EXPECT_EQ(changed, "total ");
    }
  }
  const edge_t& first = system.getTemplates()[0].edges[0];
  // The select label "j : id_t, k : int[0,2]" binds two names, j and k.
  EXPECT_EQ(first.select.getSize(), 2);
  EXPECT_TRUE(first.guard.getType().is(type_t::GUARD));
}

TEST(ModelReader, ChecksOnlyModelsThatReadWithoutErrors) {
  // The unknown name stops the model before type checking, so the clock guard on the
  // urgent channel is not reported as well.
  TimedAutomataSystem system;
  // Holds two problems on purpose: a clock guard on an edge that uses the urgent channel u, and an
  // assignment to a name that is declared nowhere.
  const std::string templ =
      "<template><name>P</name><declaration>clock x;</declaration><location id=\"a\"/>"
      "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/>"
      "<label kind=\"guard\">x &gt; 1</label><label kind=\"synchronisation\">u!</label>"
      "<label kind=\"assignment\">nothing = 1</label></transition></template>";
  const Result r = parse(model("urgent chan u;", templ, "", "system P;"), system);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors,
            "Unknown identifier: nothing at /nta/template[1]/transition[1]/label[3] 1:1;");
}

TEST(ModelReader, ReadsModelsWrittenInTheDeclarationLanguage) {
  struct Case {
    const char* text;
    const char* errors;
  };
  const Case cases[] = {
      {"clock x; chan c;\n"
       "process P(const int id) { state a { x <= 3 }, b; init a;\n"
       "  trans a -> b { guard x >= 1; sync c!; assign x = 0; }, -> a { }; }\n"
       "P1 = P(1);\nsystem P1;",
       ""},
      {"clock x; urgent chan u;\n"
       "process P() { state a; init a; trans a -> a { guard x > 1; sync u!; }; }\n"
       "system P;",
       "Clock guards are not allowed on urgent edges. at "
       "/nta/template[1]/transition[1]/label[@kind=\"synchronisation\"] 2:65;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TimedAutomataSystem system;
    ErrorHandler handler;
    parseXTABuffer(c.text, &handler, &system, true);
    EXPECT_EQ(describe(handler.getErrors()), c.errors);
  }
}

// Entities declared in the document are expanded wherever they are used, and the text after
// them is kept; nothing outside the document is ever read, and a document that would need it
// is refused. `declarations` and `guard` may use the entities that `doctype` declares.
TEST(ModelReader, EntitiesOfTheDocumentAreExpandedAndNothingOutsideIsRead) {
  // The file really exists and holds a valid declaration. A reader that followed the URL would
  // therefore succeed, and the cases expecting a refusal would notice, instead of passing merely
  // because nothing was there to open.
  const std::string secret = ::testing::TempDir() + "zelkova-entity-secret.txt";
  {
    // The enclosing block destroys the stream, which writes the text out and closes the file
    // before a document refers to it.
    std::ofstream file(secret);
    file << "int secret;";
  }
  const std::string url = "file://" + secret;
  const auto document = [](const std::string& doctype, const std::string& declarations,
                           const std::string& guard) {
    return doctype + "\n<nta><declaration>" + declarations +
           "</declaration><template><name>P</name><location id=\"a\"><name>A</name></location>"
           "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/>"
           "<label kind=\"guard\">" +
           guard + "</label></transition></template><system>system P;</system></nta>";
  };
  // Nine levels of ten references each: 10^9 laughs.
  std::string laughs = "<!DOCTYPE nta [<!ENTITY a0 \"laugh\">";
  // Each entity consists of ten references to the one before: a1 is 10 laughs, a2 is 100, and a9
  // would be 10^9 laughs of five characters, about 5 GB. The guard needs to mention only a9 to ask
  // for all of it.
  for (int k = 1; k <= 9; ++k) {
    laughs += "<!ENTITY a" + std::to_string(k) + " \"";
    for (int i = 0; i < 10; ++i) laughs += "&a" + std::to_string(k - 1) + ";";
    laughs += "\">";
  }
  laughs += "]>";
  // One entity of 100000 characters used 20000 times: 2 GB of text.
  const std::string big = "<!DOCTYPE nta [<!ENTITY big \"" + std::string(100000, 'x') + "\">]>";
  std::string manyBig;
  for (int k = 0; k < 20000; ++k) manyBig += "&big;";
  struct Case {
    const char* name;
    std::string document;
    std::string refused;  // the start of the reader's message; empty when read
    const char* guard;    // the guard as read
  };
  // In the first case &decl; supplies the m that the guard needs, and the clock x declared behind
  // it proves that text after an entity is kept. &low; turns into n < m, which gives the guard n <
  // m && x < 2. An external DTD is merely skipped, because nothing in that document depends on it,
  // whereas an external entity would leave a gap in the text and is therefore refused.
  const Case cases[] = {
      {"internal entities",
       document("<!DOCTYPE nta [<!ENTITY decl \"int m;\"><!ENTITY low \"n &lt; m\">]>",
                "int n; &decl; clock x;", "&low; &amp;&amp; x &lt; 2"),
       "", "n < m && x < 2"},
      {"external DTD ignored",
       document("<!DOCTYPE nta SYSTEM \"" + url + "\">", "int n, m;", "n &lt; m"), "", "n < m"},
      {"external entity",
       document("<!DOCTYPE nta [<!ENTITY e SYSTEM \"" + url + "\">]>", "int n; &e;", "n &lt; 1"),
       "External entity " + url + " is not read", ""},
      {"external parameter entity",
       document("<!DOCTYPE nta [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]>", "int n;", "n &lt; 1"),
       "External entity", ""},
      {"network entity",
       document("<!DOCTYPE nta [<!ENTITY e SYSTEM \"http://127.0.0.1:9/e\">]>", "int n; &e;",
                "n &lt; 1"),
       "External entity http://127.0.0.1:9/e is not read", ""},
      {"exponential expansion", document(laughs, "int n;", "&a9;"),
       "XML document is not well-formed", ""},
      {"quadratic expansion", document(big, manyBig, "true"), "XML document is not well-formed",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimedAutomataSystem system;
    ErrorHandler handler;
    try {
      const bool ok = parseXMLBuffer(c.document.c_str(), &handler, &system, true);
      // Reached only if the parse did not throw, so a case that expects a refusal fails at this
      // point.
      EXPECT_EQ(c.refused, "") << "read";
      EXPECT_TRUE(ok) << describe(handler.getErrors());
      // front() below needs at least one process, so a wrong count must end the test here.
      ASSERT_EQ(system.getProcesses().size(), 1u);
      EXPECT_EQ(system.getProcesses().front().templ->edges.front().guard.toString(), c.guard);
    } catch (const XMLReaderError& e) {
      // rfind with start 0 can match only at the beginning: it returns 0 if the message starts
      // with the expected text and npos otherwise. A prefix suffices, so "External entity" need
      // not spell out the URL.
      EXPECT_EQ(std::string(e.what()).rfind(c.refused, 0), 0u) << e.what();
      // An empty prefix matches every message, so the line above would accept a refusal of a
      // document that should have been read. This check catches that case.
      EXPECT_NE(c.refused, "") << e.what();
    }
  }
}

TEST(ModelReader, MissingFileIsReported) {
  TimedAutomataSystem system;
  ErrorHandler handler;
  // A file that cannot be opened raises the same exception type as a refused document, so callers
  // can handle both in one place.
  EXPECT_THROW(parseXMLFile("/nonexistent/model.xml", &handler, &system, true), XMLReaderError);
}

// Damaged documents (from a fixed seed) must either be read, with whatever errors they
// have, or be refused with XMLReaderError; anything else escaping is a fault of ours.
TEST(ModelReader, DamagedDocumentsAreReportedNotFatal) {
  const char* const pieces[] = {"(",           ")",       "{",
                                "}",           ";",       ",",
                                "[",           "]",       "&lt;",
                                "=",           "++",      "x",
                                "int",         "const",   "void",
                                "for",         "return",  "struct",
                                "chan",        "clock",   "0",
                                "99999999999", "-",       "?",
                                ":",           ".",       "'",
                                "/*",          "\n",      "<label kind=\"guard\">",
                                "</label>",    "<nail/>", "<location id=\"q\"/>"};
  // The standard fixes the output of mt19937 for a given seed, and the plain % below avoids the
  // distributions, whose results differ between libraries. The same rounds therefore come up on
  // each run.
  std::mt19937 random(20261213);
  const std::string original = ALL_FEATURES;
  for (int round = 0; round < 200; ++round) {
    std::string document = original;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // Drawn again for each edit because the length changes. Four edits remove at most 4 * 8 = 32
      // characters, far fewer than the model has, so the size is never 0 and the index is always
      // inside the text.
      const size_t at = random() % document.size();
      switch (random() % 3) {
      case 0: document.erase(at, 1 + random() % 8); break;
      case 1: document.insert(at, pieces[random() % std::size(pieces)]); break;
      // 17 is the number of characters in the literal without its terminating zero; it must change
      // together with the literal.
      default: document[at] = " (){};,[]<>&=+-x0"[random() % 17]; break;
      }
    }
    TimedAutomataSystem system;
    ErrorHandler handler;
    try {
      // The result is ignored on purpose: false with errors in the handler is as acceptable as
      // true.
      parseXMLBuffer(document.c_str(), &handler, &system, true);
    } catch (const XMLReaderError&) {
      // refused as a document
    } catch (const std::exception& e) {
      // The whole document goes into the message, so the failing input can be tried on its own.
      // The test then stops instead of printing further documents of this size.
      ADD_FAILURE() << e.what() << " escaped from:\n" << document;
      return;
    }
  }
}

}  // namespace
}  // namespace Quill
