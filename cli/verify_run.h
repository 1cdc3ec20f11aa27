// One run of the command-line verifier: read and check the model, build the checker, then
// check every property in order, reporting each as it is decided (text) or all at the end
// (JSON). Problems with the model, a property or the options are reported with their file
// positions and never end the run early except where nothing can be checked at all.
#pragma once

#include <iosfwd>

#include "checker/rank_commands.h"
#include "cli/verify_options.h"

namespace cli {

// Exit statuses; an error outranks a property that does not hold, which outranks an undecided
// one. An interrupted run exits with EXIT_INTERRUPTED (interrupt.h).
enum ExitStatus : int {
  EXIT_ALL_HOLD = 0,
  EXIT_NOT_HOLDS = 1,
  EXIT_UNDECIDED = 2,
  EXIT_ERROR = 3,
};

// Runs the verification; `out` receives the verdicts, the traces and the JSON document, `err`
// the problems found and the progress line (when `progressToTerminal` or forced). Returns the
// exit status.
// With `commands`, this is rank 0 of a distributed run: it tells the other ranks the model and
// each property, and they take their part in the searches.
int runVerification(const VerifyOptions& options, std::ostream& out, std::ostream& err,
                    bool errIsTerminal, verifier::RankCommands* commands = nullptr);

}  // namespace cli
