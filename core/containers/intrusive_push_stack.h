#pragma once
// A lock-free stack of objects that carry their own link: any thread pushes,
// and the owner pops one at a time or takes the whole stack at once. Nothing
// is allocated, so a push may come from a thread that holds any lock. An
// object is in at most one such stack; its owner keeps it alive while listed.

#include <atomic>

// The link an object of the stack carries.
class IntrusiveStackEntry {
 public:
  IntrusiveStackEntry() = default;
  IntrusiveStackEntry(const IntrusiveStackEntry&) = delete;
  IntrusiveStackEntry& operator=(const IntrusiveStackEntry&) = delete;

 private:
  template <class T>
  friend class IntrusivePushStack;
  IntrusiveStackEntry* next_ = nullptr;
};

template <class T>
class IntrusivePushStack {
 public:
  IntrusivePushStack() = default;
  IntrusivePushStack(const IntrusivePushStack&) = delete;
  IntrusivePushStack& operator=(const IntrusivePushStack&) = delete;

  void Push(T& object) {
    IntrusiveStackEntry* const entry = &static_cast<IntrusiveStackEntry&>(object);
    entry->next_ = head_.load(std::memory_order_relaxed);
    while (!head_.compare_exchange_weak(entry->next_, entry, std::memory_order_release,
                                        std::memory_order_relaxed)) {
    }
  }

  // Takes the whole stack at once: the most recent push first, walked with
  // Next. Pushes made meanwhile wait in the stack.
  T* TakeAll() { return FromEntry(head_.exchange(nullptr, std::memory_order_acquire)); }
  // The object after one of a taken stack; read it before the object is
  // pushed again.
  static T* Next(T& object) { return FromEntry(static_cast<IntrusiveStackEntry&>(object).next_); }

  // The owner's pop, the most recent push first. Only the owner pops, and
  // an object comes back only after it was popped, so the head it read
  // cannot return with another successor.
  T* Pop() {
    IntrusiveStackEntry* head = head_.load(std::memory_order_acquire);
    while (head != nullptr &&
           !head_.compare_exchange_weak(head, head->next_, std::memory_order_acquire,
                                        std::memory_order_acquire)) {
    }
    return FromEntry(head);
  }

  bool Empty() const { return head_.load(std::memory_order_acquire) == nullptr; }

 private:
  static T* FromEntry(IntrusiveStackEntry* entry) {
    return entry != nullptr ? static_cast<T*>(entry) : nullptr;
  }

  std::atomic<IntrusiveStackEntry*> head_{nullptr};
};
