#pragma once
// A lock-free list of references that any thread may push to and one owner
// drains: references given up on a worker thread are released where the
// list is drained, never where they were dropped.

#include <atomic>
#include <utility>

#include "core/ref_count.h"

template <class T>
class LocklessReleaseList {
 public:
  LocklessReleaseList() = default;
  ~LocklessReleaseList() { Drain(); }
  LocklessReleaseList(const LocklessReleaseList&) = delete;
  LocklessReleaseList& operator=(const LocklessReleaseList&) = delete;

  // Takes over the reference; a null one is ignored.
  void Add(Ref<T> item) {
    if (!item) return;
    Node* const node = new Node{nullptr, std::move(item)};
    node->next = head_.load(std::memory_order_relaxed);
    while (!head_.compare_exchange_weak(node->next, node, std::memory_order_release,
                                        std::memory_order_relaxed)) {
    }
  }

  // Releases every reference added so far; returns how many.
  int Drain() {
    Node* node = head_.exchange(nullptr, std::memory_order_acquire);
    int count = 0;
    while (node != nullptr) {
      Node* const next = node->next;
      delete node;
      node = next;
      ++count;
    }
    return count;
  }

 private:
  struct Node {
    Node* next;
    Ref<T> item;
  };
  std::atomic<Node*> head_{nullptr};
};
