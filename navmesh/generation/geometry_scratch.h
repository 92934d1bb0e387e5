#pragma once
// The six working buffers an animated model's geometry is put into for a
// geometry query, taken from the program-wide scratch stack in a fixed
// order (each from the heap when the stack lacks room for it) and given
// back in the reverse order when the set goes.

#include <array>
#include <cstddef>

#include "core/memory/scratch_stack.h"

namespace zrn {

struct GeometryScratchBuffer {
  size_t bytes;
  size_t alignment;
};

// World-space vertices (3,500 of 12 bytes), a second such array, 3,500
// 16-byte entries, 100 of 40, 400 of 44 and 100 vectors of 12 bytes.
inline constexpr std::array<GeometryScratchBuffer, 6> kGeometryScratchBuffers = {
    {{42000, 16}, {42000, 16}, {56000, 16}, {4000, 4}, {17600, 16}, {1200, 8}}};

class GeometryScratch {
 public:
  explicit GeometryScratch(ScratchStack& stack = ScratchStack::Program()) {
    for (size_t k = 0; k < buffers_.size(); ++k) {
      buffers_[k] = stack.Take(kGeometryScratchBuffers[k].bytes, kGeometryScratchBuffers[k].alignment);
    }
  }
  GeometryScratch(const GeometryScratch&) = delete;
  GeometryScratch& operator=(const GeometryScratch&) = delete;
  ~GeometryScratch() {
    for (size_t k = buffers_.size(); k-- > 0;) buffers_[k].Release();
  }

  void* Buffer(size_t index) const { return buffers_[index].Data(); }
  size_t BufferBytes(size_t index) const { return buffers_[index].Size(); }
  bool OnStack(size_t index) const { return buffers_[index].InScratch(); }

 private:
  std::array<ScratchStack::Block, 6> buffers_;
};

}  // namespace zrn
