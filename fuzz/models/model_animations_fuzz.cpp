// The "Animations" class of a model configuration from arbitrary text,
// read through LODShape::CreateAnimations onto a small skeleton-animated
// model (two visual levels, a geometry and a memory level, each with a
// few named selections and points), every level bound as the holder is
// registered; then every animation's transform at source values from the
// input's last bytes (NaN and the infinities among them), the unused ones
// dropped and the model turned. Nothing may crash or leak, no level lock
// may be left taken, and no transform may hold a NaN.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "modelanim/animation_holder.h"
#include "modelanim/skeletal/skeleton.h"
#include "modelanim/skeletal/skeleton_source.h"

namespace model_animations_fuzz {

// A level of the given points with selections of the named index lists.
Ref<Shape> FuzzLevel(const std::vector<Vector3>& points,
                     const std::vector<std::pair<const char*, std::vector<int16_t>>>& selections) {
  Ref<Shape> level(new Shape);
  level->EnsureData();
  const UVPair scale = level->Data()->uv0.InitRange({0.0f, 0.0f}, {1.0f, 1.0f});
  for (const Vector3& p : points) level->AppendVertex(p, {0.0f, 1.0f, 0.0f}, 0, scale, 0.0f, 0.0f);
  for (const auto& [name, indices] : selections) {
    std::vector<WeightedIndex> weighted;
    for (const int16_t index : indices) weighted.push_back({index, 255});
    level->AddNamedSel(NamedSelection(name, weighted.data(), static_cast<int32_t>(weighted.size()), nullptr, 0));
  }
  return level;
}

Ref<LODShape> FuzzModel() {
  Ref<LODShape> model(new LODShape());
  model->name = RString("fuzz\\animated.p3d");
  const std::vector<Vector3> points = {{1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 3, 0}, {0, 3, 0}};
  model->AddLevel(FuzzLevel(points, {{"door", {0, 1}}, {"axis", {2, 3, 4}}, {"one", {3}}, {"same", {4, 5}},
                                     {"empty", {}}, {"wheel", {1}}})
                      .Get(),
                  1.0f);
  model->AddLevel(FuzzLevel(points, {{"door", {0}}, {"wheel", {1}}}).Get(), 2.0f);
  model->AddLevel(FuzzLevel(points, {{"door", {0, 1}}, {"component01", {2, 3, 4}}}).Get(),
                  resolution_codes::kGeometry);
  model->AddLevel(FuzzLevel(points, {{"axis", {2, 4}}, {"begin", {2}}, {"end", {4}}, {"one", {3}}}).Get(),
                  resolution_codes::kMemory);
  model->FindSpecialLevels();
  Ref<SkeletonSource> source(new SkeletonSource(RString("fuzz_skeleton")));
  source->bones.Add(SkeletonBone{InternedString("door"), InternedString("")});
  source->bones.Add(SkeletonBone{InternedString("wheel"), InternedString("door")});
  model->skeletonSource = source;
  model->skeleton = Ref<Skeleton>(new Skeleton(InternedString("fuzz_skeleton"), source));
  model->animationType = 2;
  return model;
}

bool HasNaN(const Matrix4& m) {
  for (const float value : m.orientation.m) {
    if (std::isnan(value)) return true;
  }
  return std::isnan(m.position.x) || std::isnan(m.position.y) || std::isnan(m.position.z);
}

extern "C" int VORN_FUZZ_ENTRY(model_animations_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  SetLogsSilenced(true);
  const std::string text(reinterpret_cast<const char*>(data), size);
  ParamFile file("model.cfg");
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  file.ParseStream(in);
  const ParamEntryPtr animations = file.FindEntry("Animations");
  if (!animations || !animations->IsClass()) return 0;

  std::vector<float> values = {0.0f, 0.5f, 1.0f, -3.0f, 1e30f, std::nanf(""), INFINITY, -INFINITY};
  for (size_t i = 0; i + 4 <= size && i < 32; i += 4) {
    float value;
    std::memcpy(&value, data + size - 4 - i, 4);
    values.push_back(value);
  }

  const Ref<LODShape> model = FuzzModel();
  model->CreateAnimations(*animations);
  const AnimationHolder& holder = *model->animationHolder;
  for (const Ref<AnimationType>& animation : holder.animations) {
    for (int32_t level = -1; level <= model->LevelCount(); ++level) {
      for (const float value : values) {
        Matrix4 m;
        animation->GetMatrix(m, level, value);
        if (HasNaN(m)) __builtin_trap();
      }
    }
  }
  model->RemoveUnusedAnimations();
  model->animationHolder->Reverse(model->AnimatedView());
  for (int32_t level = 0; level < model->LevelCount(); ++level) {
    for (int32_t bone = 0; bone < 2; ++bone) {
      if (const AutoArray<int32_t>* list = holder.BoneAnimations(level, bone)) {
        for (const int32_t index : *list) {
          if (index < 0 || index >= holder.animations.Size()) __builtin_trap();
        }
      }
    }
  }
  model->DropAnimationHolder();
  return 0;
}

}  // namespace model_animations_fuzz
