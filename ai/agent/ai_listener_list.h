#pragma once
// A list of (user data, function) pairs that other code fills, called from
// its last element to its first. The running place is kept in the list, so
// that a function may remove itself (or another) while it is called.

#include <cstddef>
#include <vector>

template <typename Function>
class ListenerList {
 public:
  void Add(void* user, Function function) { entries_.push_back(Entry{user, function}); }

  // Removes the first pair of that user.
  void Remove(void* user) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].user != user) continue;
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      if (i < running_) --running_;
      return;
    }
  }

  // Hands each pair, from the last to the first, to call(user, function).
  template <typename Call>
  void CallLastToFirst(Call&& call) {
    const size_t outer = running_;
    for (running_ = entries_.size(); running_ > 0;) {
      --running_;
      const Entry entry = entries_[running_];
      call(entry.user, entry.function);
    }
    running_ = outer;
  }

  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    void* user;
    Function function;
  };
  std::vector<Entry> entries_;
  size_t running_ = 0;
};
