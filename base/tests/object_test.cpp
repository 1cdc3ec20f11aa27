#include "base/object.h"

#include <gtest/gtest.h>

namespace {

// Counts destroy calls instead of deleting, so the test can watch the object's life.
class Probe : public base::Object {
public:
  explicit Probe(int* destroyed) : destroyed(destroyed) {}
  void destroy() override { ++*destroyed; }
  base::Ref<Probe> child;

private:
  int* destroyed;
};

TEST(Ref, CountsHandlesAndDestroysOnceAtTheLastRelease) {
  int destroyed = 0;
  Probe probe(&destroyed);
  {
    base::Ref<Probe> a(&probe);
    base::Ref<Probe> b = a;
    EXPECT_EQ(probe.getRefCount(), 2);
    a = nullptr;
    EXPECT_EQ(probe.getRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(probe.getRefCount(), 0);
}

TEST(Ref, SelfAssignmentKeepsTheObject) {
  int destroyed = 0;
  Probe probe(&destroyed);
  {
    base::Ref<Probe> a(&probe);
    base::Ref<Probe>& alias = a;
    a = alias;
    a = a.get();
    EXPECT_EQ(probe.getRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(Ref, AssigningAPartOfTheOldValueTakesItBeforeDroppingTheOld) {
  // acc = acc->child: releasing the old value first would kill the child when the old value
  // held its only reference.
  struct Node : base::Object {
    base::Ref<Node> child;
    int* deleted;
    explicit Node(int* d) : deleted(d) {}
    ~Node() override { ++*deleted; }
  };
  int deleted = 0;
  base::Ref<Node> acc(new Node(&deleted));
  acc->child = new Node(&deleted);
  acc = acc->child;
  EXPECT_EQ(deleted, 1);
  ASSERT_TRUE(acc);
  EXPECT_EQ(acc->getRefCount(), 1);
  acc = nullptr;
  EXPECT_EQ(deleted, 2);
}

TEST(Ref, MovedFromHandleIsNullAndCountUnchanged) {
  int destroyed = 0;
  Probe probe(&destroyed);
  base::Ref<Probe> a(&probe);
  base::Ref<Probe> b(std::move(a));
  EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(probe.getRefCount(), 1);
  b = nullptr;
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
