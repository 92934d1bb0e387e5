#pragma once
// One draw of a model level through the drawing engine, as a record of the
// call's arguments, and what a section hands the engine. The engine's own
// draw parameters and light list pass through untouched: only the engine
// reads them.

#include <cstdint>

#include "core/math/matrix4.h"

class Shape;
class Texture;
class TexMaterial;
struct PolyProperties;
struct ShapeDrawObject;

// The draw passes of an object's draw: their count, and a value the engine
// is given with each section.
struct DrawPassInfo {
  int32_t count = 0;
  int32_t value = 0;
};

struct ShapeDrawCall {
  // -1 draws at once; a negative context may fall back to the software path.
  int32_t context = -1;
  const ShapeDrawObject* object = nullptr;
  const void* parameters = nullptr;
  // Sections [begin, end) when end is above 0, else all.
  int32_t sectionBegin = 0;
  int32_t sectionEnd = 0;
  const void* lights = nullptr;
  // The frustum planes the object crosses (clip bits), and kNoVertexBuffer.
  uint32_t clipMask = 0;
  uint32_t drawFlags = 0;
  Matrix4 transform = kIdentityMatrix4;
  float value = 0.0f;
  DrawPassInfo pass;
};

namespace shape_draw {
// Clip mask bit: the vertex buffer must not be used.
inline constexpr uint32_t kNoVertexBuffer = 0x40;
// Draw flags: the level is laid on the surface, and drawn as a shadow.
inline constexpr uint32_t kOnSurface = 0x2;
inline constexpr uint32_t kShadow = 0x4;
// Section flags.
inline constexpr uint32_t kSkippedInPasses = 0x1000;
inline constexpr uint32_t kHidden = 0x400000;
inline constexpr uint32_t kNoArea = 0x10000000;
inline constexpr uint32_t kFullResolutionTextures = 0x800000;
// Level special flag and vertex flag: no vertex buffer.
inline constexpr uint32_t kNeverBuffered = 0x80000;

// 16 on the surface or as a shadow, else 5 times bits 26-27 of the flags.
int32_t DrawBias(uint32_t drawFlags);
int32_t SectionBias(uint32_t sectionFlags);
}  // namespace shape_draw

// The kinds of vertex buffer the engine is asked for.
namespace vertex_buffer_kind {
inline constexpr int32_t kDynamic = 1;
inline constexpr int32_t kStatic = 3;
inline constexpr int32_t kSkinned = 5;
inline constexpr int32_t kNone = 8;
}  // namespace vertex_buffer_kind

// A texture and the mip level the engine draws it at.
struct SectionTextureState {
  Texture* texture = nullptr;
  int32_t level = -1;
};

// What one section hands the engine's decal drawing.
struct SectionDecalDraw {
  int32_t section = 0;
  SectionTextureState texture;
  TexMaterial* material = nullptr;
  bool overridden = false;
  int32_t passValue = 0;
  float overrides[2] = {0.0f, 0.0f};
  // The section's flags, 0x1000 of the caller's with a material, and 0x110
  // in draw passes.
  uint32_t flags = 0;
};

// The state of the section's texture as loaded; with full-resolution
// textures its level 0 and every stage texture's are asked first.
SectionTextureState SectionTextureStateOf(const PolyProperties& section);
// Asks the bank for the texture of a section drawn in software (level 0
// with full-resolution textures) and hands it to the engine.
void PrepareSectionSoftware(int32_t context, Texture* texture, TexMaterial* material,
                            uint32_t flags);
// Hands section index of the level to the engine's decal drawing, before
// the engine draws it; overrides may be null when not overridden.
void PrepareSection(const ShapeDrawCall& call, const Shape& level, const PolyProperties& section,
                    int32_t index, bool overridden, const float* overrides);
