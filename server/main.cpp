// zelkova-server: the verification server, driven by a client over standard input and output.
// Its options bound what a request may take: --memory-limit SIZE what the searches and the
// installation of a model may allocate (by default 80% of the physical memory; past it the
// reply is the out-of-memory one), --step-limit N the byte-code steps of one evaluation of a
// guard, invariant or update (past it the transition is discarded like one that divides by 0),
// --workers N the threads that share each reachability search (by default 1, so that a client
// that compares replies sees the state counts of one).

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/memory_budget.h"
#include "server/channel.h"
#include "server/server.h"

int main(int argc, char** argv) {
  CLI::App app("The verification server; it speaks the client protocol on standard input and "
               "output.");
  uint64_t memoryLimit = 0;
  app.add_option_function<std::string>(
         "--memory-limit",
         [&memoryLimit](const std::string& text) { base::parseMemorySize(text, memoryLimit); },
         "Memory the searches may use, in bytes or with a K, M, G or T suffix (512M, 2G)")
      ->check(CLI::Validator(
          [](std::string& text) {
            uint64_t bytes = 0;
            return base::parseMemorySize(text, bytes) ? std::string()
                                                      : "not a memory size: " + text;
          },
          "SIZE"));
  uint64_t stepLimit = 0;
  app.add_option("--step-limit", stepLimit,
                 "Steps of byte code one evaluation of a guard, invariant or update may take "
                 "(by default 100000000)")
      ->check(CLI::PositiveNumber);
  uint32_t workers = 1;
  app.add_option("--workers", workers, "Threads that share each E<> and A[] search (by default 1)")
      ->check(CLI::Range(1, 256));
  CLI11_PARSE(app, argc, argv);
  base::setMemoryLimit(memoryLimit);

  // The random search order draws from the C library's generator.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  server::Channel channel(stdin, stdout);
  server::Server zelkova(channel, stepLimit, workers);
  return zelkova.run();
}
