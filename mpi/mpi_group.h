// The group of processes started together by mpirun, as an exchange::Group over MPI. One
// object per process: it initialises MPI when made and finalises it when destroyed. Every
// call into MPI comes from the thread that made it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/group.h"

namespace mpi {

// How states cross between processes: with their zones' full matrices, or in the compact
// encoding of their minimal constraints (a fourth to a fifth of the bytes on the benchmark
// families, for the cost of computing the constraints); automatic chooses compact zones for
// processes on other machines only.
enum class WireEncoding { AUTOMATIC, FULL, COMPACT };

class World final : public exchange::Group {
public:
  World(int& argc, char**& argv);
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  uint32_t rank() const override { return ownRank; }
  uint32_t size() const override { return ranks; }
  void broadcast(std::vector<int32_t>& words, uint32_t root) override;
  std::vector<std::vector<int64_t>> gatherAll(const std::vector<int64_t>& record) override;
  std::unique_ptr<exchange::GroupEndpoint> openExchange() override;
  void setWireEncoding(WireEncoding value) { encoding = value; }
  // Ends every process of the group with `status`: for a fault on one rank, while the others
  // wait in a call this one will never make.
  [[noreturn]] void abort(int status);

private:
  uint32_t ownRank = 0;
  uint32_t ranks = 1;
  std::vector<uint32_t> hostOf;  // by rank: the lowest rank on the same machine
  WireEncoding encoding = WireEncoding::AUTOMATIC;
};

}  // namespace mpi
