#include "exchange/state_exchange.h"

#include <chrono>

#include "base/errors.h"
#include "base/memory_budget.h"

namespace exchange {

namespace {

// How long an idle worker sleeps before it looks again whether the search is over. Arrivals
// and the end of the search wake it earlier; this only bounds a missed wake-up.
constexpr auto IDLE_WAIT = std::chrono::milliseconds(2);

uint64_t bytesOf(const Batch& batch) { return batch.capacity() * sizeof(int32_t); }

}  // namespace

class SharedMemoryExchange::End final : public Endpoint {
public:
  End(SharedMemoryExchange& exchange, uint32_t index) : exchange(exchange), index(index) {}

  uint32_t self() const override { return index; }
  uint32_t owners() const override { return exchange.size(); }

  void send(uint32_t owner, Batch& batch) override {
    if (owner == index || owner >= exchange.size()) throw base::Bug("Batch sent to a bad owner");
    ++counted.batchesSent;
    counted.wordsSent += batch.size();
    exchange.post(owner, batch);
  }

  bool receive(Batch& batch) override {
    Inbox& inbox = *exchange.inboxes[index];
    {
      std::lock_guard<std::mutex> lock(inbox.mutex);
      if (inbox.batches.empty()) return false;
      batch = std::move(inbox.batches.front());
      inbox.batches.pop_front();
      const uint64_t bytes = bytesOf(batch);
      inbox.bytes -= bytes;
      base::releaseMemory(bytes);
    }
    ++counted.batchesReceived;
    // The batch's unit of work becomes the worker's own when it was idle; a busy worker
    // already holds one and gives the batch's back.
    if (isIdle) {
      isIdle = false;
    } else {
      exchange.work.fetch_sub(1, std::memory_order_acq_rel);
    }
    return true;
  }

  void idle() override {
    if (isIdle) return;
    isIdle = true;
    if (exchange.work.fetch_sub(1, std::memory_order_acq_rel) == 1) exchange.wakeAll();
  }

  void wait() override {
    Inbox& inbox = *exchange.inboxes[index];
    std::unique_lock<std::mutex> lock(inbox.mutex);
    inbox.arrived.wait_for(lock, IDLE_WAIT, [&] {
      return !inbox.batches.empty() || exchange.work.load(std::memory_order_acquire) == 0 ||
             exchange.halted.load(std::memory_order_acquire);
    });
  }

  bool over() override {
    return exchange.halted.load(std::memory_order_acquire) ||
           exchange.work.load(std::memory_order_acquire) == 0;
  }

  void stop() override {
    exchange.halted.store(true, std::memory_order_release);
    exchange.wakeAll();
  }
  void setHungry(bool value) override {
    exchange.hungry[index].store(value, std::memory_order_relaxed);
  }

  int32_t hungryWorker() override {
    const uint32_t n = exchange.size();
    for (uint32_t k = 1; k < n; ++k) {
      const uint32_t other = (index + k) % n;
      // Taken by whoever clears it first, so that two donors do not both feed one worker.
      bool expected = true;
      if (exchange.hungry[other].load(std::memory_order_relaxed) &&
          exchange.hungry[other].compare_exchange_strong(expected, false,
                                                         std::memory_order_relaxed)) {
        return static_cast<int32_t>(other);
      }
    }
    return -1;
  }

  bool nextLevel(bool waiting) override {
    const bool goOn = exchange.levelBarrier(waiting);
    isIdle = false;
    return goOn;
  }

  bool stopped() const override { return exchange.halted.load(std::memory_order_acquire); }
  const Traffic& traffic() const override { return counted; }

private:
  SharedMemoryExchange& exchange;
  uint32_t index;
  bool isIdle = false;
  Traffic counted;
};

SharedMemoryExchange::SharedMemoryExchange(uint32_t workers)
    : hungry(std::make_unique<std::atomic<bool>[]>(workers)), work(workers) {
  if (workers == 0) throw base::Bug("An exchange needs a worker");
  for (uint32_t k = 0; k < workers; ++k) hungry[k].store(false);
  for (uint32_t k = 0; k < workers; ++k) {
    inboxes.push_back(std::make_unique<Inbox>());
    ends.push_back(std::make_unique<End>(*this, k));
  }
}

SharedMemoryExchange::~SharedMemoryExchange() {
  for (const auto& inbox : inboxes) base::releaseMemory(inbox->bytes);
}

Endpoint& SharedMemoryExchange::endpoint(uint32_t worker) { return *ends.at(worker); }

void SharedMemoryExchange::post(uint32_t owner, Batch& batch) {
  // Counted before it is visible, so that the work in hand never reads zero while a batch is
  // on its way.
  work.fetch_add(1, std::memory_order_acq_rel);
  Inbox& inbox = *inboxes[owner];
  {
    std::lock_guard<std::mutex> lock(inbox.mutex);
    const uint64_t bytes = bytesOf(batch);
    inbox.batches.push_back(std::move(batch));
    inbox.bytes += bytes;
    base::chargeMemory(bytes);
  }
  batch = Batch();
  inbox.arrived.notify_one();
}

bool SharedMemoryExchange::levelBarrier(bool waiting) {
  std::unique_lock<std::mutex> lock(levelMutex);
  anyWaiting = anyWaiting || waiting;
  if (++arrived == size()) {
    // The last to arrive starts the next level: every worker busy again.
    goOn = anyWaiting && !halted.load(std::memory_order_acquire);
    arrived = 0;
    anyWaiting = false;
    work.store(size(), std::memory_order_release);
    ++generation;
    levelPassed.notify_all();
    return goOn;
  }
  const uint64_t mine = generation;
  levelPassed.wait(lock,
                   [&] { return generation != mine || halted.load(std::memory_order_acquire); });
  return generation != mine && goOn;
}

void SharedMemoryExchange::wakeAll() {
  for (const auto& inbox : inboxes) {
    // Taking the lock orders the wake-up after a waiter's check of its condition.
    { std::lock_guard<std::mutex> lock(inbox->mutex); }
    inbox->arrived.notify_all();
  }
  { std::lock_guard<std::mutex> lock(levelMutex); }
  levelPassed.notify_all();
}

}  // namespace exchange
