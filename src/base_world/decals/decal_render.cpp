#include "src/base_world/decals/decal_render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/math/matrix4.h"
#include "core/profiler/profiler.h"
#include "src/base_world/base_world.h"
#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_filing.h"
#include "src/base_world/decals/decal_materials.h"
#include "src/base_world/render_list.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace decal_render {

// Length of the stretch before the draw distance over which a decal goes from opaque to invisible.
constexpr float kFadeRange = 64.0f;

std::atomic<bool> gToldNoRenderer{false};

// Maps -1 to 0, 0 to 127 and 1 to 254. Both ends are clamped before the cast, because converting a
// float outside the range of uint8_t is undefined.
uint8_t PackComponent(float x) {
  const float scaled = (x + 1.0f) * 127.0f;
  // A NaN packs to 0 like anything below the range.
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

int16_t PackCoordinate(float t) {
  const float scaled = t * 1024.0f;
  // Written as a negated comparison so that a NaN also lands here. A coordinate of 1.5 packs to
  // 1536, and 32 would be 32768, so it clamps to 32767.
  if (!(scaled > -32768.0f)) return -32768;
  return scaled >= 32767.0f ? 32767 : static_cast<int16_t>(scaled);
}

// The stand-in of the renderer: items are filled, no buffer is made.
class NoRenderer final : public DecalRenderer {};

DecalRenderer& Renderer(const DecalRenderView& view) {
  static NoRenderer standIn;
  if (view.renderer != nullptr) return *view.renderer;
  // The atomic exchange lets one caller alone see false, so the notice is logged once even if
  // several threads arrive together.
  if (!gToldNoRenderer.exchange(true))
    EngineLog(4, 0x8000, "decal drawing buffers: nothing behind this step yet");
  return standIn;
}

// True when the sphere lies wholly behind one plane. A sphere that is outside near a corner, but
// not fully behind a single plane, is still kept.
bool SphereOutside(const DecalRenderView& view, const Vector3& centre, float radius) {
  for (uint32_t i = 0; i < view.planeCount && i < 6; ++i)
    if (view.planes[i].Side(centre) < -radius) return true;
  return false;
}

bool BoxOutside(const DecalRenderView& view, const Bounds& box) {
  for (uint32_t i = 0; i < view.planeCount && i < 6; ++i) {
    const DecalPlane& plane = view.planes[i];
    // The box corner farthest along the normal.
    const Vector3 far{plane.normal.x >= 0 ? box.maxs[0] : box.mins[0],
                      plane.normal.y >= 0 ? box.maxs[1] : box.mins[1],
                      plane.normal.z >= 0 ? box.maxs[2] : box.mins[2]};
    if (plane.Side(far) < 0) return true;
  }
  return false;
}

// Inside the box's span an axis adds nothing. For a span of 0 to 10 and an eye at 13, below is -13
// and above is 3, so the gap is 3 and 9 is added.
float BoxDistanceSquared(const Bounds& box, const Vector3& eye) {
  float sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const float below = box.mins[axis] - eye[axis];
    const float above = eye[axis] - box.maxs[axis];
    const float gap = std::max({below, above, 0.0f});
    sum += gap * gap;
  }
  return sum;
}

// The box placed by transform, into the space of the view planes.
Bounds PlacedBox(const Bounds& box, const Matrix4& transform) {
  Bounds placed;
  for (int axis = 0; axis < 3; ++axis) {
    placed.mins[axis] = transform.position[axis];
    placed.maxs[axis] = transform.position[axis];
    for (int from = 0; from < 3; ++from) {
      // A negative weight swaps the ends of the span, hence the min and max: weight -1 on 2 to 5
      // gives -5 to -2.
      const float weight = transform.orientation(axis, from);
      const float low = weight * box.mins[from];
      const float high = weight * box.maxs[from];
      placed.mins[axis] += std::min(low, high);
      placed.maxs[axis] += std::max(low, high);
    }
  }
  return placed;
}

// Each column's length is the stretch of one local axis. Taking the longest keeps a culling sphere
// from coming out too small under an uneven scale.
float LargestScale(const Matrix4& transform) {
  float largest = 0;
  for (int axis = 0; axis < 3; ++axis)
    largest = std::max(largest, transform.orientation.Column(axis).SquaredSize());
  return std::sqrt(largest);
}

// With a draw distance of 1000, a gap of 936 or less gives 1, 968 gives 0.5 and 1000 gives 0. A
// draw distance below 64 never reaches 1: at 32 the fade starts from 0.5.
float Fade(float gap, float drawDistance) {
  if (gap <= drawDistance - kFadeRange) return 1.0f;
  return std::clamp((drawDistance - gap) / kFadeRange, 0.0f, 1.0f);
}

}  // namespace decal_render

bool DecalRenderer::RegisterItem(SmallRenderItem&, uint32_t, const Material&) {
  return true;
}

