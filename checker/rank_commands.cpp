/*
 * Moves commands between ranks as vectors of words. send and receive are two ends of the same
 * broadcast, so each send needs a matching receive on the other ranks.
 */
#include "checker/rank_commands.h"

#include <cstring>

#include "base/errors.h"

namespace verifier {

void RankCommands::send(RankCommand command, std::vector<int32_t> words) {
  if (!isRoot()) throw base::Bug("Only rank 0 sends commands");
  words.insert(words.begin(), static_cast<int32_t>(command));
  processes.broadcast(words, 0);
}

std::vector<int32_t> RankCommands::receive() {
  if (isRoot()) throw base::Bug("Rank 0 receives no commands");
  // A command put back is returned without a broadcast, since rank 0 sent it only once.
  if (pending) {
    std::vector<int32_t> command = std::move(*pending);
    pending.reset();
    return command;
  }
  std::vector<int32_t> command;
  processes.broadcast(command, 0);
  if (command.empty()) throw base::Bug("An empty command");
  return command;
}

void appendText(std::vector<int32_t>& words, const std::string& text) {
  words.push_back(static_cast<int32_t>(text.size()));
  const size_t at = words.size();
  // Rounds up to whole words: 5 bytes take (5 + 3) / 4 = 2. The length word before them tells
  // textOf where the padding starts.
  words.resize(at + (text.size() + 3) / 4);
  if (!text.empty()) std::memcpy(words.data() + at, text.data(), text.size());
}

std::string textOf(const std::vector<int32_t>& words, size_t from) {
  // The first test keeps the subtraction from wrapping below zero.
  if (from >= words.size() || words[from] < 0 ||
      (static_cast<size_t>(words[from]) + 3) / 4 > words.size() - from - 1) {
    throw base::Bug("A command's text is cut short");
  }
  std::string text(static_cast<size_t>(words[from]), '\0');
  if (!text.empty()) std::memcpy(text.data(), words.data() + from + 1, text.size());
  return text;
}

}  // namespace verifier
