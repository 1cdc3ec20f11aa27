#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pipeline/compound_filter.h"
#include "pipeline/forks.h"
#include "pipeline/function_to_sink_adapter.h"
#include "pipeline/observable_filter.h"

namespace {

using namespace pipeline;

// An element that logs its lifecycle calls and its destruction into a shared journal.
class Recorder : public Sink<int> {
public:
  Recorder(std::string name, std::vector<std::string>* journal, bool accept = true)
      : name(std::move(name)), journal(journal), accept(accept) {}
  ~Recorder() override { journal->push_back(name + ":destroyed"); }
  void initialise() override { journal->push_back(name + ":initialise"); }
  void finish() override { journal->push_back(name + ":finish"); }
  void setProperty(const char* key, void* value) override {
    if (key == KNOWN_KEY) journal->push_back(name + ":" + static_cast<const char*>(value));
  }
  bool put(int* item) override {
    journal->push_back(name + ":put " + std::to_string(*item));
    return accept;
  }
  static const char* const KNOWN_KEY;

private:
  std::string name;
  std::vector<std::string>* journal;
  bool accept;
};
const char* const Recorder::KNOWN_KEY = "test:KNOWN";

class TwoMembers : public CompoundFilter<int, int> {
public:
  explicit TwoMembers(std::vector<std::string>* journal) {
    members.add(new Recorder("a", journal));
    members.add(new Recorder("b", journal));
  }
  bool put(int*) override { return true; }
};

TEST(CompoundFilter, BroadcastsNewestMemberFirstAndDestroysEachOnce) {
  std::vector<std::string> journal;
  char value[] = "v";
  char otherKey[] = "test:KNOWN";  // same text, different object: not the key
  {
    TwoMembers compound(&journal);
    compound.setProperty(Recorder::KNOWN_KEY, value);
    compound.setProperty(otherKey, value);
    compound.initialise();
    compound.finish();
  }
  EXPECT_EQ(journal,
            (std::vector<std::string>{"b:v", "a:v", "b:initialise", "a:initialise", "b:finish",
                                      "a:finish", "b:destroyed", "a:destroyed"}));
}

TEST(ConnectableCollection, IgnoresNullAndRepeatedElements) {
  std::vector<std::string> journal;
  {
    ConnectableCollection collection;
    auto* element = new Recorder("x", &journal);
    collection.add(nullptr);
    collection.add(element);
    collection.add(element);
    collection.initialiseAll();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"x:initialise", "x:destroyed"}));
}

TEST(CompoundFilter, WithoutMembersForwardsNothingToItsOutput) {
  // The lifecycle calls reach the members only: the element a compound is connected to belongs
  // to the enclosing pipeline, which sends them itself.
  std::vector<std::string> journal;
  Recorder output("out", &journal);
  class Empty : public CompoundFilter<int, int> {
  public:
    bool put(int*) override { return true; }
  } empty;
  empty.connect(&output);
  char value[] = "v";
  empty.setProperty(Recorder::KNOWN_KEY, value);
  empty.initialise();
  empty.finish();
  EXPECT_TRUE(journal.empty());
}

