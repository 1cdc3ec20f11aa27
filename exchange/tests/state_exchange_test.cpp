#include "exchange/state_exchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace exchange {
namespace {

// Every worker goes idle at once: the search is over without a batch.
TEST(SharedMemoryExchange, AllIdleIsOver) {
  SharedMemoryExchange ex(3);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_FALSE(ex.endpoint(k).over());
    ex.endpoint(k).idle();
  }
  EXPECT_TRUE(ex.endpoint(0).over());
}

// A batch on its way keeps the search alive after its sender went idle, and the receiver is
// busy until it says otherwise.
TEST(SharedMemoryExchange, BatchInFlightKeepsSearchAlive) {
  SharedMemoryExchange ex(2);
  Endpoint& a = ex.endpoint(0);
  Endpoint& b = ex.endpoint(1);
  b.idle();
  Batch batch{1, 2, 3};
  a.send(1, batch);
  EXPECT_TRUE(batch.empty());
  a.idle();
  EXPECT_FALSE(a.over());
  Batch got;
  ASSERT_TRUE(b.receive(got));
  EXPECT_EQ(got, (Batch{1, 2, 3}));
  EXPECT_FALSE(b.over());
  EXPECT_FALSE(b.receive(got));
  b.idle();
  EXPECT_TRUE(a.over());
  EXPECT_EQ(a.traffic().batchesSent, 1u);
  EXPECT_EQ(a.traffic().wordsSent, 3u);
  EXPECT_EQ(b.traffic().batchesReceived, 1u);
}

TEST(SharedMemoryExchange, StopEndsEveryWorker) {
  SharedMemoryExchange ex(2);
  ex.endpoint(1).stop();
  EXPECT_TRUE(ex.endpoint(0).stopped());
  EXPECT_TRUE(ex.endpoint(0).over());
}

// Workers pass a token count around a ring until it runs out; each received batch may send
// one more. The loop every search runs must end with every batch received exactly once.
TEST(SharedMemoryExchange, RingOfWorkersTerminates) {
  constexpr uint32_t WORKERS = 4;
  constexpr int32_t HOPS = 2000;
  SharedMemoryExchange ex(WORKERS);
  std::atomic<uint64_t> received{0};
  std::vector<std::thread> threads;
  for (uint32_t w = 0; w < WORKERS; ++w) {
    threads.emplace_back([&, w] {
      Endpoint& end = ex.endpoint(w);
      Batch out;
      if (w == 0) {
        out = {HOPS};
        end.send(1, out);
      }
      Batch in;
      while (!end.over()) {
        if (end.receive(in)) {
          received.fetch_add(1);
          if (in[0] > 0) {
            out = {in[0] - 1};
            end.send((w + 1) % WORKERS, out);
          }
          continue;
        }
        end.idle();
        end.wait();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(received.load(), static_cast<uint64_t>(HOPS) + 1);
}

}  // namespace
}  // namespace exchange
