// Many copies of one level drawn by replaying the per-object drawing calls
// once per copy; a drawing engine may replace both with true instancing,
// which must give the same result.

#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "models/face_data.h"
#include "models/shape.h"

namespace {

// Sections of these flags are not drawn this way: hidden faces and the
// sections drawn in a pass of their own.
constexpr uint32_t kNotInstanced = 0x10400000u;

bool Drawn(const ShapeSection& section) {
  return (section.special & kNotInstanced) == 0;
}

// Neighbouring sections drawn in one run: the same surface and bones.
bool SameRun(const ShapeSection& first, const ShapeSection& next) {
  return first.SameSurface(next) && first.boneGroup == next.boneGroup &&
         first.boneGroupEnd == next.boneGroupEnd;
}

}  // namespace

void Engine::DrawMeshTLInstanced(int32_t context, const Shape& shape, int32_t level, uint32_t flags,
                                 const EngineLevelDraw& draw, int32_t sortKey,
                                 const EngineInstance* instances, int32_t count, float argument,
                                 int32_t last) {
  const ProfilerScope scope("inst", "Engine::DrawMeshTLInstanced");
  const PolygonStore::Sections& sections = shape.Sections();
  const int32_t sectionCount = sections.Size();
  for (int32_t i = 0; i < count; ++i) {
    const EngineInstance& instance = instances[i];
    SetObjectColor(context, instance.color, instance.fade, true);
    BeginMesh(context, instance.transform, argument, flags, draw, last);
    if (!BeginMeshSections(context, 0, shape, level, flags, draw, sortKey)) continue;
    for (int32_t begin = 0; begin < sectionCount;) {
      if (!Drawn(sections[begin])) {
        ++begin;
        continue;
      }
      int32_t end = begin + 1;
      while (end < sectionCount && Drawn(sections[end]) && SameRun(sections[begin], sections[end]))
        ++end;
      DrawSection(context, shape, begin, end, sections[begin]);
      begin = end;
    }
    EndMesh(context, shape);
  }
  SetObjectColor(context, kWhite, 1.0f, true);
}

void Engine::DrawShadowVolumeInstanced(int32_t context, const void* shape, int32_t level,
                                       const EngineInstance* instances, int32_t count,
                                       const void* extra, int32_t extraValue,
                                       InstanceShadowVolumeDraw drawVolume, void* caller) {
  const ProfilerScope scope("inst-shadow", "Engine::DrawShadowVolumeInstanced");
  if (drawVolume == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    drawVolume(instances[i].object, context, shape, level, instances[i].transform, extra,
               extraValue, caller);
  }
}
