// Reading the simulator's state texts: every refusal, and states that come out as sent.

#include "server/state_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/errors.h"
#include "model/tests/test_system.h"
#include "server/tests/memory_channel.h"

namespace {

using model::test::TestSystem;
using server::test::MemoryChannel;

// P has locations 0..2, Q one; clocks x = 1 and y = 2; integer i; meta m and the checker's
// "#depth", which the client never sends.
struct Fixture {
  // The order of the calls fixes the numbers the texts use: P comes before Q, so the first
  // location line is P's, and x comes before y.
  Fixture() {
    t.clock("x");
    t.clock("y");
    t.integer("i", 0, 10, 0);
    t.meta("m", 0, 10, 0);
    t.meta("#depth", 0, 1000, 0);
    t.process("P", {{"A"}, {"B"}, {"C"}});
    t.process("Q", {{"D"}});
    // Built after the last declaration, because the number of clocks is the dimension of every
    // zone and must not change once states exist.
    system = t.build();
  }
  TestSystem t;
  base::Ref<model::System> system;
};

// Gives the wire form as a string, so that it can be compared with the text the state was read
// from.
std::string printed(const model::GlobalState& state, bool minimal) {
  std::ostringstream out;
  state.print(out, minimal);
  return out.str();
}

// A row gives a text, the message of the refusal and the input that must still be waiting in the
// channel. The last part pins down how far the reader goes before it gives up.
TEST(ParseState, RefusalsLeaveTheRestUnread) {
  // One character above the limit and made of digits, so that the length is the reason for the
  // refusal. The rows using it expect the whole line to be consumed.
  const std::string overlong(server::STATE_LINE_LIMIT + 1, '1');
  struct Case {
    const char* name;
    std::string text;
    const char* message;
    const char* unread;
  };
  // P in location 1, Q in location 0 and the closing full stop: a valid first part that brings a
  // row to the zone.
  const std::string locations = "1\n0\n.\n";
  // i = 5 and m = 7. There is no line for "#depth", which is why a third number, 8, is refused
  // where the full stop belongs.
  const std::string values = "5\n7\n.\n";
  // A constraint's three numbers are read before they are judged: "-1, 0, 0" leaves its "."
  // unread. An overlong line is refused at once, so there the third number stays unread too.
  // Emptiness is judged after the full stop that closes the zone: "1, 0, -2" says x <= -1, which
  // contradicts x >= 0, and the unread rest is exactly the values. The bound 2097154 is even and
  // so means <= 1048577.
  const Case cases[] = {
      {"negative location", "-1\nnext\n", "Bad control state", "next\n"},
      {"location beyond the template", "3\nnext\n", "State inconsistent with current system",
       "next\n"},
      {"overlong location line", overlong + "\nnext\n", "Bad control state", "next\n"},
      {"location not a number", "one\nnext\n", "Bad integer value", "next\n"},
      {"no full stop after the locations", "1\n0\n0\nnext\n",
       "No terminating . after control state", "next\n"},
      {"carriage return after the full stop", "1\n0\n.\r\nnext\n",
       "No terminating . after control state", "next\n"},
      {"negative clock", locations + "-1\n0\n0\n.\nnext\n", "Bad constraint", ".\nnext\n"},
      {"clock beyond the zone", locations + "0\n3\n0\n.\nnext\n",
       "State inconsistent with current system", ".\nnext\n"},
      {"bound beyond the zone library's constants", locations + "1\n0\n2097154\n.\nnext\n",
       "Bad constraint", ".\nnext\n"},
      {"negative bound beyond the constants", locations + "0\n1\n-2097154\n.\nnext\n",
       "Bad constraint", ".\nnext\n"},
      {"overlong constraint line", locations + "1\n" + overlong + "\n0\n.\nnext\n",
       "Bad constraint", "0\n.\nnext\n"},
      {"full stop where j is expected", locations + "1\n.\n", "Bad integer value", ""},
      {"no full stop after a constraint", locations + "1\n0\n10\nnext\n",
       "No terminating . after constraint", ""},
      {"empty zone", locations + "1\n0\n-2\n.\n.\n" + values, "Bad constraint", values.c_str()},
      {"negative diagonal", locations + "1\n1\n-2\n.\n.\n" + values, "Bad constraint",
       values.c_str()},
      {"value not a number", locations + ".\nfive\nnext\n", "Bad integer value", "next\n"},
      {"overlong value line", locations + ".\n" + overlong + "\nnext\n", "Bad integer value",
       "next\n"},
      {"no full stop after the values", locations + ".\n5\n7\n8\nnext\n",
       "No terminating . after integer assignment", "next\n"},
      {"input ends inside the state", locations + "1\n", "Bad integer value", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    MemoryChannel m(c.text);
    // Leaves one free block in the pool, whose address is compared again after the refusal. A
    // state that was not given back would make the later createState return another block.
    model::GlobalState* pooled = f.system->createState();
    pooled->release();
    try {
      model::GlobalState* s = server::parseState(m.channel, *f.system);
      // Released before the failure is recorded, so that the pool comparison below still has its
      // block.
      s->release();
      ADD_FAILURE() << "accepted";
    } catch (const base::ProtocolError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(m.unread(), c.unread);
    model::GlobalState* reused = f.system->createState();
    EXPECT_EQ(reused, pooled);  // the refused state went back to the pool
    reused->release();
  }
}

// Reads a state, prints it and compares the texts, which also ties the reader's bound encoding to
// that of print.
TEST(ParseState, StatesComeOutAsSent) {
  struct Case {
    const char* name;
    std::string text;
    bool minimal;
    std::string expected;  // printed back; the text itself when empty
  };
  // In the first row the upper bounds of x and y and their differences are infinite, so five
  // finite entries remain in the full form. In the round trip, -5 = 2 * -3 + 1 is odd and
  // therefore strict: x > 3, along with x <= 10 and y <= x. The bound 20 on "0 - x" would allow x
  // down to -10, but x >= 0 stands and is printed as 0.
  const Case cases[] = {
      {"empty zone part: every clock non-negative and unbounded", "2\n0\n.\n.\n5\n7\n.\n", false,
       "2\n0\n.\n0\n0\n0\n.\n0\n1\n0\n.\n0\n2\n0\n.\n1\n1\n0\n.\n2\n2\n0\n.\n.\n5\n7\n.\n"},
      {"minimal form round trip",
       "1\n0\n.\n0\n1\n-5\n.\n0\n2\n0\n.\n1\n0\n20\n.\n2\n1\n0\n.\n.\n3\n-4\n.\n", true, ""},
      {"bounds: 10 is <= 5, 11 is < 5, -1 is < -1, -2 is <= -1",
       "0\n0\n.\n0\n1\n-1\n.\n0\n2\n-2\n.\n1\n0\n10\n.\n2\n0\n11\n.\n.\n0\n0\n.\n", true, ""},
      {"non-negative diagonal entries change nothing",
       "0\n0\n.\n1\n1\n0\n.\n2\n2\n6\n.\n.\n0\n0\n.\n", true,
       "0\n0\n.\n0\n1\n0\n.\n0\n2\n0\n.\n.\n0\n0\n.\n"},
      {"a constraint cannot loosen the lower bound of a clock",
       "0\n0\n.\n0\n1\n20\n.\n.\n0\n0\n.\n", true, "0\n0\n.\n0\n1\n0\n.\n0\n2\n0\n.\n.\n0\n0\n.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // The extra line must remain unread: the reader has to stop right after the full stop that
    // follows the values.
    MemoryChannel m(c.text + "next\n");
    model::GlobalState* s = server::parseState(m.channel, *f.system);
    EXPECT_EQ(printed(*s, c.minimal), c.expected.empty() ? c.text : c.expected);
    // m was declared first and has index 0, so "#depth" is at index 1.
    EXPECT_EQ(s->getMetaVariables()[1], 0);  // "#depth" at its initial value
    EXPECT_EQ(s->traceId, -1);
    s->release();
    EXPECT_EQ(m.unread(), "next\n");
  }
}

}  // namespace
