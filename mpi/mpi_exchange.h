// One rank's end of the exchange of states between the processes of a distributed search.
// Batches go out as non-blocking point-to-point messages on a communicator of their own (a
// duplicate of the group's, made for the search), and arrive when the search looks for them.
//
// The end of the search is detected by waves of counts: a non-blocking all-reduce sums, over
// the ranks, the batches each sent and received, the ranks that were idle when they joined the
// wave, and the ranks that asked to stop. The search is over when two waves in a row found
// every rank idle and the same number of batches sent as received (a single such wave may
// have met one rank before and another after a batch passed between them). Waves run one
// after the other while the search lasts; busy ranks join them whenever they look for
// batches. Every rank reads the same wave results, so all of them see the end, or the stop,
// at the same wave.
#pragma once

// The C interface only: the C++ bindings are gone from the standard.
#ifndef OMPI_SKIP_MPICXX
#define OMPI_SKIP_MPICXX 1
#endif
#include <mpi.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "exchange/group.h"

namespace mpi {

class MpiExchange final : public exchange::GroupEndpoint {
public:
  // Duplicates `group` (a collective call: every rank of it makes its exchange together).
  // compactTo[r]: states for rank r go with compact zones.
  MpiExchange(MPI_Comm group, std::vector<bool> compactTo);
  ~MpiExchange() override;
  MpiExchange(const MpiExchange&) = delete;
  MpiExchange& operator=(const MpiExchange&) = delete;

  uint32_t self() const override { return ownRank; }
  uint32_t owners() const override { return ranks; }
  void send(uint32_t owner, exchange::Batch& batch) override;
  bool receive(exchange::Batch& batch) override;
  void idle() override { isIdle = true; }
  void wait() override;
  bool over() override;
  // Work is not handed to other processes: a batch of states to expand would cross the
  // network for the sake of a balance that the owner hash already gives.
  void setHungry(bool) override {}
  int32_t hungryWorker() override { return -1; }
  bool nextLevel(bool waiting) override;
  void stop() override { wantStop = true; }
  bool stopped() const override { return halted; }
  const exchange::Traffic& traffic() const override { return counted; }
  void resume() override;
  bool discard() override;
  bool compactStates(uint32_t owner) const override { return compactTo[owner]; }

private:
  struct InFlight {
    MPI_Request request;
    exchange::Batch words;
  };

  // Joins the next wave, or reads the result of the one in progress.
  void progressWave();
  void startWave();
  // Every rank busy and no quiet wave seen yet: after a level or a stop, all ranks alike.
  void restartWaves();
  // Frees the buffers of the sends that completed.
  void completeSends();
  // Moves the next arrived batch into `batch`; false when none arrived.
  bool take(exchange::Batch& batch);

  MPI_Comm comm = MPI_COMM_NULL;
  std::vector<bool> compactTo;
  uint32_t ownRank = 0;
  uint32_t ranks = 1;
  exchange::Traffic counted;
  std::deque<InFlight> inFlight;
  uint64_t bytesInFlight = 0;  // charged to the memory budget until the sends complete

  bool isIdle = false;
  bool wantStop = false;  // this rank asked every rank to stop
  bool halted = false;    // a wave carried a stop
  bool finished = false;  // two quiet waves in a row: no work anywhere
  MPI_Request wave = MPI_REQUEST_NULL;
  int64_t waveOut[4] = {};  // sent, received, idle, stop
  int64_t waveIn[4] = {};
  bool lastQuiet = false;
  int64_t lastSent = -1;
  int64_t lastReceived = -1;
};

}  // namespace mpi
