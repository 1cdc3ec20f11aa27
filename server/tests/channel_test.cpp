// Block framing and value parsing, through memory streams.

#include "server/channel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/errors.h"
#include "server/tests/memory_channel.h"

namespace {

using server::test::MemoryChannel;

TEST(ReadBlock, EndsAtTheFirstNewlineFullStopNewline) {
  struct Case {
    const char* name;
    std::string input;
    bool complete;
    std::string block;
    std::string rest;  // what the next read sees
  };
  // The newline before the closing "." belongs to the content, so "a\nb\n.\n" yields "a\nb\n". A
  // "." on the very first line has no newline before it and does not end the block.
  const Case cases[] = {
      {"two lines", "a\nb\n.\nnext", true, "a\nb\n", "next"},
      {"empty block", "\n.\nnext", true, "\n", "next"},
      {"leading dot line is content", ".\nx\n.\n", true, ".\nx\n", ""},
      {"carriage returns dropped", "a\r\nb\r\n.\r\nz", true, "a\nb\n", "z"},
      {"doubled dots stay as sent", "a..b\n.\n", true, "a..b\n", ""},
      {"end of input first", "a\nb\n", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryChannel m(c.input);
    // The existing text must survive, which shows that readBlock appends to its argument.
    std::string sink = "prefix:";
    EXPECT_EQ(m.channel.readBlock(sink), c.complete);
    // Without a terminator only the false result is checked, not what the sink then holds.
    if (c.complete) {
      EXPECT_EQ(sink, "prefix:" + c.block);
      std::string rest;
      // Reads the stream directly to show that nothing past the terminator was consumed.
      for (int ch; (ch = std::fgetc(m.in)) != EOF;) rest += static_cast<char>(ch);
      EXPECT_EQ(rest, c.rest);
    }
  }
}

TEST(WriteBlock, DoublesEveryFullStopAndAddsTheTerminator) {
  MemoryChannel m("");
  m.channel.writeBlock("a.b..\n.");
  m.channel.writeBlock("");
  // No newline is put before the terminator: the last "." of the first block doubles to "..", and
  // the added ".\n" makes it "...\n". The empty block gives just ".\n".
  EXPECT_EQ(m.written(), "a..b....\n...\n.\n");
}

TEST(ParseValues, IntegersAndTruthValues) {
  struct IntCase {
    const char* text;
    int value;
  };
  // Leading blanks and trailing text are accepted, and values outside the int range clamp to its
  // nearest end. The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int.
  const IntCase ints[] = {{"0", 0},
                          {"  42", 42},
                          {"-7", -7},
                          {"+3", 3},
                          {"12abc", 12},
                          {"2147483647", 2147483647},
                          {"-2147483648", -2147483647 - 1},
                          {"99999999999", 2147483647},
                          {"-99999999999", -2147483647 - 1}};
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(server::parseInt(c.text), c.value);
  }
  // At least one digit must follow the optional sign directly, so "-" and "+ 1" both throw.
  for (const char* bad : {"", " ", "x1", "-", "+ 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(server::parseInt(bad), base::ProtocolError);
  }
  EXPECT_TRUE(server::parseBool('T'));
  EXPECT_TRUE(server::parseBool('1'));
  EXPECT_FALSE(server::parseBool('F'));
  EXPECT_FALSE(server::parseBool('0'));
  // Only the capital letter is accepted.
  EXPECT_THROW(server::parseBool('t'), base::ProtocolError);
}

TEST(Errors, MessagesAreCutAt255Characters) {
  const std::string longText(400, 'x');
  base::ProtocolError protocol("%s: Unknown command", longText.c_str());
  base::InputError input(longText.c_str());
  // The cut applies to the formatted text: 400 x's fill all 255 characters, so the ": Unknown
  // command" suffix is lost.
  EXPECT_EQ(std::string(protocol.what()), std::string(255, 'x'));
  EXPECT_EQ(std::string(input.what()), std::string(255, 'x'));
}

}  // namespace
