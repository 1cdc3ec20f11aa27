#pragma once
// Text of zones as lists of difference constraints ("x>0, x<=2, x-y<-2"), the form in which
// zones travel to the client and appear in diagnostics. Clock names are indexed by clock number;
// the name of clock 0 is never written.

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "dbm/raw_bound.h"

// Writes the finite entries of the matrix row by row, separated by ", ": row 0 as lower bounds
// (x>=3, x>0; the trivial x>=0 is left out), the other rows as upper bounds (x<=5) and
// differences (x-y<-2). The unconstrained zone writes nothing.
void dbmPrintConstraints(std::ostream& out, const int32_t* d, uint32_t dim,
                         std::span<const std::string> clockNames);

// Writes the single constraint x_i - x_j bounded by b, as in "x-y<=3".
void dbmPrintConstraint(std::ostream& out, uint32_t i, uint32_t j, RawBound b,
                        std::span<const std::string> clockNames);
