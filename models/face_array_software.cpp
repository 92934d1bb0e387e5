// The software vertex path of a level: its vertices in camera space, lit,
// clipped where they cross the frustum, projected and handed to the
// engine's software drawing section by section.

#include <algorithm>

#include "models/clip_vertex_table.h"
#include "models/face_array.h"
#include "models/model_engine_link.h"
#include "models/scene_view.h"
#include "models/shape.h"
#include "models/shape_draw.h"
#include "models/shape_draw_object.h"
#include "models/surface_heights.h"
#include "textures/texture.h"

namespace {

// Sections of these flags are not drawn in software.
constexpr uint32_t kNotDrawnInSoftware = 0x10400000;
// Draw flag: surface faces take the shadow's height offset.
constexpr uint32_t kShadowOffset = 0x40;
constexpr int32_t kSoftwareContext = -1;

uint32_t SoftwareSectionFlags(const FaceArray& array, const ShapeDrawCall& call, const Shape& level,
                              int32_t i) {
  const ShapeDrawObject* const object = call.object;
  if (object != nullptr && object->HasSectionCopy() && i < object->sections->Size())
    return (*object->sections)[i].special;
  if (object != nullptr && i < level.Sections().Size()) return level.Sections()[i].special;
  return array.sections[i].special;
}

}  // namespace

// Asks the bank for the texture (all of it with full-resolution textures)
// and hands it with the material to the engine.
void PrepareSectionSoftware(int32_t context, Texture* texture, TexMaterial* material,
                            uint32_t flags) {
  SectionTextureState state{texture, -1};
  if (texture != nullptr) {
    const int32_t level = (flags & shape_draw::kFullResolutionTextures) != 0 ? 0 : 2147483647;
    state.level = GetTextBank().RequestLevel(*texture, level);
  }
  GetModelEngineLink().DrawClippedPolygon(context, state, material, flags);
}

void FaceArray::DrawSoftware(const ShapeDrawCall& call, const Shape& level, ClipVertexTable& table,
                             const SceneViewValues& view, const SceneView* fog) const {
  ModelEngineLink& engine = GetModelEngineLink();
  const FrustumDepths depths{view.nearZ, view.farZ};
  const bool onSurface = (call.drawFlags & shape_draw::kOnSurface) != 0;
  uint32_t mask = call.clipMask;
  if (!onSurface) {
    uint32_t andAll = 0;
    const uint32_t orAll = table.ComputeClipFlags(depths, mask, andAll);
    if (andAll != 0) return;
    mask &= orAll;
  }
  engine.PrepareMeshSW(kSoftwareContext, call.drawFlags);
  engine.SetBias(kSoftwareContext, shape_draw::DrawBias(call.drawFlags));
  SoftwareLighting lighting;
  lighting.screenWidth = engine.ScreenWidth();
  table.Light(lighting, level, call.drawFlags, call.transform, view, fog);

  FaceArray clipped;
  const FaceArray* drawn = this;
  if ((mask & clip_bits::kAll) != 0 || onSurface) {
    const SurfaceHeights* const heights = onSurface ? InstalledSurfaceHeights() : nullptr;
    if (onSurface && heights != nullptr) {
      const float offset =
          (call.drawFlags & kShadowOffset) != 0 ? engine.SurfaceZBias() : engine.SurfaceZBiasAlt();
      clipped.BuildSurfaceClipped(*this, table, *heights, view, offset);
    } else {
      clipped.BuildClipped(*this, table, depths, mask, true);
    }
    drawn = &clipped;
  }
  if (drawn->faces == nullptr || drawn->faces->faceCount == 0) return;
  SoftwareScreen screen;
  engine.GetSoftwareScreen(kSoftwareContext, screen);
  table.Project(view, screen, mask);
  if (!engine.BeginMeshSW(kSoftwareContext, table, call.drawFlags)) return;
  for (int32_t i = 0; i < drawn->sections.Size(); ++i) {
    const uint32_t flags = SoftwareSectionFlags(*drawn, call, level, i);
    if ((flags & kNotDrawnInSoftware) != 0) continue;
    const ShapeSection& section = drawn->sections[i];
    PrepareSectionSoftware(kSoftwareContext, section.texture.Get(), section.material.Get(), flags);
    engine.DrawSectionSW(*drawn, section.begin, section.end);
  }
  engine.EndMeshSW(kSoftwareContext, table);
  engine.SetBias(kSoftwareContext, 0);
}
