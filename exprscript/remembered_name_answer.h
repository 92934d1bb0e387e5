#pragma once
// What a table of names last answered for one text, kept with the text: a
// command that looks up the same constant name again and again (an event
// name in a loop) reads the answer back instead of searching. A table tells
// its answers from another's by a tag of its own; a text keeps one answer,
// the last table's. The tag and the answer are one word, so that they are
// always read and written together.

#include <atomic>
#include <cstdint>

class RememberedNameAnswer {
 public:
  // A tag no other table has; never 0.
  static uint32_t NewTableTag() {
    static std::atomic<uint32_t> lastTag{0};
    return lastTag.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  bool Recall(uint32_t table, int32_t& answer) const {
    const uint64_t held = held_.load(std::memory_order_relaxed);
    if (static_cast<uint32_t>(held >> 32) != table) return false;
    answer = static_cast<int32_t>(static_cast<uint32_t>(held));
    return true;
  }
  void Remember(uint32_t table, int32_t answer) const {
    held_.store(static_cast<uint64_t>(table) << 32 | static_cast<uint32_t>(answer), std::memory_order_relaxed);
  }
  // The text changed: no table's answer holds any more.
  void Forget() const { held_.store(0, std::memory_order_relaxed); }

 private:
  mutable std::atomic<uint64_t> held_{0};
};
