#include "cli/distributed_run.h"

#include <exception>
#include <iostream>
#include <new>

#include "base/memory_budget.h"
#include "checker/model_checker.h"
#include "checker/rank_commands.h"
#include "cli/check_session.h"
#include "cli/interrupt.h"
#include "cli/verify_run.h"
#include "mpi/mpi_group.h"

namespace cli {

namespace {

// A rank other than 0: does what rank 0 says until it says quit. Whatever this rank reports
// is rank 0's to report, so nothing is printed here.
int follow(const VerifyOptions& options, verifier::RankCommands& commands) {
  using verifier::RankCommand;
  base::setMemoryLimit(options.memoryLimit);
  CheckSession session;
  for (;;) {
    const std::vector<int32_t> command = commands.receive();
    switch (static_cast<RankCommand>(command.at(0))) {
    case RankCommand::LOAD: {
      verifier::CheckerOptions checker = options.checker;
      checker.seed = static_cast<uint32_t>(command.at(1));
      if (session.loadText(options.modelPath, verifier::textOf(command, 2), checker)) {
        session.getChecker().setRankCommands(&commands);
      }
      break;
    }
    case RankCommand::CHECK:
      if (session.isLoaded()) {
        session.check(options.queryPath, command.at(1), verifier::textOf(command, 2), nullptr);
      }
      break;
    case RankCommand::SEARCH:
      // Rank 0 searches, and this rank could not check the property: it says so.
      commands.group().gatherAll({0, 0, -1});
      break;
    case RankCommand::DONE: break;
    case RankCommand::QUIT: return command.at(1);
    default: throw std::runtime_error("an unknown command from rank 0");
    }
  }
}

}  // namespace

int runDistributed(int& argc, char**& argv, const VerifyOptions& options, std::ostream& out,
                   std::ostream& err, bool errIsTerminal) {
  installTerminationHandler();
  mpi::World world(argc, argv);
  world.setWireEncoding(options.wireEncoding == WireEncoding::FULL ? mpi::WireEncoding::FULL
                        : options.wireEncoding == WireEncoding::COMPACT
                            ? mpi::WireEncoding::COMPACT
                            : mpi::WireEncoding::AUTOMATIC);
  verifier::RankCommands commands(world);
  try {
    if (world.rank() != 0) return follow(options, commands);
    return runVerification(options, out, err, errIsTerminal, &commands);
  } catch (const std::exception& e) {
    // The other ranks wait in a collective call this rank will never make.
    err << "zelkova-verify: rank " << world.rank() << ": "
        << (dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? "out of memory"
                                                               : "internal error: ")
        << (dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? "" : e.what()) << '\n';
    err.flush();
    world.abort(EXIT_ERROR);
  }
}

}  // namespace cli
