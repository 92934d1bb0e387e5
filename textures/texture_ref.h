#pragma once
// A face section's hold on its texture, with the flags and the two values
// the drawing engine keeps beside it; an animated texture is shown at the
// frame of a phase.

#include <cmath>
#include <cstdint>

#include "core/ref_count.h"
#include "textures/texture.h"

class TextureRef {
 public:
  // The frame of the animation at a phase in [0, 1): frames x phase - 0.5
  // rounded half to even, wrapped into the frames (a phase of 1.2 shows the
  // first again). Nothing for a texture of fewer than two frames.
  void SetAnimationPhase(float phase) {
    if (!texture) return;
    const int32_t frames = texture->FrameCount();
    if (frames < 2) return;
    const float position = static_cast<float>(frames) * phase - 0.5f;
    if (!std::isfinite(position)) return;
    int64_t k = static_cast<int64_t>(std::nearbyint(position));
    // Beyond one turn either way a phase names no frame: it wraps fully.
    k %= frames;
    if (k < 0) k += frames;
    texture = texture->Frame(static_cast<int32_t>(k));
  }
  // No texture, no flags, both values -1000.
  void Reset() {
    texture = nullptr;
    flags = 0;
    first = -1000.0f;
    second = -1000.0f;
  }

  Ref<Texture> texture;
  uint32_t flags = 0;
  float first = -1000.0f;
  float second = -1000.0f;
};
