/*
 * Runs readModelDrawing on whole documents and inspects the tree it returns: templates holding
 * locations and transitions, which in turn hold labels and nails, with positions that may be
 * absent. One test compares a complete document piece by piece. The other feeds text that breaks
 * off or is no XML and counts the templates that remain, so the returned value alone shows how far
 * reading got.
 */
#include "parser/model_drawing.h"

#include <gtest/gtest.h>

#include <string>

namespace Quill {
namespace {

// Two templates: the first fully placed, the second without a single coordinate. The paths are
// the ones the model reader reports problems with.
const char* const DOCUMENT = R"(<?xml version="1.0"?>
<nta>
  <declaration>chan go;</declaration>
  <template>
    <name x="5" y="5">P</name>
    <location id="a" x="0" y="-20"><name x="-10" y="-40"> idle </name></location>
    <location id="b" x="120" y="-20"><name>busy</name>
      <label kind="invariant" x="110" y="0">x &lt;= 3</label><urgent/></location>
    <location id="c" x="oops" y="4"><committed/></location>
    <init ref="a"/>
    <transition><source ref="a"/><target ref="b"/>
      <label kind="guard" x="50" y="-40">x &gt; 1</label>
      <label kind="synchronisation">go!</label>
      <nail x="60" y="-60"/><nail x="70" y="-60"/></transition>
    <transition><source ref="b"/><target ref="c"/></transition>
  </template>
  <template><name>Q</name>
    <location id="q"><name>only</name></location><init ref="q"/>
    <transition><source ref="q"/><target ref="q"/><label kind="assignment">n = 1</label></transition>
  </template>
  <system>system P, Q;</system>
</nta>)";

TEST(ModelDrawing, KeepsPositionsNamesAndPathsInDocumentOrder) {
  const ModelDrawing drawing = readModelDrawing(DOCUMENT);
  ASSERT_EQ(drawing.templates.size(), 2u);

  const DrawingTemplate& p = drawing.templates[0];
  EXPECT_EQ(p.name, "P");
  EXPECT_EQ(p.initial, "a");
  // Paths count from 1 as XPath does, while the vectors count from 0, so templates[0] carries
  // template[1] and locations[1] further down carries location[2].
  EXPECT_EQ(p.path, "/nta/template[1]");
  ASSERT_EQ(p.locations.size(), 3u);
  EXPECT_EQ(p.locations[0].name, "idle");  // blanks around a name do not count
  // Both positions are asserted before they are dereferenced, because ASSERT leaves the test where
  // EXPECT would go on to read an absent value.
  ASSERT_TRUE(p.locations[0].at && p.locations[0].nameAt);
  EXPECT_EQ(p.locations[0].at->y, -20);
  EXPECT_EQ(p.locations[0].nameAt->x, -10);
  EXPECT_EQ(p.locations[1].path, "/nta/template[1]/location[2]");
  EXPECT_TRUE(p.locations[1].urgent);
  EXPECT_FALSE(p.locations[1].nameAt);
  ASSERT_EQ(p.locations[1].labels.size(), 1u);
  EXPECT_EQ(p.locations[1].labels[0].kind, "invariant");
  EXPECT_EQ(p.locations[1].labels[0].text, "x <= 3");
  EXPECT_FALSE(p.locations[2].at);  // a coordinate that is no integer is left out
  EXPECT_TRUE(p.locations[2].committed);

  ASSERT_EQ(p.transitions.size(), 2u);
  const DrawingTransition& t = p.transitions[0];
  EXPECT_EQ(t.source, "a");
  EXPECT_EQ(t.target, "b");
  EXPECT_EQ(t.path, "/nta/template[1]/transition[1]");
  ASSERT_EQ(t.labels.size(), 2u);
  EXPECT_EQ(t.labels[0].text, "x > 1");
  ASSERT_TRUE(t.labels[0].at);
  EXPECT_EQ(t.labels[0].at->x, 50);
  // The synchronisation label has neither x nor y in the document. It still counts among the two
  // labels, only its position is absent.
  EXPECT_FALSE(t.labels[1].at);
  ASSERT_EQ(t.nails.size(), 2u);
  EXPECT_EQ(t.nails[1].x, 70);

  const DrawingTemplate& q = drawing.templates[1];
  EXPECT_EQ(q.path, "/nta/template[2]");
  ASSERT_EQ(q.locations.size(), 1u);
  EXPECT_FALSE(q.locations[0].at);
  ASSERT_EQ(q.transitions.size(), 1u);
  EXPECT_EQ(q.transitions[0].labels[0].kind, "assignment");
}

TEST(ModelDrawing, KeepsWhatWasReadBeforeABrokenDocument) {
  const struct {
    const char* document;
    // Templates expected in the result. The third text ends with both template and nta still open
    // and yields 1, while the first two never reach a template and yield 0.
    size_t templates;
  } cases[] = {
      {"", 0},
      {"not xml at all", 0},
      {"<nta><template><name>P</name><location id=\"a\" x=\"1\" y=\"2\"/>", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(readModelDrawing(c.document).templates.size(), c.templates);
  }
}

}  // namespace
}  // namespace Quill
