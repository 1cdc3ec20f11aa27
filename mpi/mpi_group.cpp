#include "mpi/mpi_group.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/errors.h"
#include "mpi/mpi_exchange.h"

namespace mpi {

namespace {

// Waits for a non-blocking MPI call to complete without keeping the core busy.
void waitPolitely(MPI_Request& request) {
  // A few quick looks for the common case of the others being there already, then sleeps
  // that grow to a millisecond: a rank that waits for rank 0 (which may check a liveness
  // property alone for minutes) leaves its core to others instead of spinning in MPI.
  auto pause = std::chrono::microseconds(20);
  for (int looks = 0;; ++looks) {
    int done = 0;
    MPI_Test(&request, &done, MPI_STATUS_IGNORE);
    if (done != 0) return;
    if (looks < 100) continue;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(1000));
  }
}

}  // namespace

World::World(int& argc, char**& argv) {
  MPI_Init(&argc, &argv);
  int value = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &value);
  ownRank = static_cast<uint32_t>(value);
  MPI_Comm_size(MPI_COMM_WORLD, &value);
  ranks = static_cast<uint32_t>(value);
  // The ranks that share this machine's memory name it by the lowest of them.
  MPI_Comm host = MPI_COMM_NULL;
  MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &host);
  int own = static_cast<int>(ownRank);
  int lowest = own;
  MPI_Allreduce(&own, &lowest, 1, MPI_INT, MPI_MIN, host);
  MPI_Comm_free(&host);
  std::vector<int> hosts(ranks);
  MPI_Allgather(&lowest, 1, MPI_INT, hosts.data(), 1, MPI_INT, MPI_COMM_WORLD);
  hostOf.assign(hosts.begin(), hosts.end());
}

World::~World() { MPI_Finalize(); }

void World::abort(int status) {
  MPI_Abort(MPI_COMM_WORLD, status);
  std::abort();
}

void World::broadcast(std::vector<int32_t>& words, uint32_t root) {
  // The length first, so that the receivers can make room.
  int64_t length = static_cast<int64_t>(words.size());
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Ibcast(&length, 1, MPI_INT64_T, static_cast<int>(root), MPI_COMM_WORLD, &request);
  waitPolitely(request);
  words.resize(static_cast<size_t>(length));
  if (length > 0) {
    MPI_Ibcast(words.data(), static_cast<int>(length), MPI_INT32_T, static_cast<int>(root),
               MPI_COMM_WORLD, &request);
    waitPolitely(request);
  }
}

std::vector<std::vector<int64_t>> World::gatherAll(const std::vector<int64_t>& record) {
  const size_t length = record.size();
  std::vector<int64_t> all(length * ranks);
  MPI_Request request = MPI_REQUEST_NULL;
  MPI_Iallgather(record.data(), static_cast<int>(length), MPI_INT64_T, all.data(),
                 static_cast<int>(length), MPI_INT64_T, MPI_COMM_WORLD, &request);
  waitPolitely(request);
  std::vector<std::vector<int64_t>> records(ranks);
  for (uint32_t r = 0; r < ranks; ++r) {
    records[r].assign(all.begin() + static_cast<ptrdiff_t>(r * length),
                      all.begin() + static_cast<ptrdiff_t>((r + 1) * length));
  }
  return records;
}

std::unique_ptr<exchange::GroupEndpoint> World::openExchange() {
  std::vector<bool> compactTo(ranks);
  for (uint32_t r = 0; r < ranks; ++r) {
    compactTo[r] = encoding == WireEncoding::COMPACT ||
                   (encoding == WireEncoding::AUTOMATIC && hostOf[r] != hostOf[ownRank]);
  }
  return std::make_unique<MpiExchange>(MPI_COMM_WORLD, std::move(compactTo));
}

}  // namespace mpi
