/*
 * Checks how ModelSourceMap turns the path of an element and a position in that element's text
 * into a line and column of the whole file. The tests build a map from a document in memory, ask
 * locate() and compare the FilePosition with known places. Lines and columns count from 1; -1
 * passed in asks for the element's start tag, and -1 in the answer means that the place is
 * unknown. The first two tests share DOCUMENT, so a line added to it shifts their numbers.
 */
#include "cli/model_source_map.h"

#include <gtest/gtest.h>

#include <string>

namespace cli {
namespace {

// Line numbers on the left are those of the file.
const char* const DOCUMENT =
    "<?xml version=\"1.0\"?>\n"                                        // 1
    "<!-- <template> in a comment is no element -->\n"                 // 2
    "<nta>\n"                                                          // 3
    "  <declaration>int a;\n"                                          // 4
    "int b = c;</declaration>\n"                                       // 5
    "  <template><name>P</name><declaration>clock x;</declaration>\n"  // 6
    "    <location id=\"A\" x=\"1>2\"><name>A</name></location>\n"     // 7
    "    <location id=\"B\"/>\n"                                       // 8
    "    <transition><source ref=\"A\"/><target ref=\"B\"/>\n"         // 9
    "      <label kind=\"guard\">x &lt; 2 &amp;&amp; y</label>\n"      // 10
    "      <label kind=\"assignment\"><![CDATA[x < 3, q]]></label>\n"  // 11
    "    </transition>\n"                                              // 12
    "  </template>\n"                                                  // 13
    "  <template><name>Q</name>\n"                                     // 14
    "    <transition><source ref=\"A\"/><target ref=\"B\"/>\n"         // 15
    "      <label kind=\"guard\">z</label></transition></template>\n"  // 16
    "  <system>system P, Q;</system>\n"                                // 17
    "</nta>\n";

TEST(ModelSourceMap, PositionsInElementTextsBecomeFilePositions) {
  const ModelSourceMap map(DOCUMENT);
  struct Case {
    const char* path;
    int32_t line, column;  // in the element's text; -1: none
    int32_t fileLine, fileColumn;
  };
  const Case cases[] = {
      {"/nta/declaration", 1, 1, 4, 16},
      {"/nta/declaration", 2, 9, 5, 9},  // the text's second line starts a file line
      {"/nta/template[1]/declaration", 1, 1, 6, 40},
      {"/nta/template[1]/transition[1]/label[1]", 1, 3, 10, 29},  // "&lt;" is one character
      {"/nta/template[1]/transition[1]/label[1]", 1, 10, 10, 47},
      {"/nta/template[1]/transition[1]/label[2]", 1, 8, 11, 48},  // after the CDATA marker
      {"/nta/template[2]/transition[1]/label[1]", 1, 1, 16, 27},  // counted per template
      {"/nta/template[1]/location[1]/name", 1, 1, 7, 36},         // ">" inside an attribute
      {"/nta/system", 1, 11, 17, 21},
      {"/nta/template[1]/location[2]", -1, -1, 8, 5},  // no position: the start tag
      // The type checker's paths name a label by its kind.
      {"/nta/template[1]/transition[1]/label[@kind=\"guard\"]", 1, 10, 10, 47},
      {"/nta/template[1]/transition[1]/label[@kind=\"assignment\"]", 1, 8, 11, 48},
      {"/nta/template[2]/transition[1]/label[@kind=\"guard\"]", 1, 1, 16, 27},
      {"/nta/template[1]/transition[1]/label[@kind=\"select\"]", 1, 1, -1, -1},
      {"/nta/template[3]", 1, 1, -1, -1},  // no such element
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.line) + ":" +
                 std::to_string(c.column));
    const FilePosition p = map.locate(c.path, c.line, c.column);
    EXPECT_EQ(p.line, c.fileLine);
    EXPECT_EQ(p.column, c.fileColumn);
  }
}

TEST(ModelSourceMap, PathsThatNameNoElementGiveUnknownPositions) {
  const ModelSourceMap map(DOCUMENT);
  // Three kinds of path fail alike: malformed ones, an index where none belongs or a missing one
  // where it is needed (template needs it, declaration refuses it), and indexes that match
  // nothing, 0 and a number beyond 32 bits among them.
  for (const char* path :
       {"", "/", "nta", "/nta/", "/nta/template", "/nta/template[1", "/nta/template[]",
        "/nta/template[x]", "/nta/template[0]", "/nta/declaration[1]",
        "/nta/template[1]/transition[1]/label[3]", "/nta/template[99999999999]"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(map.locate(path, -1, -1).line, -1);
  }
}

// Elements are kept by parent and count, so a deep document is as cheap as a flat one, and
// counts start again under every parent.
TEST(ModelSourceMap, DeeplyNestedElementsAreFound) {
  // Each level adds 12 characters to the path and one open element to the document, so recursion
  // per level or a stored path per element would show here as a crash or a very slow test.
  constexpr int DEPTH = 20000;
  std::string document = "<nta>\n";
  std::string path = "/nta";
  for (int k = 0; k < DEPTH; ++k) {
    document += "<template><location/>";
    path += "/template[1]";
  }
  document += "\n<label>x</label>";
  for (int k = 0; k < DEPTH; ++k) document += "</template>";
  document += "</nta>";
  const ModelSourceMap map(document);
  const FilePosition label = map.locate(path + "/label[1]", 1, 1);
  EXPECT_EQ(label.line, 3);
  EXPECT_EQ(label.column, 8);
  EXPECT_EQ(map.locate(path + "/location[1]", -1, -1).line, 2);
  // The deepest template holds one location and no template. An index counted over the whole
  // document instead of per parent would find an element for both of these paths.
  EXPECT_EQ(map.locate(path + "/location[2]", -1, -1).line, -1);
  EXPECT_EQ(map.locate(path + "/template[1]", -1, -1).line, -1);
}

TEST(ModelSourceMap, CarriageReturnLineEndsCountOnce) {
  const ModelSourceMap map("<nta>\r\n<declaration>int a;\r\nint b;\r\n</declaration></nta>");
  // Counting the carriage return and the line feed separately would put the text's second line on
  // a later file line than 3.
  const FilePosition p = map.locate("/nta/declaration", 2, 5);
  EXPECT_EQ(p.line, 3);
  EXPECT_EQ(p.column, 5);
}

TEST(ModelSourceMap, DocumentCutShortGivesUnknownPositions) {
  // The start tag of the declaration is never closed, so it gives no element, while the nta tag
  // read before the break keeps its place.
  const ModelSourceMap map("<nta>\n  <declaration int a;");
  EXPECT_EQ(map.locate("/nta/declaration", 1, 1).line, -1);
  EXPECT_EQ(map.locate("/nta", -1, -1).line, 1);
}

}  // namespace
}  // namespace cli
