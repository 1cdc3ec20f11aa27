/*
 * Draws a status line from a second thread while another thread searches. The two meet in a
 * relaxed flag and a snapshot guarded by a mutex: run raises the flag shortly before a line is
 * due, the searching thread sees it through wanted and answers with publish, and draw prints
 * whatever snapshot is there. start launches the drawing thread and stop joins it; the next start
 * or the destructor calls stop if nobody has.
 */
#include "cli/progress_meter.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace cli {

namespace {

// A search that has not finished a transition for this long is busy inside one.
constexpr std::chrono::seconds STALLED(3);

}  // namespace

int64_t SearchFigures::totalExplored() const {
  // With 120 and -1 the sum is 120, not 119: an unpublished counter adds nothing.
  if (explored < 0 && livenessExplored < 0) return -1;
  return (explored > 0 ? explored : 0) + (livenessExplored > 0 ? livenessExplored : 0);
}

ProgressMeter::~ProgressMeter() { stop(); }

void ProgressMeter::start(const std::string& name, uint32_t searchWorkers) {
  // Joins an earlier thread first, since assigning to a joinable std::thread ends the program. It
  // comes before the lock because stop takes the same mutex.
  stop();
  std::lock_guard<std::mutex> lock(mutex);
  label = name;
  workers = searchWorkers;
  latest = SearchFigures();
  published = false;
  started = publishedAt = lastDraw = Clock::now();
  lastExplored = 0;
  running = true;
  drawer = std::thread(&ProgressMeter::run, this);
}

void ProgressMeter::publish(const SearchFigures& figures) {
  want.store(false, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(mutex);
  latest = figures;
  published = true;
  publishedAt = Clock::now();
}

void ProgressMeter::stop() {
  {
    // The lock ends before the join: run needs the mutex to see running go false, so holding it
    // here would deadlock.
    std::lock_guard<std::mutex> lock(mutex);
    if (!running) return;
    running = false;
  }
  wake.notify_all();
  drawer.join();
  want.store(false, std::memory_order_relaxed);
  if (inPlace && drawn) {
    std::fputs("\r\x1b[K", out);
    std::fflush(out);
  }
  drawn = false;
}

void ProgressMeter::run() {
  // Interrupts are for the search's thread, which polls for them.
  sigset_t interrupts;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);

  std::unique_lock<std::mutex> lock(mutex);
  // Both waits release the mutex, so publish can get in, and both count from lastDraw: the request
  // goes out at 900 ms and the line at 1 s, which gives the search 100 ms to answer.
  while (running) {
    // Ask for fresh figures a little before the line is due, then draw what there is.
    wake.wait_until(lock, lastDraw + std::chrono::milliseconds(900), [this] { return !running; });
    if (!running) break;
    want.store(true, std::memory_order_relaxed);
    wake.wait_until(lock, lastDraw + std::chrono::seconds(1), [this] { return !running; });
    if (!running) break;
    // The first line waits for the search's first figures, unless they are long in coming.
    const Clock::time_point now = Clock::now();
    if (published || now - started >= STALLED) {
      draw(now);
    } else {
      // Moves the deadlines on; left in the past, they would make both waits return at once and
      // the loop spin.
      lastDraw = now;
    }
  }
}

void ProgressMeter::draw(Clock::time_point now) {
  const double sinceLast = std::chrono::duration<double>(now - lastDraw).count();
  const double elapsed = std::chrono::duration<double>(now - started).count();
  std::string line = label + ": ";
  const SearchFigures& f = latest;
  if (f.explored >= 0) {
    line += "explored " + std::to_string(f.explored) + ", ";
    if (f.stored >= 0) line += "stored " + std::to_string(f.stored) + ", ";
    if (f.waiting >= 0) line += "waiting " + std::to_string(f.waiting) + ", ";
  }
  if (f.livenessExplored >= 0) {
    line += "liveness search: explored " + std::to_string(f.livenessExplored) + ", ";
    if (f.livenessStored >= 0) line += "stored " + std::to_string(f.livenessStored) + ", ";
    if (f.livenessDepth >= 0) line += "depth " + std::to_string(f.livenessDepth) + ", ";
  }
  const int64_t total = f.totalExplored();
  if (total >= 0) {
    // Going from 2000 to 5000 states in 1.5 s gives 2000 states/s; a total that fell shows as 0.
    const double perSecond =
        sinceLast > 0 ? static_cast<double>(total - lastExplored) / sinceLast : 0;
    line += std::to_string(static_cast<int64_t>(perSecond > 0 ? perSecond : 0)) + " states/s, ";
    lastExplored = total;
  }
  if (workers > 1) line += "on " + std::to_string(workers) + " workers, ";
  char tail[64];
  std::snprintf(tail, sizeof(tail), "%.1f MiB, %.0f s",
                static_cast<double>(currentMemoryBytes()) / (1024.0 * 1024.0), elapsed);
  line += tail;
  // The search publishes between transitions: silence means one transition is taking long.
  if (now - publishedAt >= STALLED) {
    line += "; no transition finished for " +
            std::to_string(
                std::chrono::duration_cast<std::chrono::seconds>(now - publishedAt).count()) +
            " s";
  }
  std::fprintf(out, "%s%s%s", inPlace ? "\r" : "", line.c_str(), inPlace ? "\x1b[K" : "\n");
  std::fflush(out);
  drawn = true;
  lastDraw = now;
}

uint64_t currentMemoryBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0;
  uint64_t resident = 0;
  // The second field counts pages: 2560 pages of 4096 bytes are 10485760 bytes, which draw shows
  // as 10.0 MiB.
  if (!(statm >> size >> resident)) return 0;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t peakMemoryBytes() {
  struct rusage usage = {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

}  // namespace cli
