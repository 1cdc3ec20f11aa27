// Random sessions against the real executable: whatever the client sends, the server answers
// and ends normally at the end of its input; it never takes the fatal route and never crashes.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "server/tests/server_session.h"

namespace {

using server::test::runSession;

// Copies the file unchanged, blanks and newlines included. A file that cannot be opened gives an
// empty string.
std::string readExample(const char* name) {
  std::ifstream in(std::string(ZK_EXAMPLES_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds one session of random pieces: commands, option lists with good and bad values, model
// documents cut short or with bytes changed, overlong lines and raw bytes.
class SessionMaker {
public:
  // The model must not be empty, because damagedModel picks positions inside it. The same seed
  // repeats the same sessions with the same standard library.
  SessionMaker(uint32_t seed, std::string model) : random(seed), model(std::move(model)) {}

  // Joins 1 to 12 pieces with nothing between them. A piece that leaves out its closing full stop
  // therefore runs into the next one, which the server may then read as more of the same list or
  // document.
  std::string make() {
    std::string session;
    const int pieces = 1 + pick(12);
    for (int i = 0; i < pieces; ++i) session += piece();
    return session;
  }

private:
  // Gives 0 to n - 1, so n must be at least 1. All choices draw on one generator, so adding or
  // removing a draw changes everything produced after it.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  // Any byte can occur, including zero and newline, so one call may produce several lines.
  std::string rawBytes(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(pick(256));
    return bytes;
  }

  std::string damagedModel() {
    std::string text = model;
    switch (pick(3)) {
    // The new length is at most size - 1, so at least one byte is always cut off, and the text may
    // end up empty.
    case 0: text.resize(static_cast<size_t>(pick(static_cast<int>(text.size())))); break;
    case 1:
      // The bound is drawn again on each pass, which gives 1 to 5 writes, with small counts more
      // likely.
      for (int i = 0; i < 1 + pick(5); ++i) {
        text[static_cast<size_t>(pick(static_cast<int>(text.size())))] =
            "<>&\"'/.;{}()x0 \n"[pick(16)];
      }
      break;
    default: break;  // intact
    }
    return text;
  }

  // The seven kinds are equally likely. The numbers given to pick must match the lengths of the
  // three tables: 8 commands, 9 names and 13 values.
  std::string piece() {
    // There is "quit!" but no plain "quit", which would end the session and leave the pieces after
    // it unread.
    static const char* const commands[] = {
        "version", "getOptionsInfo", "quit!", "syntaxcheck", "", "setOptions", "newXMLSystem", "."};
    static const char* const names[] = {"order",      "reduction", "representation",
                                        "reuse",      "trace",     "normalise",
                                        "zoneFormat", "storeFlag", "x"};
    static const char* const values[] = {"0", "1",   "2", "3", "-1", "99999999999", "T",
                                         "F", "yes", "",  " ", "1x", "\x01"};
    switch (pick(7)) {
    case 0: return std::string(commands[pick(8)]) + "\n";
    case 1: {
      std::string list = "setOptions\n";
      for (int i = 0; i < pick(5); ++i) {
        // One time in four the blank is left out, so that name and value run together.
        list += std::string(names[pick(9)]) + (pick(4) ? " " : "") + values[pick(13)] + "\n";
      }
      // One list in five is left open.
      return list + (pick(5) ? ".\n" : "");
    }
    case 2: return "syntaxCheck\n" + damagedModel() + (pick(5) ? "\n.\n" : "");
    // 19 to 318 characters, so even the shortest is one past the 18 that a command name may have.
    case 3: return std::string(static_cast<size_t>(19 + pick(300)), 'q') + "\n";
    case 4: return rawBytes(1 + pick(40)) + "\n";
    case 5: return "syntaxCheck\n" + rawBytes(pick(200)) + "\n.\n";
    default: return "version\n";
    }
  }

  std::mt19937 random;
  std::string model;
};

TEST(Robustness, RandomSessionsNeverEndTheServerAbnormally) {
  // One maker serves all rounds and its generator runs on, so a later round cannot be repeated
  // without the rounds before it.
  SessionMaker maker(20261213, readExample("fischer.xml"));
  for (int round = 0; round < 60; ++round) {
    const std::string session = maker.make();
    SCOPED_TRACE(testing::Message() << "round " << round);
    const auto result = runSession(session);
    // A server killed by a signal has the status -1 here, so a crash fails this check.
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output.rfind("ok\n.\n", 0), 0u);
    EXPECT_EQ(result.output.find("CAUGHT EXCEPTION"), std::string::npos);
    // Stops at the first bad session and prints it with its raw bytes escaped, so that it can be
    // replayed on its own.
    if (HasFailure()) {
      ADD_FAILURE() << "session that failed, as a C string literal:\n"
                    << testing::PrintToString(session);
      break;
    }
  }
}

}  // namespace
