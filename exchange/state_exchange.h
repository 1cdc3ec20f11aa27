// How the workers of one parallel search hand states to each other. Every state has one owner,
// the worker that stores it and expands it; a worker that computes a successor owned by another
// worker encodes it and sends it there in a batch. A worker's end of the exchange is an
// Endpoint, the narrow interface a search loop uses: send a batch to owner k, receive the next
// batch, say it has nothing to do, ask whether the whole search is over. The threads of one
// process share a SharedMemoryExchange; another transport (between processes) offers the same
// interface.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace exchange {

// Encoded states, one after the other; the sender and the receiver agree on their length.
using Batch = std::vector<int32_t>;

// Traffic counted by one endpoint.
struct Traffic {
  uint64_t batchesSent = 0;
  uint64_t wordsSent = 0;
  uint64_t batchesReceived = 0;
};

class Endpoint {
public:
  virtual ~Endpoint() = default;

  // This worker's number and the number of workers, owners 0 to owners() - 1.
  virtual uint32_t self() const = 0;
  virtual uint32_t owners() const = 0;
  // Hands `batch` to `owner` (not this worker); `batch` is left empty.
  virtual void send(uint32_t owner, Batch& batch) = 0;
  // Moves the oldest batch sent to this worker into `batch`; false when none is waiting. A
  // worker that said it was idle is busy again once it received a batch.
  virtual bool receive(Batch& batch) = 0;
  // This worker has no state to expand, nothing to receive and nothing left to send.
  virtual void idle() = 0;
  // Waits until a batch arrives for this worker, the search is over or a short while passed.
  virtual void wait() = 0;
  // True when every worker is idle and no batch is on its way, or the search was stopped: the
  // loop ends.
  virtual bool over() = 0;
  // Whether this worker ran out of work and would expand states that others hand it; set
  // while it waits, cleared when it is busy again.
  virtual void setHungry(bool hungry) = 0;
  // A worker other than this one that said it is hungry, or -1; a worker that hands it states
  // calls this once per batch it hands over.
  virtual int32_t hungryWorker() = 0;
  // For searches by levels: called by every worker once its part of a level is done and the
  // level is over (over() said so); waits for all workers and starts the next level with every
  // worker busy. True when any worker has states waiting (`waiting` says whether this one
  // has); false when none has, or the search was stopped.
  virtual bool nextLevel(bool waiting) = 0;
  // Stops every worker of the search (a target was found, or a worker failed).
  virtual void stop() = 0;
  virtual bool stopped() const = 0;
  virtual const Traffic& traffic() const = 0;
  // Whether states sent to `owner` cross with their zones in the compact encoding: worth its
  // cost where bytes cost more than cycles (to another machine), not between the threads of
  // one process.
  virtual bool compactStates(uint32_t owner) const {
    (void)owner;
    return false;
  }
};

// The exchange of the threads of one process: one inbox per worker, guarded by its own lock,
// and a count of the work in hand (busy workers plus batches on their way). The count reaches
// zero only when no worker is busy and no batch is waiting, and then nothing can raise it
// again: only a busy worker sends, and only a batch wakes a worker.
class SharedMemoryExchange {
public:
  // An exchange between `workers` workers (at least 1), all busy at the start.
  explicit SharedMemoryExchange(uint32_t workers);
  ~SharedMemoryExchange();
  SharedMemoryExchange(const SharedMemoryExchange&) = delete;
  SharedMemoryExchange& operator=(const SharedMemoryExchange&) = delete;

  uint32_t size() const { return static_cast<uint32_t>(ends.size()); }
  Endpoint& endpoint(uint32_t worker);

private:
  class End;
  friend class End;

  struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Batch> batches;
    uint64_t bytes = 0;  // charged to the memory budget while the batches wait
  };

  void post(uint32_t owner, Batch& batch);
  void wakeAll();

  std::vector<std::unique_ptr<Inbox>> inboxes;
  std::unique_ptr<std::atomic<bool>[]> hungry;  // by worker
  std::vector<std::unique_ptr<End>> ends;
  bool levelBarrier(bool waiting);

  std::atomic<int64_t> work;
  std::atomic<bool> halted{false};

  std::mutex levelMutex;  // guards the level barrier below
  std::condition_variable levelPassed;
  uint32_t arrived = 0;
  uint64_t generation = 0;
  bool anyWaiting = false;
  bool goOn = false;
};

}  // namespace exchange
