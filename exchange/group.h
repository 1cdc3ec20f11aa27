// The processes of one distributed search, as the search sees them: a fixed group of ranks
// that can broadcast a message from one rank to all, gather one record from each rank, and
// open an exchange of states between them. The transport (MPI between processes on one or many
// machines) lives above; the search below only knows this interface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/state_exchange.h"

namespace exchange {

// An endpoint whose stop can be lifted: after a stopped search every rank resumes, so that
// the states still on their way can be received and stored before the exchange closes.
class GroupEndpoint : public Endpoint {
public:
  // Called by every rank once the stop is known to all (over() said so); afterwards the
  // endpoint detects the end of the remaining traffic as at the start of a search.
  virtual void resume() = 0;
  // Receives and drops every batch that arrived; whether any did.
  virtual bool discard() = 0;
};

class Group {
public:
  virtual ~Group() = default;

  virtual uint32_t rank() const = 0;
  virtual uint32_t size() const = 0;
  // Every rank calls it; afterwards `words` holds what rank `root` passed.
  virtual void broadcast(std::vector<int32_t>& words, uint32_t root) = 0;
  // Every rank calls it with a record of the same length; every rank gets all records, by rank.
  virtual std::vector<std::vector<int64_t>> gatherAll(const std::vector<int64_t>& record) = 0;
  // Every rank calls it; the exchange of one search, closed when the endpoint is destroyed.
  virtual std::unique_ptr<GroupEndpoint> openExchange() = 0;
};

}  // namespace exchange
