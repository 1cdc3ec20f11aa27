#pragma once
// The root of every pipeline element and the collection that owns a group of elements.
// Elements are configured by properties broadcast through the network, wired in initialise,
// fed by put and closed by finish; all calls happen on the server's single thread.

namespace pipeline {

class Connectable {
public:
  virtual ~Connectable() = default;

  // Called once on the outermost element after all properties are set, before the first item.
  virtual void initialise() {}
  // Called once on the outermost element after the run.
  virtual void finish() {}
  // Keys are shared constant strings compared by address; the value's pointee type is fixed
  // per key. An element ignores every key it does not know.
  virtual void setProperty(const char* key, void* value) {
    (void)key;
    (void)value;
  }
};

// Owns a group of elements and broadcasts lifecycle calls to them, most recently added first.
// Destroying the collection destroys every element once.
class ConnectableCollection {
public:
  ConnectableCollection() = default;
  ConnectableCollection(const ConnectableCollection&) = delete;
  ConnectableCollection& operator=(const ConnectableCollection&) = delete;
  virtual ~ConnectableCollection();

  // Takes ownership of `element`. Null, and an element already in the collection, are ignored.
  void add(Connectable* element);

  void initialiseAll();
  void finishAll();
  void setPropertyAll(const char* key, void* value);

private:
  struct Node {
    Connectable* element;
    Node* next;
  };
  Node* head = nullptr;
};

}  // namespace pipeline
