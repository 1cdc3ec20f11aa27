// What rank 0 of a distributed run tells the other ranks. Rank 0 reads the model and the
// queries and reports; the others do only what it broadcasts: load this model, check this
// property (each rank compiles it and takes its part in the search), this property is done,
// quit. A search itself begins with one more word, so that a rank whose check failed before
// the search (and one that gave up on it) is noticed instead of waited for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/group.h"

namespace verifier {

enum class RankCommand : int32_t {
  LOAD = 1,    // the seed, then the model document's bytes, four to a word
  CHECK = 2,   // the property's line, then its text's bytes
  SEARCH = 3,  // the search of the property being checked starts
  DONE = 4,    // rank 0 is through with the property
  QUIT = 5,
};

class RankCommands {
public:
  explicit RankCommands(exchange::Group& group) : processes(group) {}

  exchange::Group& group() { return processes; }
  bool isRoot() const { return processes.rank() == 0; }
  // On rank 0: broadcasts the command with its words.
  void send(RankCommand command, std::vector<int32_t> words = {});
  // On the other ranks: the next command, its kind first; one put back comes first.
  std::vector<int32_t> receive();
  // Gives a command back to the next receive: a rank that waited for a search and heard that
  // rank 0 went on without one.
  void unread(std::vector<int32_t> command) { pending = std::move(command); }

private:
  exchange::Group& processes;
  std::optional<std::vector<int32_t>> pending;
};

// Text as words of a command, and back.
void appendText(std::vector<int32_t>& words, const std::string& text);
std::string textOf(const std::vector<int32_t>& words, size_t from);

}  // namespace verifier
