#pragma once
// Lock-free hand-over lists: any thread pushes, and the one thread that owns
// the list takes everything pushed so far at once. No lock is taken on
// either side, so a push may come from a thread that holds any lock, and the
// owner decides where the values are used up or released.

#include <atomic>
#include <utility>

#include "core/ref_count.h"

template <class T>
class LocklessList {
 public:
  LocklessList() = default;
  // Values still listed are dropped.
  ~LocklessList() {
    TakeAll([](T&&) {});
  }
  LocklessList(const LocklessList&) = delete;
  LocklessList& operator=(const LocklessList&) = delete;

  void Push(T value) {
    Node* const node = new Node{nullptr, std::move(value)};
    node->next = head_.load(std::memory_order_relaxed);
    // Sequentially consistent, so that a pusher that then reads another flag
    // (is the owner still taking?) and the owner that sets it cannot both
    // miss each other.
    while (!head_.compare_exchange_weak(node->next, node, std::memory_order_seq_cst,
                                        std::memory_order_relaxed)) {
    }
  }

  // Any thread: whether nothing is listed, ordered as TakeAll's look is.
  bool Empty() const { return head_.load(std::memory_order_seq_cst) == nullptr; }

  // Takes every value pushed so far and hands each to visit, in the order
  // they were pushed. Values pushed meanwhile (also by visit) wait for the
  // next call. Returns how many were taken.
  template <class Visit>
  int TakeAll(Visit&& visit) {
    // An empty list is seen without a write (owners ask every frame); the
    // load is ordered as the exchange would be.
    if (head_.load(std::memory_order_seq_cst) == nullptr) return 0;
    // The list is a stack: reversed, it gives the order of the pushes.
    Node* stack = head_.exchange(nullptr, std::memory_order_seq_cst);
    Node* ordered = nullptr;
    while (stack != nullptr) {
      Node* const next = stack->next;
      stack->next = ordered;
      ordered = stack;
      stack = next;
    }
    int count = 0;
    while (ordered != nullptr) {
      Node* const node = ordered;
      ordered = node->next;
      visit(std::move(node->value));
      delete node;
      ++count;
    }
    return count;
  }

 private:
  struct Node {
    Node* next;
    T value;
  };
  std::atomic<Node*> head_{nullptr};
};

// References given up on any thread, released where the list is drained,
// never where they were dropped.
template <class T>
class LocklessReleaseList {
 public:
  // Takes over the reference; a null one is ignored.
  void Add(Ref<T> item) {
    if (item) items_.Push(std::move(item));
  }
  bool Empty() const { return items_.Empty(); }
  // Releases every reference added so far; returns how many.
  int Drain() {
    return items_.TakeAll([](Ref<T>&&) {});
  }

 private:
  LocklessList<Ref<T>> items_;
};
