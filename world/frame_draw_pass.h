#pragma once
// The lists one scene pass of a drawn frame fills (built on the stack for
// the pass and handed to the landscape's passes): thirteen lists whose
// first storage comes from the frame's scratch space while it has room,
// else from the heap, and six index triples.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

// The scratch space one frame's passes share; what does not fit is taken
// from the heap.
class FrameScratch {
 public:
  explicit FrameScratch(size_t bytes) : buffer_(bytes) {}
  // Storage of `bytes` on a four-byte boundary, or null when the rest of
  // the space is too small.
  void* Take(size_t bytes);
  // The whole space free again (the previous frame's lists are gone).
  void Reset() { used_ = 0; }
  const std::byte* Begin() const { return buffer_.data(); }
  size_t Size() const { return buffer_.size(); }
  size_t Used() const { return used_; }

 private:
  std::vector<std::byte> buffer_;
  size_t used_ = 0;
};

// One list of the pass: its first storage fixed at construction, grown on
// the heap beyond it.
class DrawPassList {
 public:
  DrawPassList(FrameScratch* scratch, size_t capacity);
  DrawPassList(const DrawPassList&) = delete;
  DrawPassList& operator=(const DrawPassList&) = delete;

  std::pmr::vector<std::byte>& Items() { return items_; }
  const std::pmr::vector<std::byte>& Items() const { return items_; }
  // Whether the first storage is the frame's scratch space.
  bool InScratch() const { return inScratch_; }

 private:
  DrawPassList(void* first, size_t capacity);

  bool inScratch_;
  std::pmr::monotonic_buffer_resource first_;
  std::pmr::vector<std::byte> items_;
};

struct DrawPassTriple {
  int32_t first = -1;
  int32_t second = -1;
  int32_t step = 1;
};

class FrameDrawPassRecord {
 public:
  static constexpr std::array<size_t, 13> kFirstCapacities = {8192,  8192, 24576, 24576, 16384, 16384, 8192,
                                                              16384, 256,  64,    8192,  16384, 8192};
  // Null scratch: everything from the heap.
  explicit FrameDrawPassRecord(FrameScratch* scratch);

  DrawPassList& List(size_t index) { return *lists_[index]; }
  const DrawPassList& List(size_t index) const { return *lists_[index]; }
  std::array<DrawPassTriple, 6>& Triples() { return triples_; }
  // Every list emptied; their storage is kept.
  void Clear();

 private:
  // Destroyed in reverse order, as the array's elements are.
  std::array<std::unique_ptr<DrawPassList>, 13> lists_;
  std::array<DrawPassTriple, 6> triples_{};
};
