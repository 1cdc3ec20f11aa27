#include "cli/progress_meter.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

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
  // The figures the search publishes; a search that publishes none still shows it is alive.
  std::string line;
  if (figures.explored >= 0) {
    const double perSecond =
        sinceLast > 0 ? static_cast<double>(figures.explored - lastExplored) / sinceLast : 0;
    line += "explored " + std::to_string(figures.explored) + ", ";
    lastExplored = figures.explored;
    if (figures.stored >= 0) line += "stored " + std::to_string(figures.stored) + ", ";
    if (figures.waiting >= 0) line += "waiting " + std::to_string(figures.waiting) + ", ";
    line += std::to_string(static_cast<int64_t>(perSecond)) + " states/s, ";
  }
  char tail[64];
  std::snprintf(tail, sizeof(tail), "%.1f MiB, %.0f s",
                static_cast<double>(currentMemoryBytes()) / (1024.0 * 1024.0), elapsed);
  std::fprintf(out, "%s%s%s%s", inPlace ? "\r" : "", line.c_str(), tail, inPlace ? "\x1b[K" : "\n");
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
