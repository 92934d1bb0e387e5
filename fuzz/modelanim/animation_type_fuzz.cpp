// Model animation types from arbitrary bytes. The first byte picks the
// form: even, the rest is a configuration text whose class "Animations"
// holds one animation class per entry, each made by its "type" word and
// bound to both levels of a small skeleton-animated model; odd, the rest is
// a binarized type record (its type id first) with the per-level records of
// two levels, at the old (odd second byte) or new version. Every made type
// then gives its transform at source values from the input's last bytes,
// NaN and the infinities included. Nothing may crash or leak; a type made
// from a configuration never gives a NaN.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "modelanim/parts/animation_type.h"
#include "modelanim/skeletal/animated_model_view.h"

namespace animation_type_fuzz {

// Two levels with a few selections each; the second is the memory level.
class SmallModel final : public AnimatedModelView {
 public:
  SmallModel() {
    names_ = {InternedString("door"), InternedString("axis"), InternedString("one"), InternedString("empty")};
    points_ = {Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 3, 0)};
    selections_ = {{0, 1}, {2, 3, 4}, {3}, {}};
  }
  const Skeleton* GetSkeleton() const override { return nullptr; }
  int32_t FindSkeletonBone(const InternedString& name) const override { return name == names_[0] ? 0 : -1; }
  Vector3 MemoryPoint(const char*) const override { return {}; }
  void LockLevel(int32_t) override { ++locks; }
  void UnlockLevel(int32_t) override { --locks; }
  const SkeletalLevelBones* LevelBones(int32_t) const override { return nullptr; }
  int32_t PointCount(int32_t) const override { return static_cast<int32_t>(points_.size()); }
  Vector3 PointPosition(int32_t, int32_t point) const override { return points_[static_cast<size_t>(point)]; }
  const VertexBoneWeights* PointWeights(int32_t, int32_t) const override { return nullptr; }
  int32_t GeometryLevel() const override { return -1; }
  int32_t SelectionCount(int32_t level) const override { return level == 0 ? 4 : 2; }
  const InternedString& SelectionName(int32_t, int32_t selection) const override {
    return names_[static_cast<size_t>(selection)];
  }
  int32_t SelectionVertexCount(int32_t, int32_t selection) const override {
    return static_cast<int32_t>(selections_[static_cast<size_t>(selection)].size());
  }
  int32_t SelectionVertex(int32_t, int32_t selection, int32_t index) const override {
    return selections_[static_cast<size_t>(selection)][static_cast<size_t>(index)];
  }
  Vector3 CentringOffset() const override { return {}; }
  bool HasComponent(int32_t, int32_t) const override { return false; }
  bool IsSkeletonAnimated() const override { return true; }
  int32_t LevelCount() const override { return 2; }
  int32_t MemoryLevel() const override { return 1; }
  RString ModelName() const override { return RString("fuzz"); }
  float LevelResolution(int32_t) const override { return 1.0f; }
  RString LevelResolutionName(int32_t) const override { return RString("1.000"); }

  int locks = 0;

 private:
  std::vector<InternedString> names_;
  std::vector<Vector3> points_;
  std::vector<std::vector<int32_t>> selections_;
};

std::vector<float> SourceValues(const uint8_t* data, size_t size) {
  std::vector<float> values = {0.0f, 0.5f, 1.0f, -3.0f, 1e30f, std::nanf(""), INFINITY, -INFINITY};
  for (size_t i = 0; i + 4 <= size && i < 32; i += 4) {
    float value;
    std::memcpy(&value, data + size - 4 - i, 4);
    values.push_back(value);
  }
  return values;
}

bool HasNaN(const Matrix4& m) {
  for (int k = 0; k < 9; ++k) {
    if (std::isnan(m.orientation.m[k])) return true;
  }
  return std::isnan(m.position.x) || std::isnan(m.position.y) || std::isnan(m.position.z);
}

void Evaluate(const AnimationType& type, const std::vector<float>& values, bool noNaN) {
  for (const int32_t level : {0, 1, 5, -1, 40}) {
    for (const float value : values) {
      Matrix4 m;
      type.GetMatrix(m, level, value);
      if (noNaN && HasNaN(m)) __builtin_trap();
    }
    static_cast<void>(type.GetBone(level));
  }
}

void FromConfiguration(const std::string& text, const std::vector<float>& values) {
  ParamFile file("model.cfg");
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  file.ParseStream(in);
  const ParamEntryPtr animations = file.FindEntry("Animations");
  if (!animations || !animations->IsClass()) return;
  SmallModel model;
  const int count = animations->GetEntryCount();
  for (int i = 0; i < count && i < 64; ++i) {
    const ParamEntryPtr entry = animations->GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    const Ref<AnimationType> type = CreateAnimationType(*entry, model);
    if (!type) continue;
    type->InitLevel(model, 0);
    type->InitLevel(model, 1);
    if (model.locks != 0) __builtin_trap();
    Evaluate(*type, values, true);
    type->Reverse(model);
    Evaluate(*type, values, true);
  }
}

void FromRecord(const uint8_t* data, size_t size, const std::vector<float>& values) {
  if (size < 1) return;
  const int32_t version = (data[0] & 1) != 0 ? 31 : 40;
  QIStrStream in(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1));
  SerializeBinStream stream(in);
  const Ref<AnimationType> type = CreateAnimationType(stream);
  if (!type) return;
  type->SerializeBin(stream);
  type->SerializeBinLevel(stream, 0, version);
  type->SerializeBinLevel(stream, 1, version);
  Evaluate(*type, values, false);
}

extern "C" int VORN_FUZZ_ENTRY(animation_type_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  SetLogsSilenced(true);
  const std::vector<float> values = SourceValues(data + 1, size - 1);
  if ((data[0] & 1) == 0) {
    FromConfiguration(std::string(reinterpret_cast<const char*>(data + 1), size - 1), values);
  } else {
    FromRecord(data + 1, size - 1, values);
  }
  return 0;
}

}  // namespace animation_type_fuzz