TEST(Forks, CombineTheAnswersOfTheirSinks) {
  struct Case {
    const char* name;
    std::vector<bool> answers;  // of the connected sinks, in order
    bool isFork;
    bool expected;
    std::vector<std::string> expectedJournal;
  };
  const Case cases[] = {
      {"fork, both accept", {true, true}, true, true, {"s0:put 7", "s1:put 7"}},
      {"fork, first refuses: second never sees it", {false, true}, true, false, {"s0:put 7"}},
      {"fork, second refuses", {true, false}, true, false, {"s0:put 7", "s1:put 7"}},
      {"while, no sinks", {}, false, true, {}},
      {"while, all accept", {true, true, true}, false, true, {"s0:put 7", "s1:put 7", "s2:put 7"}},
      {"while, stops at first refusal",
       {true, false, true},
       false,
       false,
       {"s0:put 7", "s1:put 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<Recorder>> sinks;
    for (size_t i = 0; i < c.answers.size(); ++i) {
      sinks.push_back(std::make_unique<Recorder>("s" + std::to_string(i), &journal, c.answers[i]));
    }
    int item = 7;
    bool result;
    if (c.isFork) {
      IfThenFork<int> fork;
      fork.connect(sinks[0].get());
      fork.setSecond(sinks[1].get());
      result = fork.put(&item);
    } else {
      While<int> loop;
      for (auto& sink : sinks) loop.connect(sink.get());
      result = loop.put(&item);
    }
    EXPECT_EQ(result, c.expected);
    journal.erase(std::remove_if(journal.begin(), journal.end(),
                                 [](const std::string& s) { return s.ends_with("destroyed"); }),
                  journal.end());
    EXPECT_EQ(journal, c.expectedJournal);
  }
}

TEST(ObservableFilter, ObserverStopsItemsAndDecidesTheResult) {
  class EvenOnlyInvertResult : public ObservableFilter<int>::Observer {
  public:
    bool beforePut(int* item) override { return *item % 2 == 0; }
    bool afterPut(bool accepted) override { return !accepted; }
  } observer;
  std::vector<std::string> journal;
  Recorder next("n", &journal, true);
  ObservableFilter<int> filter(&observer);
  filter.connect(&next);
  int odd = 3, even = 4;
  EXPECT_FALSE(filter.put(&odd));
  EXPECT_FALSE(filter.put(&even));  // next accepted, the observer turned it around
  EXPECT_EQ(journal, (std::vector<std::string>{"n:put 4"}));
}

TEST(FunctionToSinkAdapter, CallsTheBoundMemberFunction) {
  struct Collector {
    std::vector<int> seen;
    bool take(int* item) {
      seen.push_back(*item);
      return *item > 0;
    }
  } collector;
  std::unique_ptr<Sink<int>> sink(makeMemberSink(&collector, &Collector::take));
  int positive = 2, negative = -1;
  EXPECT_TRUE(sink->put(&positive));
  EXPECT_FALSE(sink->put(&negative));
  EXPECT_EQ(collector.seen, (std::vector<int>{2, -1}));
}

// --- A miniature search, to show item ownership through a fork, a buffer and a while element.

struct State {
  int value;
};

// Hands out states and takes them back; `live` counts the states outside the pool.
class StatePool {
public:
  State* create(int value) {
    ++live;
    return new State{value};
  }
  void release(State* s) {
    --live;
    delete s;
  }
  int live = 0;
};

// Accepts states it has not seen and keeps them (first in, first out) until they are taken out.
class Waiting : public Buffer<State, State*> {
public:
  bool put(State* s) override {
    if (!seen.insert(s->value).second) return false;
    queue.push_back(s);
    return true;
  }
  bool get(State*& s) override {
    if (queue.empty()) return false;
    s = queue.front();
    queue.pop_front();
    return true;
  }
  std::set<int> seen;
  std::deque<State*> queue;
};

// The fork of the search returns refused states to their pool; accepted ones belong to the
// buffer from then on.
class ReturningFork : public IfThenFork<State> {
public:
  explicit ReturningFork(StatePool* pool) : pool(pool) {}
  bool put(State* s) override {
    if (!first->put(s)) {
      pool->release(s);
      return false;
    }
    return second->put(s);
  }

private:
  StatePool* pool;
};

// Counts states it is offered; owns nothing.
class Counter : public Sink<State> {
public:
  bool put(State*) override {
    ++count;
    return true;
  }
  int count = 0;
};

// Explores x -> x + 1 and x -> 2x below a limit, breadth first.
class Explorer : public CompoundFilter<State, State> {
public:
  Explorer(StatePool* pool, int limit) : pool(pool), limit(limit) {
    waiting = new Waiting;
    fork = new ReturningFork(pool);
    queries = new Counter;
    offered = new Counter;
    successors = new While<State>;
    members.add(waiting);
    members.add(fork);
    members.add(queries);
    members.add(offered);
    members.add(successors);
  }
  void initialise() override {
    fork->connect(waiting);
    fork->setSecond(queries);
    successors->connect(offered);
    successors->connect(fork);
    CompoundFilter::initialise();
  }
  bool put(State* start) override {
    fork->put(start);
    State* s;
    while (waiting->get(s)) {
      for (int v : {s->value + 1, s->value * 2}) {
        if (v < limit) successors->put(pool->create(v));
      }
      pool->release(s);  // expanded: it goes back to its pool
    }
    return true;
  }

  Waiting* waiting;
  ReturningFork* fork;
  Counter* queries;
  Counter* offered;
  While<State>* successors;

private:
  StatePool* pool;
  int limit;
};

TEST(Pipeline, MiniatureSearchReturnsEveryStateToItsPool) {
  StatePool pool;
  {
    Explorer explorer(&pool, 50);
    explorer.initialise();
    explorer.put(pool.create(1));
    explorer.finish();
    EXPECT_EQ(explorer.waiting->seen.size(), 49u);  // every value 1..49
    EXPECT_EQ(explorer.queries->count, 49);         // each new state reached the query once
    EXPECT_GT(explorer.offered->count, 49);         // duplicates were offered and refused
  }
  EXPECT_EQ(pool.live, 0);
}

}  // namespace
