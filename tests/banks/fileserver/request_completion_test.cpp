/*
 * Checks the bookkeeping of file requests in three parts: a tree that finds completions by byte
 * range, the rules on which requester may use which completion, and a future value that many
 * threads can wait for. The tree tests build completions through the fixture's Make and mostly
 * read them back through its Query. The random test compares each answer with a plain scan, while
 * the others use small hand-picked ranges. The future tests race real threads and then count the
 * events in the shared pool.
 */
#include "banks/fileserver/request_completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "banks/fileserver/future_value.h"
#include "core/jobs/event_pool.h"
#include "platform/thread.h"

namespace {

// Serves as an identity only: the tests compare requesters, so being told of a finished request
// does nothing.
class Requester : public RequestableObject {
 public:
  void RequestDone(RequestContext* context, bool failed) override {}
};

// The result points at no real object. It can be compared with other handles but must not be
// dereferenced.
_fileServerHandle* FakeHandle(uintptr_t value) {
  return reinterpret_cast<_fileServerHandle*>(value);
}

class CompletionTreeTest : public ::testing::Test {
 protected:
  // The default handle is the one that Query asks for, so a completion made without naming a
  // handle can be found by it.
  Ref<RequestCompletion> Make(uint64_t position, uint64_t size, int32_t priority = 5,
                              RequestableObject* requester = nullptr,
                              _fileServerHandle* handle = FakeHandle(16)) {
    return new RequestCompletion(releases_, handle, position, size,
                                 CompletionRequester(requester, false), priority, 0);
  }
  // Gives a set because the order of the hits is not part of the check. A completion reported
  // twice would also show only once here.
  static std::set<RequestCompletion*> Query(const CompletionTree& tree, uint64_t start,
                                            uint64_t end) {
    std::vector<RequestCompletion*> found;
    tree.Query(FakeHandle(16), start, end, found);
    return {found.begin(), found.end()};
  }

