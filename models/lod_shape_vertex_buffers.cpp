// Which levels of a model get a vertex buffer, of which kind, and their
// release.

#include <algorithm>

#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/shape_draw.h"

namespace {

// Face-data flag: the level moves its own vertices.
constexpr uint32_t kAnimatedFaces = 0x2;
// The visual levels' resolutions lie at or below this.
constexpr float kLastBufferedResolution = 1500.0f;

bool InLevelRange(int32_t level, int8_t first, int8_t count) {
  // The range excludes its end: first 5 and count 3 cover levels 5 to 7. A negative first means
  // the model has no such levels.
  return first >= 0 && level >= first && level < first + count;
}

int32_t KindOfAnimation(int32_t animationType) {
  if (animationType == 1) return vertex_buffer_kind::kDynamic;
  return animationType == 2 ? vertex_buffer_kind::kSkinned : vertex_buffer_kind::kStatic;
}

}  // namespace

void LODShape::RecreateVBuffer(int32_t level) {
  const ShapeRefLock lock(LevelRef(level));
  Shape* const shape = lock.GetShape();
  if (shape == nullptr) return;
  // The stamp only rises.
  const uint64_t frame = static_cast<uint64_t>(std::max(FreeOnDemandFrameNumber(), 0));
  if (frame > shape->LastUsedFrame()) shape->MarkUsed(frame);
  // An existing buffer is only refreshed. Its kind isn't compared with vertexBufferKind, so a
  // changed kind takes effect only after the buffer has been released.
  if (shape->VertexBuffer() != nullptr) {
    GetModelEngineLink().RefreshVertexBuffer(*shape);
    return;
  }
  if (!LevelMayHaveVBuffer(*shape, level)) {
    // A refused level still goes through the conversion, with kind kNone and no model.
    shape->ConvertToVBuffer(vertex_buffer_kind::kNone, nullptr, level);
    return;
  }
  const ProfilerScope scope("LODShape_ConvertToVBuffer", "LODShape::RecreateVBuffer");
  shape->ConvertToVBuffer(vertexBufferKind, this, level);
}

void LODShape::PrepareVBuffer(int32_t level, bool dynamic) {
  // The kind belongs to the whole model, and 0 means not chosen yet. The first call decides for
  // all levels, and while the kind is nonzero the dynamic argument has no effect.
  if (vertexBufferKind == 0)
    vertexBufferKind = dynamic ? vertex_buffer_kind::kDynamic : KindOfAnimation(animationType);
  RecreateVBuffer(level);
}

void LODShape::ResetVBufferKind() {
  vertexBufferKind = KindOfAnimation(animationType);
}

bool LODShape::LevelMayHaveVBuffer(const Shape& shape, int32_t level) const {
  if ((shape.special & shape_draw::kNeverBuffered) != 0) return false;
  const FaceData* const faces = shape.Faces();
  // Both conditions are needed: a level with the animated flag may still get a buffer when the
  // model's animation type isn't 1.
  if (faces != nullptr && (faces->marker & kAnimatedFaces) != 0 && animationType == 1) return false;
  // Must come before the resolution is read, which uses the level as an index.
  if (level < 0 || level >= levelCount) return false;
  if (resolutions[static_cast<size_t>(level)] <= kLastBufferedResolution ||
      IsSpecialBufferedLevel(level))
    return true;
  return InLevelRange(level, firstShadowBufferLevel, shadowBufferLevelCount);
}

bool LODShape::IsSpecialBufferedLevel(int32_t level) const {
  if (InLevelRange(level, firstShadowVolumeLevel, shadowVolumeLevelCount)) return true;
  // The exclusion test counts only for special levels. Shadow volume levels have already been
  // accepted above, wherever they stand.
  if (level < firstSpecialLevel) return false;
  return IsExcludedLevel(level);
}

void LODShape::ReleaseVBuffers(bool releaseAtOnce) {
  const ProfilerScope scope("lsRVB", "LODShape::ReleaseVBuffers");
  for (int32_t i = 0; i < levelCount; ++i) {
    ShapeRef* const reference = LevelRef(i);
    if (reference == nullptr) continue;
    // Levels without a shape are skipped. vertexBufferKind isn't reset, so a later RecreateVBuffer
    // builds the same kind again.
    if (Shape* const shape = reference->GetShape()) shape->ReleaseVertexBuffer(releaseAtOnce);
  }
}
