// Source positions and integer intervals of the parsed model. Both are small values copied
// freely; a position with -1 in every field means that no position is known.
#pragma once

#include <cstdint>

namespace Quill {

// A span of source text. Lines and columns count from 1; last_column is one past the last
// character of the span.
struct position_t {
  int32_t first_line = -1;
  int32_t first_column = -1;
  int32_t last_line = -1;
  int32_t last_column = -1;

  position_t() = default;
  position_t(int32_t firstLine, int32_t firstColumn, int32_t lastLine, int32_t lastColumn)
      : first_line(firstLine), first_column(firstColumn), last_line(lastLine),
        last_column(lastColumn) {}

  bool isKnown() const { return first_line != -1; }
  bool operator==(const position_t&) const = default;
};

// A closed interval lower..upper of 32-bit integers. The default value is empty
// (lower = INT32_MAX, upper = INT32_MIN), the neutral element of join.
struct range_t {
  int32_t lower = INT32_MAX;
  int32_t upper = INT32_MIN;

  range_t() = default;
  explicit range_t(int32_t x) : lower(x), upper(x) {}
  range_t(int32_t lowerBound, int32_t upperBound) : lower(lowerBound), upper(upperBound) {}

  bool operator==(const range_t&) const = default;
  range_t intersect(const range_t& other) const {
    return range_t(lower > other.lower ? lower : other.lower,
                   upper < other.upper ? upper : other.upper);
  }
  range_t join(const range_t& other) const {
    return range_t(lower < other.lower ? lower : other.lower,
                   upper > other.upper ? upper : other.upper);
  }
  bool contains(int32_t x) const { return lower <= x && x <= upper; }
  bool isEmpty() const { return upper < lower; }
};

}  // namespace Quill
