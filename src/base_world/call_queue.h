#pragma once
// Deferred calls: actions queued under a key and run later in the order they
// were queued. A key can be marked unique: while marked, further actions
// under it are dropped. The game runs its queue once per update; the menus
// run the actions of their own key early.

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace zrn {

class ActionBase {
 public:
  virtual ~ActionBase() = default;
  virtual void Run() = 0;
};

// Calls a member function of an object with one bound argument.
template <typename Object, typename Argument>
class FuncAction1 final : public ActionBase {
 public:
  using Function = void (Object::*)(Argument);
  FuncAction1(Object* object, Function function, Argument argument)
      : object_(object), function_(function), argument_(std::move(argument)) {}
  void Run() override { (object_->*function_)(argument_); }

 private:
  Object* object_;
  Function function_;
  Argument argument_;
};

class CallQueue {
 public:
  CallQueue() = default;
  // Pending actions are deleted without running.
  virtual ~CallQueue() = default;
  CallQueue(const CallQueue&) = delete;
  CallQueue& operator=(const CallQueue&) = delete;

  // Queues the action under key; when unique, marks the key so that later
  // actions under it are dropped until it is run. The queued action, or
  // null when it was dropped (and deleted).
  virtual ActionBase* Add(std::unique_ptr<ActionBase> action, uint64_t key, bool unique);
  // Runs every queued action in queue order, those queued meanwhile too,
  // and forgets every key with its mark.
  void RunAll();
  // Runs the queued actions of key at once, newest first, and forgets the
  // key; the others stay queued in their order.
  void RunFor(uint64_t key);
  // Deletes the queued actions of key without running them and forgets the
  // key with its mark.
  void RemoveFor(uint64_t key);

  size_t PendingCount() const { return calls_.size(); }

 private:
  struct Call {
    uint64_t key;
    std::unique_ptr<ActionBase> action;
  };
  struct Key {
    uint64_t key;
    bool unique;
  };

  std::vector<Key>::iterator FindKey(uint64_t key);

  std::deque<Call> calls_;
  // Sorted by key: each key queued since the last RunAll.
  std::vector<Key> keys_;
};

}  // namespace zrn
