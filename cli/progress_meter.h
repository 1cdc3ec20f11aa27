// The progress line of a running search on standard error: states explored and stored, states
// waiting, the exploration rate, the memory in use and the time elapsed, redrawn in place about
// once a second on a terminal, or written as one line a second elsewhere when forced.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace cli {

struct SearchFigures {
  int64_t explored = -1;  // -1: not known for this search
  int64_t stored = -1;
  int64_t waiting = -1;
};

class ProgressMeter {
public:
  // Writes to `out` (not owned); `inPlace` redraws one terminal line.
  ProgressMeter(std::FILE* out, bool inPlace) : out(out), inPlace(inPlace) {}

  // Starts timing a new search.
  void start();
  // Whether a second has passed since the last line; cheap enough to ask often.
  bool due() const;
  void draw(const SearchFigures& figures);
  // Removes the line drawn in place, if any.
  void clear();

private:
  using Clock = std::chrono::steady_clock;

  std::FILE* out;
  bool inPlace;
  bool drawn = false;
  Clock::time_point started;
  Clock::time_point lastDraw;
  int64_t lastExplored = 0;
};

// The resident memory of this process now and at its peak, in bytes (0 when unknown).
uint64_t currentMemoryBytes();
uint64_t peakMemoryBytes();

}  // namespace cli
