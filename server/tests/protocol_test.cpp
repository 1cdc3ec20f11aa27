// The command loop and the option commands, driven through the real executable.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "server/options.h"
#include "server/tests/server_session.h"

namespace {

using server::test::runSession;

using server::test::GREETING;
const std::string VERSION_REPLY = server::test::versionReply();

// The name goes into the reply as it was read, with no full stop doubled: unknown(".") is "error",
// then ".: Unknown command", then the closing full stop.
std::string unknown(const std::string& line) { return "error\n" + line + ": Unknown command\n.\n"; }

// Each case compares the whole output, so a missing, extra or reordered reply fails as surely as a
// wrong one. The expected text starts after the greeting, which the server writes even when its
// input is empty.
TEST(CommandLoop, RepliesByteForByte) {
  struct Case {
    const char* name;
    std::string input;
    std::string expectedAfterGreeting;
  };
  // A command name is read up to 18 characters. The 21 characters of "versionversionversion" come
  // back as the first 18, "versionversionvers", and what is left before the newline gives no
  // second reply. Blanks, carriage returns and letter case all count as part of the name.
  const Case cases[] = {
      {"empty input", "", ""},
      {"version", "version\n", VERSION_REPLY},
      {"empty lines get no reply", "\n\n\nversion\n\n", VERSION_REPLY},
      {"quit ends at once", "quit\nversion\n", ""},
      {"quit without a newline", "quit", ""},
      {"last command without a newline", "version", VERSION_REPLY},
      {"other case is unknown", "Version\n", unknown("Version")},
      {"trailing blank is unknown", "quit \nversion\n", unknown("quit ") + VERSION_REPLY},
      {"carriage return is part of the name", "quit\r\nversion\n",
       unknown("quit\r") + VERSION_REPLY},
      {"error then a normal command", "frobnicate\nversion\n",
       unknown("frobnicate") + VERSION_REPLY},
      {"overlong line reported once, rest discarded",
       "abcdefghijklmnopqrstuvwxyz0123456789abcdefghij\nversion\n",
       unknown("abcdefghijklmnopqr") + VERSION_REPLY},
      {"18 characters exactly", "abcdefghijklmnopqr\n", unknown("abcdefghijklmnopqr")},
      {"command name followed by more text is overlong", "versionversionversion\n",
       unknown("versionversionvers")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts a new server process, so no case depends on the ones before it.
    const auto result = runSession(c.input);
    EXPECT_EQ(result.output, GREETING + c.expectedAfterGreeting);
    EXPECT_EQ(result.exitStatus, 0);
  }
}

TEST(CommandLoop, GetOptionsInfoIsOneBlockWithDoubledFullStops) {
  const auto result = runSession("getOptionsInfo\n");
  std::string block;
  // The expected block comes from the server's own text function, so this comparison checks the
  // framing and the doubling of full stops, not the wording. The two searches below pin parts of
  // the wording itself.
  for (char c : server::optionsInfoText()) {
    if (c == '.') block += '.';
    block += c;
  }
  // The closing full stop follows the text directly, with no newline between them, so the reply
  // ends in "</server>.".
  EXPECT_EQ(result.output, GREETING + "ok\n" + block + ".\n");
  // The version 1.0 in the XML header shows the doubling at work: it goes out as 1..0.
  EXPECT_NE(
      result.output.find("<?xml version='1..0' encoding='UTF-8'?><server><option name='order'"),
      std::string::npos);
  EXPECT_NE(result.output.find("<option name='reuse' type='boolean' default='1' "
                               "display='Reuse'/></server>.\n"),
            std::string::npos);
}

// Covers the framing of an option list: a list that is accepted gets one reply in all, not one for
// each option.
TEST(SetOptions, RepliesAndErrorsOnTheWire) {
  const std::string OK = "ok\n.\n";
  struct Case {
    const char* name;
    std::string lines;  // after the command line
    std::string expected;
  };
  // The first bad line ends the list at once, and the lines after it are read as commands. That is
  // why the full stop meant to close the list comes back as an unknown command, and why "order 1"
  // does too after "reuse yes".
  const Case cases[] = {
      {"empty list", ".\n", OK},
      {"every option",
       "order 1\nreduction 2\nrepresentation 0\nreuse T\ntrace 3\nnormalise 1\n"
       "zoneFormat 0\nstoreFlag F\n.\n",
       OK},
      {"unknown option ignored", "colour 5\norder 2\n.\n", OK},
      {"two blanks", "order  1\n.\n", OK},
      {"order out of range is breadth first", "order 7\n.\n", OK},
      {"trailing text after a number", "trace 1x\n.\n", OK},
      {"name alone", "order\n.\n", "error\nSyntax error\n.\n" + unknown(".")},
      {"name and blanks", "order   \n.\n", "error\nSyntax error\n.\n" + unknown(".")},
      {"tab is no separator", "order\t1\n.\n", "error\nSyntax error\n.\n" + unknown(".")},
      {"trace 4", "trace 4\n.\n", "error\nInvalid setting for trace option\n.\n" + unknown(".")},
      {"bad integer", "order x\n.\n", "error\nBad integer value\n.\n" + unknown(".")},
      {"bad truth value, rest of the list read as commands", "reuse yes\norder 1\n.\n",
       "error\nProtocol violation: T, F, 0 or 1 expected\n.\n" + unknown("order 1") + unknown(".")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The closing version command shows that the server is back in its command loop after the
    // list, whether that was accepted or refused.
    const auto result = runSession("setOptions\n" + c.lines + "version\n");
    EXPECT_EQ(result.output, GREETING + c.expected + VERSION_REPLY);
    EXPECT_EQ(result.exitStatus, 0);
  }
}

// Calls setOption directly, with no server process. It returns true only when the stored value
// differs from the one before, and it reports a refused value by throwing.
TEST(OptionSettings, ConvertsChecksAndReportsChanges) {
  struct Case {
    const char* name;
    const char* value;
    bool changed;
    const char* error;  // null when accepted
  };
  // Applied in order to one record that starts with the server's initial values.
  const Case steps[] = {
      {"order", "7", false, nullptr},  // out of range reads as 0, the initial value
      {"order", "2", true, nullptr},
      {"order", "2", false, nullptr},
      {"reduction", "1", false, nullptr},
      {"reduction", "3", false, "Invalid reduction"},
      {"reduction", "-1", false, "Invalid reduction"},
      {"reduction", "0", true, nullptr},
      {"representation", "9", true, nullptr},  // refused later, when a checker is prepared
      {"trace", "-1", false, "Invalid setting for trace option"},
      {"trace", "4", false, "Invalid setting for trace option"},
      {"trace", "0", false, nullptr},
      {"trace", "2", true, nullptr},
      {"zoneFormat", "1", false, nullptr},
      {"zoneFormat", "2", false, "Invalid zone format"},
      {"zoneFormat", "0", true, nullptr},
      {"reuse", "True", true, nullptr},
      {"reuse", "1", false, nullptr},
      {"reuse", "yes", false, "Protocol violation: T, F, 0 or 1 expected"},
      {"normalise", "10", true, nullptr},  // first character decides
      {"storeFlag", "F", false, nullptr},
      {"colour", "5", false, nullptr},
      {"order", " -x", false, "Bad integer value"},
      {"order", "99999999999", true, nullptr},  // saturates to a large value: back to breadth first
  };
  // All steps share this record, so their order matters: "order 2" is a change the first time and
  // none the second. Inserting or moving a step can alter what later steps must expect.
  server::OptionSettings settings;
  for (const Case& c : steps) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    if (c.error != nullptr) {
      try {
        settings.setOption(c.name, c.value);
        // Reached only when setOption returns although an error was expected; without this line
        // such a step would pass unnoticed.
        ADD_FAILURE() << "expected " << c.error;
      } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    } else {
      // An unknown name such as "colour" is accepted and counts as no change.
      EXPECT_EQ(settings.setOption(c.name, c.value), c.changed);
    }
  }
  // These are the values left by the last accepted step for each option, which also shows that
  // refused steps stored nothing. For example, reduction was refused with 3 and -1 and then set to
  // 0, so it ends as NONE; trace was refused with 4 and ends with the 2 set later.
  EXPECT_EQ(settings.checker.order, verifier::SearchOrder::BREADTH_FIRST);
  EXPECT_EQ(settings.checker.reduction, verifier::Reduction::NONE);
  EXPECT_EQ(settings.checker.representation, verifier::Representation::UNSUPPORTED);
  // Code 9 has bit 4 clear, so it is unsupported without turning passed mode on.
  EXPECT_FALSE(settings.checker.passedMode);
  EXPECT_EQ(settings.checker.trace, verifier::TraceKind::SHORTEST);
  EXPECT_EQ(settings.zoneFormat, 0);
  EXPECT_TRUE(settings.checker.reuse);
  EXPECT_TRUE(settings.normalise);
  EXPECT_FALSE(settings.storeFlag);
}

// Representation codes carry passed mode in bit 4 and keep every code outside 0 to 3 for the
// check to refuse; a first seed is a change even when it is 0.
TEST(OptionSettings, RepresentationCodesAndSeeds) {
  using verifier::Representation;
  // The last three columns give the complete expected state after the step, including the fields
  // that the step must leave alone.
  struct Case {
    const char* name;
    const char* value;
    bool changed;
    Representation representation;
    bool passedMode;
    std::optional<uint32_t> seed;
  };
  // Change is judged on the decoded values, not on the number sent. 17 is 16 + 1, so it sets
  // passed mode and is unsupported; 16 and -1, which has every bit set, decode to the same pair
  // and change nothing. 4 is also unsupported but has bit 4 clear, so only passed mode changes. A
  // seed of -1 wraps to 4294967295, the largest 32-bit value.
  const Case steps[] = {
      {"representation", "17", true, Representation::UNSUPPORTED, true, std::nullopt},
      {"representation", "16", false, Representation::UNSUPPORTED, true, std::nullopt},
      {"representation", "-1", false, Representation::UNSUPPORTED, true, std::nullopt},
      {"representation", "4", true, Representation::UNSUPPORTED, false, std::nullopt},
      {"representation", "3", true, Representation::OVER, false, std::nullopt},
      {"representation", "0", true, Representation::DBM, false, std::nullopt},
      {"seed", "0", true, Representation::DBM, false, 0u},
      {"seed", "0", false, Representation::DBM, false, 0u},
      {"seed", "7", true, Representation::DBM, false, 7u},
      {"seed", "7", false, Representation::DBM, false, 7u},
      {"seed", "-1", true, Representation::DBM, false, 4294967295u},
  };
  // The seed starts out empty, which differs from 0, and it must stay empty through all the
  // representation steps.
  server::OptionSettings settings;
  for (const Case& c : steps) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    EXPECT_EQ(settings.setOption(c.name, c.value), c.changed);
    EXPECT_EQ(settings.checker.representation, c.representation);
    EXPECT_EQ(settings.checker.passedMode, c.passedMode);
    EXPECT_EQ(settings.checker.seed, c.seed);
  }
}

}  // namespace
