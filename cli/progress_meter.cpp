#include "cli/progress_meter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace cli {

void ProgressMeter::start() {
  started = lastDraw = Clock::now();
  lastExplored = 0;
}

bool ProgressMeter::due() const { return Clock::now() - lastDraw >= std::chrono::seconds(1); }

void ProgressMeter::draw(const SearchFigures& figures) {
  const Clock::time_point now = Clock::now();
  const double sinceLast = std::chrono::duration<double>(now - lastDraw).count();
  const double elapsed = std::chrono::duration<double>(now - started).count();
  char explored[64] = "?";
  char rate[64] = "?";
  if (figures.explored >= 0) {
    std::snprintf(explored, sizeof(explored), "%lld", static_cast<long long>(figures.explored));
    const double perSecond =
        sinceLast > 0 ? static_cast<double>(figures.explored - lastExplored) / sinceLast : 0;
    std::snprintf(rate, sizeof(rate), "%.0f", perSecond);
    lastExplored = figures.explored;
  }
  char stored[32] = "?";
  if (figures.stored >= 0) {
    std::snprintf(stored, sizeof(stored), "%lld", static_cast<long long>(figures.stored));
  }
  char waiting[32] = "?";
  if (figures.waiting >= 0) {
    std::snprintf(waiting, sizeof(waiting), "%lld", static_cast<long long>(figures.waiting));
  }
  std::fprintf(out, "%sexplored %s, stored %s, waiting %s, %s states/s, %.1f MiB, %.0f s%s",
               inPlace ? "\r" : "", explored, stored, waiting, rate,
               static_cast<double>(currentMemoryBytes()) / (1024.0 * 1024.0), elapsed,
               inPlace ? "\x1b[K" : "\n");
  std::fflush(out);
  drawn = true;
  lastDraw = now;
}

void ProgressMeter::clear() {
  if (inPlace && drawn) {
    std::fputs("\r\x1b[K", out);
    std::fflush(out);
  }
  drawn = false;
}

uint64_t currentMemoryBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0;
  uint64_t resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t peakMemoryBytes() {
  struct rusage usage = {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

}  // namespace cli
