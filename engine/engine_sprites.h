#pragma once
// One screen-space sprite as Engine::DrawInstancedSprites takes it: a
// textured quad at a screen position and depth with its half-size in
// pixels, an ARGB colour and the drawing engine's own flags, which callers
// pass through unchanged.

#include <cstdint>

class Texture;

struct EngineSprite {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
  uint32_t color = 0;
  const Texture* texture = nullptr;
  uint32_t flags = 0;
};
