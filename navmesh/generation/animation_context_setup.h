#pragma once
// The two ways a geometry query sets up the animation context it reads an
// object's animated level through: over a geometry scratch set (large
// geometry: collision levels with their components) or over a small block
// on the caller's stack (roadways). Either way the common case allocates
// nothing on the heap; an array that outgrows its storage moves there.

#include <cstddef>

#include "models/animation_context.h"
#include "navmesh/generation/geometry_scratch.h"

namespace zrn {

// The small form's block: 160 vertices, 160 of the second vertex array,
// 160 planes, 32 section records, 32 component bounds and 32 offsets.
inline constexpr size_t kSmallAnimationBlockBytes = 9472;
inline constexpr std::array<size_t, 7> kSmallAnimationBlockOffsets = {0, 1920, 3840, 6400, 7680, 9088, 9472};

struct SmallAnimationBlock {
  alignas(16) unsigned char bytes[kSmallAnimationBlockBytes];
};

inline AnimationContextStorage ScratchAnimationStorage(const GeometryScratch& scratch) {
  AnimationContextStorage storage;
  for (size_t k = 0; k < storage.blocks.size(); ++k) {
    storage.blocks[k] = scratch.Buffer(k);
    storage.bytes[k] = scratch.BufferBytes(k);
  }
  return storage;
}

inline AnimationContextStorage SmallAnimationStorage(SmallAnimationBlock& block) {
  AnimationContextStorage storage;
  for (size_t k = 0; k < storage.blocks.size(); ++k) {
    storage.blocks[k] = block.bytes + kSmallAnimationBlockOffsets[k];
    storage.bytes[k] = kSmallAnimationBlockOffsets[k + 1] - kSmallAnimationBlockOffsets[k];
  }
  return storage;
}

// The context must go before the scratch set or block it was made over.
inline AnimationContext ScratchAnimationContext(const GeometryScratch& scratch) {
  return AnimationContext(ScratchAnimationStorage(scratch), AnimationContext::Form::kScratch);
}
inline AnimationContext SmallAnimationContext(SmallAnimationBlock& block) {
  return AnimationContext(SmallAnimationStorage(block), AnimationContext::Form::kBlock);
}

}  // namespace zrn
