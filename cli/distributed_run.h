// A run of the command-line verifier as one process of `mpirun -np K zelkova-verify
// --distributed ...`: rank 0 reads the files, checks the properties and reports as a run on one
// process does; the other ranks load the model rank 0 sends them and take their part in each
// reachability search. Built only with MPI.
#pragma once

#include <iosfwd>

#include "cli/verify_options.h"

namespace cli {

// Initialises MPI (from the arguments), runs this process's part and finalises MPI. Returns
// the exit status, runVerification's on rank 0, which the other ranks take over. An internal
// fault on any rank aborts every rank.
int runDistributed(int& argc, char**& argv, const VerifyOptions& options, std::ostream& out,
                   std::ostream& err, bool errIsTerminal);

}  // namespace cli
