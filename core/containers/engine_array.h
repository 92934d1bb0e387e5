#pragma once
// The engine's growable array of plain values (entity and terrain pointers
// among them): a count, a buffer and its capacity. It grows to twice its
// capacity plus one when full, and gives spare room back when flushed.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace zrn {

template <typename T>
class Array {
  static_assert(std::is_trivially_copyable_v<T>, "the engine array holds plain values");

 public:
  // Spare room a first flush (level 0) leaves alone.
  static constexpr size_t kKeptSpareBytes = 256;

  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;

  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  bool Empty() const { return count_ == 0; }
  // Null while the array holds no buffer.
  const T* Data() const { return data_.get(); }
  T& operator[](uint32_t index) { return data_[index]; }
  const T& operator[](uint32_t index) const { return data_[index]; }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + count_; }

  void Add(const T& value) {
    if (count_ == capacity_) Reallocate(capacity_ * 2 + 1);
    data_[count_++] = value;
  }
  void Reserve(uint32_t capacity) {
    if (capacity > capacity_) Reallocate(capacity);
  }
  // Moves the later elements down.
  void RemoveAt(uint32_t index) {
    std::copy(data_.get() + index + 1, data_.get() + count_, data_.get() + index);
    --count_;
  }
  void Clear() { count_ = 0; }

  // Gives memory back under pressure. An empty array frees its buffer at any
  // level. Level 0 shrinks the buffer to the elements only when more than
  // kKeptSpareBytes are spare; any other level whenever room is spare. The
  // elements always stay: an array that is flushed is still in use.
  void Flush(int level) {
    if (count_ == 0) {
      data_.reset();
      capacity_ = 0;
      return;
    }
    const size_t spare = capacity_ - count_;
    if (level == 0 ? spare * sizeof(T) > kKeptSpareBytes : spare > 0) Reallocate(count_);
  }

 private:
  void Reallocate(uint32_t capacity) {
    auto data = std::make_unique_for_overwrite<T[]>(capacity);
    std::copy(data_.get(), data_.get() + count_, data.get());
    data_ = std::move(data);
    capacity_ = capacity;
  }

  uint32_t count_ = 0;
  std::unique_ptr<T[]> data_;
  uint32_t capacity_ = 0;
};

}  // namespace zrn
