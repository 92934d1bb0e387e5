#pragma once
// The animations whose use was noted since the last loading step: an
// intrusive lock-free stack. Any thread pushes; the main thread takes the
// whole chain at once, so no entry is ever popped alone and the stack has
// no ABA hazard. An entry is on the stack at most once: its queued flag
// says so.

#include <atomic>
#include <cstdint>

class AnimationRT;

class AnimationRTLoadRequested {
 public:
  explicit AnimationRTLoadRequested(AnimationRT& owner) : owner_(owner) {}
  AnimationRTLoadRequested(const AnimationRTLoadRequested&) = delete;
  AnimationRTLoadRequested& operator=(const AnimationRTLoadRequested&) = delete;

  AnimationRT& Owner() const { return owner_; }
  // Sets the flag; true when it was clear (the caller pushes the entry).
  bool MarkQueued() { return queued_.exchange(1, std::memory_order_acq_rel) == 0; }
  void ClearQueued() { queued_.store(0, std::memory_order_release); }
  bool IsQueued() const { return queued_.load(std::memory_order_acquire) != 0; }

 private:
  friend class AnimationPendingList;
  AnimationRT& owner_;
  // Written by the pusher before the push publishes it, read by the taker
  // after the chain is taken, before the flag is cleared.
  AnimationRTLoadRequested* next_ = nullptr;
  std::atomic<int32_t> queued_{0};
};

class AnimationPendingList {
 public:
  AnimationPendingList() = default;
  AnimationPendingList(const AnimationPendingList&) = delete;
  AnimationPendingList& operator=(const AnimationPendingList&) = delete;

  // Any thread; the entry must not be on the stack (its flag was clear).
  void Push(AnimationRTLoadRequested& entry) {
    AnimationRTLoadRequested* head = head_.load(std::memory_order_relaxed);
    do {
      entry.next_ = head;
    } while (!head_.compare_exchange_weak(head, &entry, std::memory_order_release,
                                          std::memory_order_relaxed));
  }

  // The main thread: takes every entry pushed so far and hands each to
  // visit, newest first. The entry's link is read before visit runs, so
  // visit may clear the flag and another thread push the entry again.
  template <class Visit>
  int32_t TakeAll(Visit&& visit) {
    if (head_.load(std::memory_order_acquire) == nullptr) return 0;
    AnimationRTLoadRequested* entry = head_.exchange(nullptr, std::memory_order_acquire);
    int32_t count = 0;
    while (entry != nullptr) {
      AnimationRTLoadRequested* const next = entry->next_;
      visit(*entry);
      entry = next;
      ++count;
    }
    return count;
  }

  bool Empty() const { return head_.load(std::memory_order_acquire) == nullptr; }

 private:
  std::atomic<AnimationRTLoadRequested*> head_{nullptr};
};
