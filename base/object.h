#pragma once
// Intrusively counted objects: the root class of everything that is shared (models, compiled
// systems, expressions, programs, jobs, traces) and the handle that keeps it alive. The count
// is atomic, so that searches on several threads may hold handles to the one compiled model they
// share; an object is destroyed exactly once, when its last counted handle lets go. Taking a
// handle orders nothing (relaxed); letting go of the last one acquires every earlier release,
// so the destroying thread sees what the others wrote to the object.

#include <atomic>
#include <cassert>
#include <cstdint>
#include <utility>

namespace base {

class Object {
public:
  Object() = default;
  Object(const Object&) : refCount(0) {}  // a copy is a new object with no handles yet
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() {
    assert(getRefCount() == 0 && "counted object destroyed while still referenced");
  }

  // Called when the last counted handle is released. The default deletes the object; owners
  // that recycle objects (pools) override it.
  virtual void destroy() { delete this; }

  int32_t getRefCount() const { return refCount.load(std::memory_order_relaxed); }

  // Handle support; subclasses never touch the count themselves.
  void takeRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
  void dropRef() {
    const int32_t before = refCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "released more references than were taken");
    if (before == 1) destroy();
  }

private:
  std::atomic<int32_t> refCount{0};
};

// A counted handle to an Object (or a subclass): one pointer, possibly null. Assignment takes
// the incoming reference before releasing the old one, so self-assignment and assigning a
// sub-object of the old value are safe. A moved-from handle is null.
template <class T> class Ref {
public:
  Ref() = default;
  Ref(T* p) : ptr(p) { take(); }  // NOLINT: implicit on purpose, like a plain pointer
  Ref(const Ref& other) : ptr(other.ptr) { take(); }
  Ref(Ref&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
  template <class U> Ref(const Ref<U>& other) : ptr(other.get()) { take(); }
  ~Ref() { release(); }

  Ref& operator=(const Ref& other) { return assign(other.ptr); }
  Ref& operator=(T* p) { return assign(p); }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      T* incoming = std::exchange(other.ptr, nullptr);
      release();
      ptr = incoming;
    }
    return *this;
  }

  T* get() const { return ptr; }
  T* operator->() const { return ptr; }
  T& operator*() const { return *ptr; }
  explicit operator bool() const { return ptr != nullptr; }
  bool operator==(const Ref& other) const { return ptr == other.ptr; }
  bool operator==(const T* p) const { return ptr == p; }

private:
  Ref& assign(T* incoming) {
    if (incoming) incoming->takeRef();
    release();
    ptr = incoming;
    return *this;
  }
  void take() {
    if (ptr) ptr->takeRef();
  }
  void release() {
    if (ptr) {
      T* old = std::exchange(ptr, nullptr);
      old->dropRef();
    }
  }

  T* ptr = nullptr;
};

}  // namespace base
