// Reads arbitrary bytes as a binarized model file, then locks every level
// and reads its geometry and chooses levels for a range of distances; a
// holder of animations read with the model (of
// any type id, with its per-level records) gives every animation's
// transform in every level, is turned and then bound level by level as a
// configured holder would be; then loads the same file through the model bank
// and runs lock, unlock, release-all and relock cycles on every level and
// its geometry: nothing may crash, leak or read out of bounds, whatever the
// file says.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "banks/streams/data_source_stream.h"
#include "fuzz/models/level_clip_exercise.h"
#include "fuzz/support/fuzz_entry.h"
#include "modelanim/animation_holder.h"
#include "models/binarized/model_file_range.h"
#include "models/frame_duration_predictor.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"

namespace odol_model_fuzz {

void ExerciseHolder(LODShape& model) {
  AnimationHolder& holder = *model.animationHolder;
  constexpr float kValues[] = {0.0f, 0.25f, 1.0f, -7.0f, 1e30f, NAN, INFINITY};
  for (const Ref<AnimationType>& animation : holder.animations) {
    for (int32_t level = -1; level <= model.LevelCount(); ++level) {
      for (const float value : kValues) {
        Matrix4 m;
        animation->GetMatrix(m, level, value);
      }
      static_cast<void>(animation->GetCenter(level));
    }
  }
  for (int32_t level = 0; level < holder.levelTables.Size(); ++level) {
    for (int32_t bone = 0; bone < holder.levelTables[level].Size(); ++bone) {
      static_cast<void>(holder.BoneAnimations(level, bone));
    }
  }
  holder.Reverse(model.AnimatedView());
  for (int32_t level = 0; level < model.LevelCount(); ++level) {
    ShapeRef* const reference = model.LevelRef(level);
    if (reference == nullptr) continue;
    const ShapeRefLock lock(reference);
    holder.BindLevel(model.AnimatedView(), level);
    holder.UnbindLevel(model.AnimatedView(), level);
  }
  model.RemoveUnusedAnimations();
}

// The level choice over every level and a range of distances, with time
// to load levels on request.
void ChooseLevels(LODShape& model) {
  GetFrameDurationPredictor().Reset(1.0f);
  const int32_t count = model.LevelCount();
  for (int32_t level = -1; level <= count; ++level) {
    static_cast<void>(model.UseLevelInRange(level, true, 0, count));
    static_cast<void>(model.UseLevelInRange(level, false, 1, count - 1));
    static_cast<void>(model.UseLevelInRange(level, true, 0, count, 100.0f, level - 1));
    static_cast<void>(model.UseLevelInRange(level, false, 0, count, 1e6f, level + 1));
    static_cast<void>(model.NearestLevelWithBuffer(level));
    static_cast<void>(model.IsLevelReady(level));
  }
  constexpr float kDistances[] = {0.0f, 1.0f, 1e4f, 1e8f, NAN, INFINITY, -5.0f};
  for (const float distance2 : kDistances) {
    static_cast<void>(model.FindLevelForDistance(distance2, 1.0f, 0.3f));
    static_cast<void>(model.FindLevelForDistance(distance2, 1e20f, 1e20f));
  }
  static_cast<void>(model.PickShadowLevel(100.0f, 350.0f));
  GetFrameDurationPredictor().Reset(0.0f);
}

void ReadDirectly(const uint8_t* data, size_t size) {
  Ref<QFBankPointer> file = new MemoryFilePointer(data, size, RString("fuzz.p3d"));
  QIStreamDataSource in;
  OpenRange(in, *file);
  Ref<LODShape> model = new LODShape();
  model->name = RString("fuzz.p3d");
  if (!model->LoadBin(in, *file)) return;
  for (int32_t i = 0; i < model->LevelCount(); ++i) {
    ShapeRef* const reference = model->LevelRef(i);
    if (reference == nullptr) continue;
    const ShapeRefLock lock(reference);
    if (Shape* const level = lock.GetShape()) {
      level->LoadGeometry(reference);
      level->UnloadGeometry();
      level->LoadGeometry(reference);
      fuzz_models::ClipAndSplit(*level, "fuzz.p3d");
    }
  }
  ChooseLevels(*model);
  if (model->animationHolder) ExerciseHolder(*model);
}

// Every level locked with its geometry held, then let go.
void LockEveryLevel(LODShape& model) {
  for (int32_t i = 0; i < model.LevelCount(); ++i) {
    ShapeRef* const reference = model.LevelRef(i);
    if (reference == nullptr) continue;
    const ShapeRefLock lock(reference);
    const GeometryHold hold(lock.GetShape(), reference);
  }
}

// The file written where the bank finds it, rewritten in place each time
// (the file server may keep the file open between runs).
void ReadThroughTheBank(const uint8_t* data, size_t size) {
  static ShapeBank& bank = GShapeBank();
  const char* const name = "odol_model_fuzz.p3d";
  if (FILE* const out = std::fopen(name, "wb")) {
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);
  } else {
    return;
  }
  const int32_t flags = size > 0 ? data[0] & 0x13 : 0;
  {
    Ref<LODShape> model = bank.New(name, flags);
    LockEveryLevel(*model);
    bank.Geometries().FreeAll();
    bank.Levels().FreeAll();
    LockEveryLevel(*model);
    model->MakeLevelsPermanent();
    LockEveryLevel(*model);
  }
  // The released model waits in its cache; asked again it is the same.
  Ref<LODShape> again = bank.New(name, flags);
  LockEveryLevel(*again);
  again.Free();
  bank.ClearCaches();
}

extern "C" int VORN_FUZZ_ENTRY(odol_model_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  ReadDirectly(data, size);
  ReadThroughTheBank(data, size);
  return 0;
}

}  // namespace odol_model_fuzz
