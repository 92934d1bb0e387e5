#include "core/ref_count.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts live instances so that a test sees exactly when one is deleted.
class Tracked : public RefCount {
 public:
  explicit Tracked(int* alive) : alive_(alive) { ++*alive_; }
  ~Tracked() override { --*alive_; }

 private:
  int* alive_;
};

// Keeps its object alive at zero and records that the release ran instead.
class Recycled : public RefCountSafe {
 public:
  void OnUsedZero() const override { ++recycled; }
  mutable int recycled = 0;
};

// The counted part sits behind another base, so the pointer has to be
// adjusted before counting.
struct Payload {
  virtual ~Payload() = default;
  long long bytes[3] = {};
};
class Inner : public Payload, public RefCount {
 public:
  explicit Inner(int* alive) : alive_(alive) { ++*alive_; }
  ~Inner() override { --*alive_; }

 private:
  int* alive_;
};

TEST(RefTest, LastReleaseDeletesAndOnlyThen) {
  int alive = 0;
  Ref<Tracked> first = new Tracked(&alive);
  EXPECT_EQ(first->RefCounter(), 1);
  {
    Ref<Tracked> second = first;
    EXPECT_EQ(first->RefCounter(), 2);
  }
  EXPECT_EQ(alive, 1);
  first.Free();
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(first.IsNull());
}

TEST(RefTest, AssigningTheHeldObjectKeepsItAlive) {
  int alive = 0;
  Ref<Tracked> only = new Tracked(&alive);
  only.Assign(only.Get());
  only = only;
  ASSERT_EQ(alive, 1);
  EXPECT_EQ(only->RefCounter(), 1);
  only.AssignIfChanged(only.Get());
  EXPECT_EQ(only->RefCounter(), 1);
}

TEST(RefTest, AssignReleasesTheOldObject) {
  int alive = 0;
  Ref<Tracked> ref = new Tracked(&alive);
  ref = new Tracked(&alive);
  EXPECT_EQ(alive, 1);
  Ref<Tracked> moved = std::move(ref);
  EXPECT_TRUE(ref.IsNull());
  EXPECT_EQ(moved->RefCounter(), 1);
}

TEST(RefTest, ReleaseAtZeroRunsTheObjectsOwnOperation) {
  Recycled object;
  {
    Ref<Recycled> ref = &object;
  }
  EXPECT_EQ(object.recycled, 1);
  EXPECT_EQ(object.RefCounter(), 0);
}

// Several references given up at once count as that many releases: the
// object's release runs only when they bring the count to zero.
TEST(RefTest, ReleasingManyAtOnceRunsTheReleaseOnlyAtZero) {
  Recycled object;
  for (int i = 0; i < 5; ++i) object.AddRef();
  EXPECT_EQ(object.ReleaseMany(3), 2);
  EXPECT_EQ(object.recycled, 0);
  EXPECT_EQ(object.ReleaseMany(2), 0);
  EXPECT_EQ(object.recycled, 1);
}

TEST(RefTest, CountsAnInnerCountedPart) {
  int alive = 0;
  Ref<Inner> ref = new Inner(&alive);
  Ref<RefCount> base = ref;
  EXPECT_EQ(ref->RefCounter(), 2);
  ref.Free();
  EXPECT_EQ(alive, 1);
  base.Free();
  EXPECT_EQ(alive, 0);
}

TEST(RefTest, CopyOfACountedObjectStartsUncounted) {
  int alive = 0;
  Ref<Tracked> ref = new Tracked(&alive);
  Tracked copy(*ref);
  EXPECT_EQ(copy.RefCounter(), 0);
}

TEST(RefTest, ConcurrentCopiesAndReleasesDeleteOnce) {
  int alive = 0;
  Ref<Tracked> shared = new Tracked(&alive);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([copy = shared] {
      for (int i = 0; i < 2000; ++i) {
        Ref<Tracked> local = copy;
        Ref<Tracked> other = local;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared->RefCounter(), 1);
  shared.Free();
  EXPECT_EQ(alive, 0);
}

}  // namespace
