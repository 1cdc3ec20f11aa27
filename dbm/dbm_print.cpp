/*
 * Writes zones and single constraints as text by decoding raw bounds straight from the matrix.
 * Both functions share writeUpper for bounds on x_i - x_j; the matrix printer treats row 0 itself,
 * because a bound there reads as a lower bound on one clock.
 */
#include "dbm/dbm_print.h"

#include <cassert>
#include <ostream>

namespace {

void writeUpper(std::ostream& out, RawBound b) {
  out << (dbmIsWeak(b) ? "<=" : "<") << dbmBoundValue(b);
}

}  // namespace

void dbmPrintConstraints(std::ostream& out, const int32_t* d, uint32_t dim,
                         std::span<const std::string> clockNames) {
  assert(clockNames.size() >= dim && "a name for every clock");
  const char* separator = "";
  for (uint32_t j = 1; j < dim; ++j) {
    const RawBound b = d[j];
    if (b == DBM_LE_ZERO || b >= DBM_INFINITY) continue;
    // Row 0 bounds 0 - x_j, so the sign and the direction turn round: raw -6 is (-3, <) and prints
    // as x>3.
    out << separator << clockNames[j] << (dbmIsWeak(b) ? ">=" : ">") << -dbmBoundValue(b);
    separator = ", ";
  }
  for (uint32_t i = 1; i < dim; ++i) {
    const int32_t* row = d + i * dim;
    for (uint32_t j = 0; j < dim; ++j) {
      const RawBound b = row[j];
      if (j == i || b >= DBM_INFINITY) continue;
      out << separator << clockNames[i];
      if (j != 0) out << '-' << clockNames[j];
      writeUpper(out, b);
      separator = ", ";
    }
  }
}

void dbmPrintConstraint(std::ostream& out, uint32_t i, uint32_t j, RawBound b,
                        std::span<const std::string> clockNames) {
  assert(i < clockNames.size() && j < clockNames.size() && "a name for both clocks");
  out << clockNames[i] << '-' << clockNames[j];
  writeUpper(out, b);
}
