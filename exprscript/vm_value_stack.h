#pragma once
// The machine's value stack: every instruction pushes or drops a value, so
// a push and a drop of the top are a few instructions inlined into the run
// loop (a general array's removal closes gaps and checks ranges). The first
// values live in the machine itself; a deeper stack moves to the heap.

#include <new>
#include <utility>

#include "exprscript/game_value.h"

class VMValueStack {
 public:
  VMValueStack() = default;
  ~VMValueStack() {
    Resize(0);
    if (data_ != Local()) ::operator delete(data_);
  }
  VMValueStack(const VMValueStack&) = delete;
  VMValueStack& operator=(const VMValueStack&) = delete;

  int Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  GameValue& operator[](int index) { return data_[index]; }
  const GameValue& operator[](int index) const { return data_[index]; }

  [[gnu::always_inline]] void Add(const GameValue& value) {
    if (size_ == capacity_) [[unlikely]] {
      // The value may be an element that the growth moves.
      GameValue copy(value);
      Grow();
      new (data_ + size_) GameValue(std::move(copy));
    } else {
      new (data_ + size_) GameValue(value);
    }
    ++size_;
  }
  [[gnu::always_inline]] void Add(GameValue&& value) {
    if (size_ == capacity_) [[unlikely]] {
      GameValue moved(std::move(value));
      Grow();
      new (data_ + size_) GameValue(std::move(moved));
    } else {
      new (data_ + size_) GameValue(std::move(value));
    }
    ++size_;
  }
  // Drops the top value (there is one).
  [[gnu::always_inline]] void DropLast() {
    --size_;
    data_[size_].~GameValue();
  }
  // Cuts to size values, or grows with empty values.
  void Resize(int size) {
    while (size_ > size) DropLast();
    while (size_ < size) Add(GameValue());
  }
  void Clear() { Resize(0); }

 private:
  static constexpr int kLocalValues = 32;

  GameValue* Local() { return reinterpret_cast<GameValue*>(local_); }
  [[gnu::noinline]] void Grow() {
    const int capacity = capacity_ * 2;
    auto* const grown = static_cast<GameValue*>(::operator new(sizeof(GameValue) * capacity));
    for (int i = 0; i < size_; ++i) {
      new (grown + i) GameValue(std::move(data_[i]));
      data_[i].~GameValue();
    }
    if (data_ != Local()) ::operator delete(data_);
    data_ = grown;
    capacity_ = capacity;
  }

  alignas(GameValue) unsigned char local_[sizeof(GameValue) * kLocalValues];
  GameValue* data_ = Local();
  int size_ = 0;
  int capacity_ = kLocalValues;
};
