// Runs the real zelkova-verify executable with arguments and collects what it writes and how it
// exits, so that tests check exactly what a user or a script sees.
#pragma once

#include <string>
#include <vector>

namespace cli::test {

struct VerifierResult {
  std::string output;       // standard output
  std::string errorOutput;  // standard error
  int exitStatus = -1;      // -1 when the process did not exit normally
};

VerifierResult runVerifier(const std::vector<std::string>& arguments);

// Any program, with `input` on its standard input.
VerifierResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input);

// A file in a fresh temporary directory holding `text`; removed with the directory at exit.
std::string writeTempFile(const std::string& name, const std::string& text);

// The path of an example model or query file of the repository ("fischer.xml").
std::string examplePath(const std::string& name);

}  // namespace cli::test