  RequestReleaseList releases_;
};

// Queries against every stored range checked one by one, while ranges come
// and go; the tree ends with its root alone.
TEST_F(CompletionTreeTest, QueriesFindExactlyTheOverlappingRanges) {
  constexpr uint64_t kFileSize = 1 << 20;
  // The fixed seed lets a failing run be repeated.
  std::mt19937_64 random(7);
  const auto range = [&] {
    const uint64_t start = random() % kFileSize;
    // One range in four may be as long as the file, the others have at most 20000 bytes, so both
    // wide and narrow ranges occur. The size is at least 1 and is cut at the end of the file: from
    // start 1040000 only 8576 bytes remain, so a drawn 15000 becomes 8576.
    const uint64_t size = std::min<uint64_t>(1 + random() % (random() % 4 == 0 ? kFileSize : 20000),
                                             kFileSize - start);
    return std::pair<uint64_t, uint64_t>(start, size);
  };
  CompletionTree tree(kFileSize);
  std::vector<Ref<RequestCompletion>> stored;
  // An ASSERT in a lambda leaves only the lambda, so after a mismatch the test still goes on with
  // the steps below.
  const auto check = [&] {
    for (int q = 0; q < 50; ++q) {
      const auto [start, size] = range();
      std::set<RequestCompletion*> expected;
      for (const Ref<RequestCompletion>& completion : stored) {
        if (completion->Overlaps(start, start + size)) expected.insert(completion.Get());
      }
      ASSERT_EQ(Query(tree, start, start + size), expected) << start << "+" << size;
    }
  };
  for (int i = 0; i < 300; ++i) {
    const auto [start, size] = range();
    stored.push_back(Make(start, size));
    tree.Insert(stored.back());
  }
  EXPECT_EQ(tree.Count(), 300);
  // Makes sure that the tree has really split. With all ranges in the root, the queries would not
  // test the descent into child nodes.
  EXPECT_GT(tree.NodeCount(), 10);
  check();
  // Takes out every second range while stored still holds them all, so no completion dies during
  // its own removal. The odd ones stay as the new list to compare with.
  for (size_t i = 0; i < stored.size(); i += 2) tree.Remove(*stored[i]);
  std::vector<Ref<RequestCompletion>> kept;
  for (size_t i = 1; i < stored.size(); i += 2) kept.push_back(stored[i]);
  stored = kept;
  EXPECT_EQ(tree.Count(), 150);
  check();
  EXPECT_EQ(tree.RemoveIf([](RequestCompletion&) { return true; }), 150);
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_EQ(tree.NodeCount(), 1);
}

TEST_F(CompletionTreeTest, RangesOfOtherHandlesAndEmptyRangesAreNotFound) {
  CompletionTree tree(100000);
  tree.Insert(Make(0, 4096));
  tree.Insert(Make(0, 4096, 5, nullptr, FakeHandle(32)));
  tree.Insert(Make(8192, 0));
  EXPECT_EQ(Query(tree, 0, 100000).size(), 1u);
  // A file of one byte cannot be split, and a range of a file of size 0
  // stays in the root.
  CompletionTree tiny(1);
  tiny.Insert(Make(0, 1));
  CompletionTree none(0);
  none.Insert(Make(0, 0));
  EXPECT_EQ(tiny.NodeCount(), 1);
  EXPECT_EQ(none.Count(), 1);
}

// Removal goes by range and requester, not by object or priority: taking out a (priority 5) also
// takes b (priority 1), while other stays because it has no requester.
TEST_F(CompletionTreeTest, RemovingTakesEveryEntryOfTheSameRangeAndRequester) {
  const Ref<Requester> requester = new Requester();
  CompletionTree tree(1 << 20);
  const Ref<RequestCompletion> a = Make(4096, 8192, 5, requester.Get());
  const Ref<RequestCompletion> b = Make(4096, 8192, 1, requester.Get());
  const Ref<RequestCompletion> other = Make(4096, 8192, 5);
  for (const auto& completion : {a, b, other}) tree.Insert(completion);
  tree.Remove(*a);
  EXPECT_EQ(Query(tree, 0, 1 << 20), std::set<RequestCompletion*>{other.Get()});
  // Held by the tree alone, with a twin after it.
  tree.Insert(Make(4096, 8192, 3, requester.Get()));
  tree.Insert(Make(4096, 8192, 4, requester.Get()));
  std::vector<RequestCompletion*> found;
  tree.Query(FakeHandle(16), 4096, 4097, found);
  ASSERT_EQ(found.size(), 3u);
  // Only the tree owns this completion, since found holds plain pointers. Its removal can
  // therefore destroy the very argument that the twin of priority 4 still has to be matched
  // against.
  tree.Remove(**std::find_if(found.begin(), found.end(),
                             [](RequestCompletion* c) { return c->Priority() == 3; }));
  EXPECT_EQ(Query(tree, 0, 1 << 20), std::set<RequestCompletion*>{other.Get()});
}

TEST_F(CompletionTreeTest, BestPrefersTheExactRangeOfTheRequesterThenTheMostUrgent) {
  const Ref<Requester> requester = new Requester();
  FileRequests file("a.bin", 1 << 20);
  const Ref<RequestCompletion> wide = Make(0, 65536, 1);
  const Ref<RequestCompletion> smaller = Make(0, 16384, 1);
  const Ref<RequestCompletion> exact = Make(4096, 4096, 9, requester.Get());
  const Ref<RequestCompletion> partial = Make(6000, 65536, 0);
  for (const auto& completion : {wide, smaller, exact, partial}) file.Tree().Insert(completion);
  const CompletionRequester asking(requester.Get(), false);
  const CompletionRequester nobody(nullptr, false);
  // A lower number is more urgent. The requester's own exact range wins although its 9 is the
  // least urgent of the four.
  EXPECT_EQ(file.Best(FakeHandle(16), 4096, 4096, asking), exact.Get());
  // Another requester: the most urgent that holds the range, the smaller
  // of equally urgent ones; one that only overlaps never.
  EXPECT_EQ(file.Best(FakeHandle(16), 4096, 4096, nobody), smaller.Get());
  // Bytes 20000 to 24096 lie in wide (up to 65536) and in partial (6000 to 71536), and priority 0
  // beats 1. The next request ends at 80000, beyond both, so nothing holds it.
  EXPECT_EQ(file.Best(FakeHandle(16), 20000, 4096, nobody), partial.Get());
  EXPECT_EQ(file.Best(FakeHandle(16), 60000, 20000, nobody), nullptr);
  EXPECT_EQ(file.Best(FakeHandle(32), 4096, 4096, nobody), nullptr);
}

TEST(CompletionRequesterTest, WhoMayUseWhoseCompletion) {
  const Ref<Requester> alive = new Requester();
  const Ref<Requester> other = new Requester();
  Ref<Requester> dying = new Requester();
  const CompletionRequester ofAlive(alive.Get(), false);
  const CompletionRequester ofDying(dying.Get(), false);
  const CompletionRequester nobody(nullptr, false);
  const CompletionRequester withContext(alive.Get(), true);
  const CompletionRequester contextOnly(nullptr, true);
  struct Case {
    const CompletionRequester* asking;
    const CompletionRequester* made;
    bool matches;
  };
  // The asking side comes first, and the relation is not symmetric: nobody may use the completion
  // of ofAlive, but ofAlive may not use one made for nobody. A context on the asking side rules
  // out even its own completion, and so does one on the made side when a requester asks.
  const CompletionRequester ofOther(other.Get(), false);
  for (const Case& c : {Case{&nobody, &ofAlive, true}, Case{&nobody, &withContext, true},
                        Case{&ofAlive, &ofAlive, true}, Case{&ofAlive, &ofOther, false},
                        Case{&ofAlive, &nobody, false}, Case{&withContext, &withContext, false},
                        Case{&contextOnly, &nobody, false}, Case{&ofAlive, &withContext, false}}) {
    EXPECT_EQ(c.asking->Matches(*c.made), c.matches);
  }
  EXPECT_TRUE(ofDying.SameAs(ofDying));
  // The CompletionRequester does not keep its requester alive, so giving up this reference ends
  // the object while ofDying still links to it.
  dying.Free();
  // A dead requester is nobody's: not even its own links match.
  EXPECT_FALSE(ofDying.SameAs(ofDying));
  EXPECT_FALSE(nobody.SameAs(ofDying));
}

TEST(FutureValueTest, EveryWaiterGetsTheValueAndTheEventGoesBackToThePool) {
  for (int round = 0; round < 20; ++round) {
    const Ref<FutureValue<int>> future = new FutureValue<int>();
    std::vector<int> seen(4, 0);
    std::vector<platform::Thread> waiters;
    // Each waiter writes its own element, so seen needs no lock. The index is captured by value
    // because the loop changes it while the threads run.
    for (size_t i = 0; i < seen.size(); ++i)
      waiters.emplace_back("waiter", [&, i] { seen[i] = future->GetResult(); });
    // Started without waiting for the waiters, so some may find the value already set and others
    // sleep until it comes. The rounds repeat this race.
    platform::Thread setter("setter", [&] { future->SetResult(round + 1); });
    setter.Join();
    for (platform::Thread& waiter : waiters) waiter.Join();
    EXPECT_EQ(seen, std::vector<int>(4, round + 1));
    EXPECT_EQ(future->GetResult(), round + 1);
  }
  // Answers that nobody waited for give their events back as well.
  const int before = FutureEventPool<int>().PooledCount();
  {
    const Ref<FutureValue<int>> unanswered = new FutureValue<int>();
    EXPECT_FALSE(unanswered->IsReady());
  }
  const Ref<FutureValue<int>> answered = new FutureValue<int>();
  answered->SetResult(3);
  // The answered future is still alive here, so its event went back when the result was set, while
  // the unanswered one gave its event back on destruction.
  EXPECT_EQ(FutureEventPool<int>().PooledCount(), before);
  EXPECT_TRUE(answered->IsReady());
  // A value known at once takes no event.
  const Ref<FutureValue<int>> known = new FutureValue<int>(7);
  EXPECT_EQ(FutureEventPool<int>().PooledCount(), before);
  EXPECT_EQ(known->GetResult(), 7);
}

}  // namespace
