/*
 * Checks in which order a CallQueue runs and deletes what it holds, and which actions it refuses.
 * The recorded actions write one letter to a Journal when they run and one when they are
 * destroyed, so each expected string gives both order and count. The table cases share the add
 * helper, and each gets a fresh queue and journal. Two further tests cover a queue destroyed with
 * actions still pending and the bound member call of FuncAction1.
 */
#include "src/base_world/call_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zrn {
namespace {

// What the actions of one test did: the names run and the names deleted.
struct Journal {
  std::string ran;
  std::string deleted;
};

class Recorded final : public ActionBase {
 public:
  Recorded(Journal& journal, char name, std::function<void()> then = {})
      : journal_(journal), name_(name), then_(std::move(then)) {}
  ~Recorded() override { journal_.deleted += name_; }
  void Run() override {
    journal_.ran += name_;
    // Runs after the letter is written, so an action queued from here is journaled behind the one
    // that queued it.
    if (then_) then_();
  }

 private:
  Journal& journal_;
  char name_;
  std::function<void()> then_;
};

constexpr uint64_t kKey = 7;
constexpr uint64_t kOther = 3;

TEST(CallQueue, QueuesRunsAndDropsByKey) {
  struct Case {
    const char* name;
    // Queues into the queue, runs what the case runs; the journal tells.
    std::function<void(CallQueue&, Journal&)> act;
    const char* ran;
    const char* deleted;
  };
  const auto add = [](CallQueue& queue, Journal& journal, char name, uint64_t key, bool unique,
                      std::function<void()> then = {}) {
    // Ownership moves into the queue even when it refuses: the result is then null and the action
    // is already deleted.
    return queue.Add(std::make_unique<Recorded>(journal, name, std::move(then)), key, unique);
  };
  const Case cases[] = {
      {"a unique action drops the next one at once",
       [&](CallQueue& queue, Journal& journal) {
         EXPECT_NE(add(queue, journal, 'a', kKey, true), nullptr);
         EXPECT_EQ(add(queue, journal, 'b', kKey, false), nullptr);
         EXPECT_EQ(journal.deleted, "b");
         queue.RunAll();
       },
       "a", "ba"},
      {"a unique mark set by a later action drops only what follows",
       [&](CallQueue& queue, Journal& journal) {
         add(queue, journal, 'a', kKey, false);
         // Trace: a is already in and stays, b sets the mark and stays, c is refused and deleted
         // at once, x has another key. So ran is abx, and deleted starts with c: cabx.
         add(queue, journal, 'b', kKey, true);
         EXPECT_EQ(add(queue, journal, 'c', kKey, false), nullptr);
         add(queue, journal, 'x', kOther, false);
         queue.RunAll();
       },
       "abx", "cabx"},
      {"running one key goes newest first and leaves the others in order",
       [&](CallQueue& queue, Journal& journal) {
         add(queue, journal, 'x', kOther, false);
         add(queue, journal, 'a', kKey, false);
         add(queue, journal, 'y', kOther, false);
         add(queue, journal, 'b', kKey, true);
         add(queue, journal, 'c', kKey, false);  // dropped: b marked the key
         // b then a run here, and RunAll later takes x, y and d in queueing order, giving baxyd;
         // deleted has the refused c in front.
         queue.RunFor(kKey);
         // The mark went with the key.
         add(queue, journal, 'd', kKey, false);
         queue.RunAll();
       },
       "baxyd", "cbaxyd"},
      {"an action queued while running all runs in the same pass",
       [&](CallQueue& queue, Journal& journal) {
         // The nested add lands behind c, which is already waiting, so the order is a, c, b.
         // RunAll must therefore go on until nothing is left, not stop at the entries it started
         // with.
         add(queue, journal, 'a', kKey, true, [&] { add(queue, journal, 'b', kOther, false); });
         add(queue, journal, 'c', kOther, false);
         queue.RunAll();
         EXPECT_EQ(queue.PendingCount(), 0u);
       },
       "acb", "acb"},
      {"removing a key deletes its actions unrun and forgets its mark",
       [&](CallQueue& queue, Journal& journal) {
         add(queue, journal, 'x', kOther, false);
         add(queue, journal, 'a', kKey, true);
         add(queue, journal, 'y', kOther, false);
         queue.RemoveFor(kKey);
         EXPECT_EQ(journal.deleted, "a");
         EXPECT_EQ(queue.PendingCount(), 2u);
         add(queue, journal, 'b', kKey, false);  // the key takes actions again
         queue.RunAll();
       },
       "xyb", "axyb"},
      {"a key never queued runs nothing",
       [&](CallQueue& queue, Journal& journal) {
         add(queue, journal, 'a', kKey, false);
         queue.RunFor(kOther);
         EXPECT_EQ(journal.ran, "");
         queue.RunAll();
       },
       "a", "a"},
  };
  for (const Case& c : cases) {
    Journal journal;
    {
      // The journal is declared outside this scope because actions may still write to it while the
      // queue is destroyed.
      CallQueue queue;
      c.act(queue, journal);
    }
    EXPECT_EQ(journal.ran, c.ran) << c.name;
    EXPECT_EQ(journal.deleted, c.deleted) << c.name;
  }
}

TEST(CallQueue, DestroyingTheQueueDeletesPendingActionsWithoutRunning) {
  Journal journal;
  {
    CallQueue queue;
    queue.Add(std::make_unique<Recorded>(journal, 'a'), kKey, false);
    queue.Add(std::make_unique<Recorded>(journal, 'b'), kOther, true);
  }
  EXPECT_EQ(journal.ran, "");
  EXPECT_EQ(journal.deleted, "ab");
}

struct Counter {
  int total = 0;
  void AddAmount(int amount) { total += amount; }
};

TEST(CallQueue, FuncActionCallsTheMemberWithItsBoundArgument) {
  Counter counter;
  CallQueue queue;
  queue.Add(std::make_unique<FuncAction1<Counter, int>>(&counter, &Counter::AddAmount, 5), kKey,
            false);
  // Both actions are given the address of counter, which is declared before the queue and so
  // outlives it; 5 + 7 gives the 12 below.
  queue.Add(std::make_unique<FuncAction1<Counter, int>>(&counter, &Counter::AddAmount, 7), kKey,
            false);
  EXPECT_EQ(counter.total, 0);
  queue.RunAll();
  EXPECT_EQ(counter.total, 12);
}

}  // namespace
}  // namespace zrn
