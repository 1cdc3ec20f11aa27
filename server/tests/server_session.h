#pragma once
// Runs the real server executable on a scripted session: the input is fed through standard
// input, everything written to standard output is collected, and the exit status is kept.
// Later protocol tests use this to compare wire bytes.

#include <string>
#include <vector>

namespace server::test {

struct SessionResult {
  std::string output;
  std::string errorOutput;
  int exitStatus = -1;  // -1 when the process did not exit normally
};

// The server is started with `arguments` after its name.
SessionResult runSession(const std::string& input, const std::vector<std::string>& arguments = {});

// The greeting, and the reply to `version` (the release's version text as one block, its full
// stops doubled), as they appear on the wire.
inline const std::string GREETING = "ok\n.\n";
std::string versionReply();

}  // namespace server::test
