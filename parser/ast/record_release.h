// Releases the records of the parsed model without recursion. A record's destructor hands
// the records it holds alone to a queue instead of destroying them on the spot, and the
// outermost destructor empties the queue, so releasing a tree or a type chain of any depth
// takes constant stack. Used only by the record destructors; the model is single-threaded.
#pragma once

#include <memory>
#include <vector>

namespace Quill {

struct RecordRelease {
  // Drops the handle's reference; a record it held alone is queued for destruction.
  template <typename Handle> static void defer(Handle& handle) {
    if (handle.data && handle.data.use_count() == 1) {
      queue().push_back(std::move(handle.data));
    } else {
      handle.data.reset();
    }
  }

  // Destroys the queued records, and those their destruction queues, unless an outer
  // destructor is already doing so.
  static void drain() {
    static bool draining = false;
    if (draining) return;
    draining = true;
    std::vector<std::shared_ptr<void>>& pending = queue();
    while (!pending.empty()) {
      std::shared_ptr<void> record = std::move(pending.back());
      pending.pop_back();
      record.reset();
    }
    draining = false;
  }

private:
  // Never freed: records held by static handles are released after other statics are gone.
  static std::vector<std::shared_ptr<void>>& queue() {
    static auto* pending = new std::vector<std::shared_ptr<void>>();
    return *pending;
  }
};

}  // namespace Quill
