// The progress line of a running search on standard error: the property's place, the states
// explored, stored and waiting, the liveness search's own counts when one runs, the
// exploration rate, the memory in use and the time elapsed; redrawn in place about once a
// second on a terminal, or written as one line a second elsewhere when forced. A thread of
// its own draws the line, so that it keeps going while the search is busy inside one
// transition (a long model function, the deadlock analysis of a large zone) and says so; that
// thread touches nothing but the meter's snapshot of the figures and standard error.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace cli {

// What the search's counters say; -1 where the search does not publish the counter.
struct SearchFigures {
  int64_t explored = -1;  // states the reachability search took from its waiting list
  int64_t stored = -1;
  int64_t waiting = -1;
  int64_t livenessExplored = -1;  // states the liveness search pushed on its stack
  int64_t livenessStored = -1;
  int64_t livenessDepth = -1;

  // Every state explored by either search; -1 when neither publishes.
  int64_t totalExplored() const;
};

class ProgressMeter {
public:
  // Writes to `out` (not owned); `inPlace` redraws one terminal line.
  ProgressMeter(std::FILE* out, bool inPlace) : out(out), inPlace(inPlace) {}
  ~ProgressMeter();
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  // Starts timing and drawing the line of a new search, which begins with `label` (the
  // property's "FILE:LINE"); a search shared among several `workers` says how many.
  void start(const std::string& label, uint32_t workers = 1);
  // Whether the line is about to be drawn and wants fresh figures; cheap enough to ask for
  // every transition.
  bool wanted() const { return want.load(std::memory_order_relaxed); }
  // Hands the search's current figures to the line.
  void publish(const SearchFigures& figures);
  // Stops drawing and removes the line drawn in place, if any. Idempotent.
  void stop();

private:
  using Clock = std::chrono::steady_clock;

  void run();
  void draw(Clock::time_point now);

  std::FILE* out;
  bool inPlace;
  std::atomic<bool> want{false};

  std::mutex mutex;  // guards everything below
  std::condition_variable wake;
  std::thread drawer;
  bool running = false;
  bool drawn = false;
  std::string label;
  uint32_t workers = 1;
  SearchFigures latest;
  bool published = false;  // `latest` came from the search
  Clock::time_point started;
  Clock::time_point publishedAt;  // when `latest` was handed over
  Clock::time_point lastDraw;
  int64_t lastExplored = 0;
};

// The resident memory of this process now and at its peak, in bytes (0 when unknown).
uint64_t currentMemoryBytes();
uint64_t peakMemoryBytes();

}  // namespace cli
