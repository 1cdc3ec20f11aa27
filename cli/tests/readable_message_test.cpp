/*
 * Checks the two functions that reword errors for users: readableParserMessage() for the messages
 * of the parser and readableXMLError() for the errors of the XML reader. Both tests walk a table
 * that pairs an input with the exact text expected. The XML variant also receives the document,
 * because the same library complaint is worded differently depending on where in the text it
 * occurred.
 */
#include "cli/readable_message.h"

#include <gtest/gtest.h>

#include "parser/xml_reader.h"

namespace cli {
namespace {

TEST(ReadableMessage, ParserTokensAreWrittenAsUsersWriteThem) {
  struct Case {
    const char* message;
    const char* readable;
  };
  // Besides replacing token names, the rewording changes the first comma to a colon, joins
  // alternatives with commas and a final "or", and merges alternatives that read the same: T_CONST
  // and T_OLDCONST give a single 'const'. A message without tokens, such as the unknown
  // identifier, passes unchanged.
  const Case cases[] = {
      {"syntax error, unexpected T_TYPENAME, expecting ';' or ','",
       "syntax error: unexpected type name, expecting ';' or ','"},
      {"syntax error, unexpected T_ID, expecting T_CHAN_PRIORITY or T_PROC_PRIORITY or T_SYSTEM",
       "syntax error: unexpected identifier, expecting 'chan_priority', 'proc_priority' or "
       "'system'"},
      {"syntax error, unexpected $end", "syntax error: unexpected end of text"},
      {"syntax error, unexpected T_NAT, expecting T_CONST or T_OLDCONST",
       "syntax error: unexpected number, expecting 'const'"},
      {"syntax error, unexpected T_EF, expecting $end or '\\n'",
       "syntax error: unexpected 'E<>', expecting end of text or end of line"},
      {"syntax error, unexpected '}'", "syntax error: unexpected '}'"},
      {"parser stack overflow", "the text nests too deeply to be read"},
      {"Unknown identifier: x", "Unknown identifier: x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(readableParserMessage(c.message), c.readable);
  }
}

TEST(ReadableMessage, XMLErrorsNameWhatIsAtFault) {
  const std::string document = "<nta>\n<template>\n";
  struct Case {
    Quill::XMLReaderError error;
    const char* readable;
  };
  // The element named in a message comes from the last step of the path, with its index dropped.
  // For wrong nesting, the path gives the element still open and the third argument the closing
  // tag that was met.
  const Case cases[] = {
      {Quill::XMLReaderError("Missing reference", "/nta/template[1]/init", "x"),
       "<init> refers to \"x\", which is the id of no location"},
      {Quill::XMLReaderError("Missing reference", "/nta/template[1]/transition[2]/source"),
       "<source> has no ref attribute naming a location"},
      {Quill::XMLReaderError("Unknown tag in XML file", "/nta/colour", "colour"),
       "unknown element <colour>, which is no part of the model format"},
      {Quill::XMLReaderError("Invalid nesting in XML document", "/nta/template[1]", "nta"),
       "</nta> does not close the element open here, <template>"},
      // At the end of the text the library's complaint means the file was cut short.
      {Quill::XMLReaderError("XML document is not well-formed: ...", "",
                             "Extra content at the end of the document", 3, 1),
       "the document ends before its elements are closed; is the file cut short?"},
      {Quill::XMLReaderError("XML document is not well-formed: ...", "",
                             "Extra content at the end of the document", 1, 3),
       "not well-formed XML: Extra content at the end of the document"},
      {Quill::XMLReaderError("XML document is not well-formed: ...", "",
                             "Excessive depth in document: 256 use XML_PARSE_HUGE option", 1, 1),
       "not well-formed XML: Excessive depth in document: 256 (beyond what the XML reader "
       "accepts in a model)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readable);
    EXPECT_EQ(readableXMLError(c.error, document), c.readable);
  }
}

}  // namespace
}  // namespace cli
