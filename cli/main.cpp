// zelkova-verify: checks the properties of a query file (or of --query arguments) against a
// model and reports the verdicts; run with --help for the options and exit statuses.

#include <unistd.h>

#include <iostream>
#include <new>

#ifdef ZK_HAVE_MPI
#include "cli/distributed_run.h"
#endif
#include "cli/interrupt.h"
#include "cli/verify_options.h"
#include "cli/verify_run.h"

int main(int argc, char** argv) {
  cli::VerifyOptions options = cli::defaultVerifyOptions();
  if (const std::optional<int> status = cli::parseCommandLine(argc, argv, options)) return *status;
  cli::installInterruptHandler();
  try {
#ifdef ZK_HAVE_MPI
    if (options.distributed) {
      return cli::runDistributed(argc, argv, options, std::cout, std::cerr,
                                 isatty(STDERR_FILENO) != 0);
    }
#endif
    return cli::runVerification(options, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
  } catch (const std::bad_alloc&) {
    // Beyond what the memory budget counts, for instance while the report is written.
    std::cerr << "zelkova-verify: out of memory\n";
    return cli::EXIT_ERROR;
  } catch (const std::exception& e) {
    // Problems with the input are reported where they are found; this is a fault of ours.
    std::cerr << "zelkova-verify: internal error: " << e.what() << '\n';
    return cli::EXIT_ERROR;
  }
}
