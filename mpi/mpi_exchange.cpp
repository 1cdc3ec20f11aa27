#include "mpi/mpi_exchange.h"

#include <chrono>
#include <thread>

#include "base/errors.h"
#include "base/memory_budget.h"

namespace mpi {

namespace {

constexpr int BATCH_TAG = 1;
// How long an idle rank sleeps between two looks at its messages and the wave: short enough
// to answer within a fraction of a millisecond, long enough to leave the core to others when
// ranks share one.
constexpr auto IDLE_WAIT = std::chrono::microseconds(100);

uint64_t bytesOf(const exchange::Batch& batch) { return batch.capacity() * sizeof(int32_t); }

}  // namespace

MpiExchange::MpiExchange(MPI_Comm group, std::vector<bool> compactTo)
    : compactTo(std::move(compactTo)) {
  MPI_Comm_dup(group, &comm);
  int value = 0;
  MPI_Comm_rank(comm, &value);
  ownRank = static_cast<uint32_t>(value);
  MPI_Comm_size(comm, &value);
  ranks = static_cast<uint32_t>(value);
  if (this->compactTo.size() != ranks) throw base::Bug("An encoding for every rank is needed");
}

MpiExchange::~MpiExchange() {
  // Every batch sent was received before the search ended (the waves counted them), so the
  // sends complete; a wave still running is finished by every rank alike.
  for (InFlight& sending : inFlight) MPI_Wait(&sending.request, MPI_STATUS_IGNORE);
  base::releaseMemory(bytesInFlight);
  if (wave != MPI_REQUEST_NULL) MPI_Wait(&wave, MPI_STATUS_IGNORE);
  MPI_Comm_free(&comm);
}

void MpiExchange::send(uint32_t owner, exchange::Batch& batch) {
  if (owner == ownRank || owner >= ranks) throw base::Bug("Batch sent to a bad owner");
  ++counted.batchesSent;
  counted.wordsSent += batch.size();
  const uint64_t bytes = bytesOf(batch);
  base::chargeMemory(bytes);
  bytesInFlight += bytes;
  inFlight.push_back(InFlight{MPI_REQUEST_NULL, std::move(batch)});
  batch = exchange::Batch();
  InFlight& sending = inFlight.back();
  MPI_Isend(sending.words.data(), static_cast<int>(sending.words.size()), MPI_INT32_T,
            static_cast<int>(owner), BATCH_TAG, comm, &sending.request);
  completeSends();
}

void MpiExchange::completeSends() {
  while (!inFlight.empty()) {
    int done = 0;
    MPI_Test(&inFlight.front().request, &done, MPI_STATUS_IGNORE);
    if (done == 0) return;
    const uint64_t bytes = bytesOf(inFlight.front().words);
    bytesInFlight -= bytes;
    base::releaseMemory(bytes);
    inFlight.pop_front();
  }
}

bool MpiExchange::take(exchange::Batch& batch) {
  int arrived = 0;
  MPI_Status status;
  MPI_Iprobe(MPI_ANY_SOURCE, BATCH_TAG, comm, &arrived, &status);
  if (arrived == 0) return false;
  int count = 0;
  MPI_Get_count(&status, MPI_INT32_T, &count);
  batch.resize(static_cast<size_t>(count));
  MPI_Recv(batch.data(), count, MPI_INT32_T, status.MPI_SOURCE, BATCH_TAG, comm, MPI_STATUS_IGNORE);
  ++counted.batchesReceived;
  return true;
}

bool MpiExchange::receive(exchange::Batch& batch) {
  completeSends();
  progressWave();
  if (!take(batch)) return false;
  isIdle = false;
  return true;
}

bool MpiExchange::discard() {
  exchange::Batch dropped;
  bool any = false;
  while (take(dropped)) any = true;
  if (any) isIdle = false;
  return any;
}

void MpiExchange::wait() {
  completeSends();
  progressWave();
  if (halted || finished) return;
  int arrived = 0;
  MPI_Iprobe(MPI_ANY_SOURCE, BATCH_TAG, comm, &arrived, MPI_STATUS_IGNORE);
  if (arrived == 0) std::this_thread::sleep_for(IDLE_WAIT);
}

bool MpiExchange::over() {
  progressWave();
  return halted || finished;
}

void MpiExchange::startWave() {
  waveOut[0] = static_cast<int64_t>(counted.batchesSent);
  waveOut[1] = static_cast<int64_t>(counted.batchesReceived);
  waveOut[2] = isIdle ? 1 : 0;
  waveOut[3] = wantStop ? 1 : 0;
  MPI_Iallreduce(waveOut, waveIn, 4, MPI_INT64_T, MPI_SUM, comm, &wave);
}

void MpiExchange::progressWave() {
  if (halted || finished) return;
  if (wave == MPI_REQUEST_NULL) {
    startWave();
    return;
  }
  int done = 0;
  MPI_Test(&wave, &done, MPI_STATUS_IGNORE);
  if (done == 0) return;
  if (waveIn[3] > 0) {
    halted = true;
    return;
  }
  const bool quiet = waveIn[2] == static_cast<int64_t>(ranks) && waveIn[0] == waveIn[1];
  if (quiet && lastQuiet && waveIn[0] == lastSent && waveIn[1] == lastReceived) {
    finished = true;
    return;
  }
  lastQuiet = quiet;
  lastSent = waveIn[0];
  lastReceived = waveIn[1];
  startWave();
}

bool MpiExchange::nextLevel(bool waiting) {
  if (!halted && !finished) throw base::Bug("A level ended before the exchange was over");
  // A stop that every rank saw in the same wave ends the search without a word more.
  if (halted) return false;
  int64_t local[2] = {waiting ? 1 : 0, wantStop ? 1 : 0};
  int64_t total[2] = {0, 0};
  // Every rank arrives here at the end of the same wave: a blocking call waits briefly.
  MPI_Allreduce(local, total, 2, MPI_INT64_T, MPI_SUM, comm);
  if (total[1] > 0) {
    halted = true;
    return false;
  }
  // No rank has states waiting: the search is over, and stays finished.
  if (total[0] == 0) return false;
  restartWaves();
  return true;
}

void MpiExchange::resume() {
  if (!halted && !finished) throw base::Bug("An exchange resumed while the search went on");
  halted = false;
  wantStop = false;
  restartWaves();
}

void MpiExchange::restartWaves() {
  finished = false;
  lastQuiet = false;
  lastSent = -1;
  lastReceived = -1;
  isIdle = false;
}

}  // namespace mpi
