/*
 * Runs the server as a child process with its three standard streams redirected, and returns what
 * it wrote and how it ended. Input and standard error go through temporary files, standard output
 * through a pipe. The parent reads the pipe to its end before it waits for the child; waiting
 * first could leave both stuck once the pipe is full.
 */
#include "server/tests/server_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "base/version.h"

namespace server::test {
namespace {

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// A temporary file holding `contents`, opened for reading at its start.
int inputFile(const std::string& contents) {
  FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("cannot create the session input file");
  std::fwrite(contents.data(), 1, contents.size(), file);
  std::fflush(file);
  const int fd = dup(fileno(file));
  std::fclose(file);
  // The duplicate shares its position with the stream just written, so without this the server
  // would start at the end of the file.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

std::string versionReply() {
  std::string number;
  // A version 3.5.6 becomes 3..5..6.
  for (const char c : std::string(ZK_VERSION)) {
    if (c == '.') number += '.';
    number += c;
  }
  return "ok\nZelkova version " + number + ", Apr 2005 -- server...\n";
}

SessionResult runSession(const std::string& input, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(ZK_SERVER_PATH)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int in = inputFile(input);
  FILE* errors = std::tmpfile();
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("cannot create a pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(fileno(errors), 2);
    close(out[0]);
    execv(ZK_SERVER_PATH, argv.data());
    // Reached only when execv fails; _exit leaves the stdio buffers copied from the parent
    // unflushed.
    _exit(127);
  }
  close(in);
  // While the parent holds a write end, readAll would never see the end of the output.
  close(out[1]);
  SessionResult result;
  result.output = readAll(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::fflush(errors);
  // The child wrote through the same file position, which now stands at the end.
  lseek(fileno(errors), 0, SEEK_SET);
  result.errorOutput = readAll(fileno(errors));
  std::fclose(errors);
  return result;
}

}  // namespace server::test
