/*
 * Runs a program in a child process with its three standard streams tied to files, waits for it
 * and returns what it wrote with its exit status. All files live in one temporary directory, made
 * on first use and removed when the test process ends.
 */
#include "cli/tests/run_verifier.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cli::test {

namespace {

std::string readAll(const std::string& path) {
  // A file that cannot be opened gives an empty text, not an error.
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// One directory per test process, removed when it ends.
const std::filesystem::path& tempDirectory() {
  static const struct Directory {
    std::filesystem::path path;
    Directory() {
      std::string pattern = (std::filesystem::temp_directory_path() / "zk-cli-XXXXXX").string();
      // mkdtemp writes the chosen name into the pattern itself, which is why the path is taken
      // from it afterwards.
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a directory");
      path = pattern;
    }
    ~Directory() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } directory;
  return directory.path;
}

}  // namespace

std::string writeTempFile(const std::string& name, const std::string& text) {
  const std::string path = (tempDirectory() / name).string();
  // The temporary stream closes at the end of this statement, so the text is on disk before a
  // caller starts a program on it. An existing file of the same name is overwritten.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string examplePath(const std::string& name) {
  return std::string(ZK_EXAMPLES_DIR) + "/" + name;
}

VerifierResult runVerifier(const std::vector<std::string>& arguments) {
  return runProgram(ZK_VERIFIER_PATH, arguments, "");
}

VerifierResult runProgram(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& input) {
  static int runs = 0;
  const std::string stem = (tempDirectory() / ("run" + std::to_string(++runs))).string();
  const std::string inPath = writeTempFile("run" + std::to_string(runs) + ".in", input);
  const std::string outPath = stem + ".out";
  const std::string errPath = stem + ".err";
  std::vector<char*> argv;
  std::string program = path;
  argv.push_back(program.data());
  // execv wants writable strings and a null at the end. The copies own the characters and must not
  // change size once pointers into them are stored.
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    // The outputs are files, never a terminal.
    if (!freopen(inPath.c_str(), "r", stdin) || !freopen(outPath.c_str(), "w", stdout) ||
        !freopen(errPath.c_str(), "w", stderr)) {
      _exit(127);
    }
    execv(argv[0], argv.data());
    // _exit skips the destructors of static objects; a plain exit here would remove the temporary
    // directory that the parent still uses. A program that cannot be started thus shows as status
    // 127.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  VerifierResult result;
  result.output = readAll(outPath);
  result.errorOutput = readAll(errPath);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace cli::test
