#pragma once
// A dense grid of items stored row by row (rows by z).

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T>
class Array2D {
 public:
  // Resizes to width by height items, all value-initialised.
  void Dim(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    items_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), T{});
  }
  void Fill(const T& value) { std::fill(items_.begin(), items_.end(), value); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Inside(int x, int z) const { return x >= 0 && x < width_ && z >= 0 && z < height_; }
  // 0 <= x < Width(), 0 <= z < Height().
  T& operator()(int x, int z) { return items_[Index(x, z)]; }
  const T& operator()(int x, int z) const { return items_[Index(x, z)]; }
  const std::vector<T>& Items() const { return items_; }
  T* Data() { return items_.data(); }
  const T* Data() const { return items_.data(); }

 private:
  size_t Index(int x, int z) const { return static_cast<size_t>(z) * static_cast<size_t>(width_) + static_cast<size_t>(x); }

  int width_ = 0;
  int height_ = 0;
  std::vector<T> items_;
};