void DecalRenderer::Upload(std::span<const PackedDecalVertex>, std::span<const uint16_t>,
                           const void*& vertexBuffer, const void*& indexBuffer) {
  vertexBuffer = nullptr;
  indexBuffer = nullptr;
}

// With fourth 0, the vector (0, 0, 1) becomes bytes 127, 127, 254, 0, which is 0x00FE7F7F.
uint32_t PackFrameVector(const Vector3& v, uint8_t fourth) {
  return static_cast<uint32_t>(decal_render::PackComponent(v.x)) |
         static_cast<uint32_t>(decal_render::PackComponent(v.y)) << 8 |
         static_cast<uint32_t>(decal_render::PackComponent(v.z)) << 16 |
         static_cast<uint32_t>(fourth) << 24;
}

std::vector<PackedDecalVertex> PackDecalVertices(const StaticDecal& decal) {
  const bool landMark = decal.Kind() == DecalKind::kLandMark;
  const auto* const track = landMark ? static_cast<const LandMarkDecal*>(&decal) : nullptr;
  std::vector<PackedDecalVertex> packed;
  packed.reserve(decal.vertices.size());
  for (size_t i = 0; i < decal.vertices.size(); ++i) {
    const DecalVertex& vertex = decal.vertices[i];
    uint8_t alpha = 0;
    // Landmark points pair with vertices by index, and a vertex past the point count keeps alpha
    // 0. The remapping to -1..1 cancels the one in PackComponent, so alpha 0.5 is stored as 127
    // and 1 as 254.
    if (track != nullptr && i < track->pointCount)
      alpha = decal_render::PackComponent(track->points[i].alpha * 2.0f - 1.0f);
    PackedDecalVertex out{};
    out.position[0] = vertex.position.x;
    out.position[1] = vertex.position.y;
    out.position[2] = vertex.position.z;
    for (int k = 0; k < 3; ++k) out.frame[k] = PackFrameVector(decal.tangentFrame[k], alpha);
    out.u = decal_render::PackCoordinate(vertex.u);
    out.v = decal_render::PackCoordinate(vertex.v);
    packed.push_back(out);
  }
  return packed;
}

void BaseWorld::RenderDecals(DecalRenderView& view, uint32_t pass, const DecalGroup& list,
                             const Matrix4& transform) {
  const ProfilerScope scope("DECAL_RENDER", "zrn::BaseWorld::RenderDecals");
  if (view.items == nullptr) return;
  Matrix4 toLocal;
  toLocal.SetInvertRotation(transform);
  const Vector3 eye = toLocal.TransformPoint(view.eye);
  const float scale = decal_render::LargestScale(transform);
  DecalMaterials& materials = TheDecalMaterials();
  DecalRenderer& renderer = decal_render::Renderer(view);

  for (Decal* decal = list.Oldest(); decal != nullptr; decal = decal->next) {
    if (decal->IsDeleted() || decal->material == nullptr) continue;
    const float drawDistance = materials.DrawDistance(*decal->material);
    float gap = 0;
    if (decal->Kind() == DecalKind::kLandMark) {
      const Bounds& box = static_cast<const LandMarkDecal*>(decal)->box;
      const float squared = decal_render::BoxDistanceSquared(box, eye);
      // Comparing squares leaves the root to decals that pass both tests.
      if (squared > drawDistance * drawDistance) continue;
      if (decal_render::BoxOutside(view, decal_render::PlacedBox(box, transform))) continue;
      gap = std::sqrt(squared);
    } else {
      // An eye inside the sphere would give a negative distance, so the gap stops at 0.
      gap = std::max(0.0f, (eye - decal->centre).Size() - decal->radius);
      if (gap > drawDistance) continue;
      if (decal_render::SphereOutside(view, transform.TransformPoint(decal->centre),
                                      decal->radius * scale))
        continue;
    }
    decal->fade = decal_render::Fade(gap, drawDistance);

    SmallRenderItem* const item = view.items->AllocSmallItem(sizeof(DecalDrawRecord));
    if (!renderer.RegisterItem(*item, pass, *decal->material)) continue;
    // The mesh draws dynamic decals itself.
    if (decal->Kind() == DecalKind::kDynamic) continue;
    auto& drawn = static_cast<StaticDecal&>(*decal);
    DecalDrawRecord record{nullptr, nullptr, static_cast<uint32_t>(drawn.vertices.size()),
                           static_cast<uint32_t>(drawn.indices.size()), decal};
    const std::vector<PackedDecalVertex> vertices = PackDecalVertices(drawn);
    renderer.Upload(vertices, drawn.indices, record.vertexBuffer, record.indexBuffer);
    // The item was allocated with room for the record behind its header. The copy is made after
    // Upload, which fills in the two buffer pointers.
    std::memcpy(reinterpret_cast<std::byte*>(item) + sizeof(SmallRenderItem), &record, sizeof(record));
  }
}

}  // namespace zrn
