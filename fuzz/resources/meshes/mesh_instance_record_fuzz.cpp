// Reads arbitrary bytes as an animated mesh instance's record into an
// instance of the sample figure, then runs one bump animation update and
// the bone matrices. A resource manager holds one clip, "anims/wave.anm",
// that a record may name, with a track for every bone and two events. A
// record that is taken must write back to a record that reads again to the
// same bytes; one that is refused must leave the instance as it was.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/zrn/input_stream.h"
#include "fuzz/resources/meshes/sample_figure.h"
#include "fuzz/support/fuzz_entry.h"
#include "resources/animation_link.h"
#include "resources/meshes/mesh_instance.h"
#include "resources/resource_manager.h"
#include "src/base_world/entity.h"
#include "src/system/byte_buffer.h"
#include "src/system/engine_log.h"
#include "src/system/serialize_adapters.h"
#include "src/system/streams.h"

namespace mesh_instance_record_fuzz {

namespace {

// Link gives a bone's place in this list as both its slot and its shared index, and Clip answers
// for the same range, so the order of the names decides which numbers a record's bones meet.
constexpr const char* kBones[] = {"pelvis",    "spine",         "spine1",     "spine2",       "spine3",
                                  "neck",      "head",          "leftshoulder", "leftarm",    "leftforearm",
                                  "lefthand",  "rightshoulder", "rightarm",   "rightforearm", "righthand",
                                  "weapon",    "leftupleg",     "leftleg",    "leftfoot",     "lefttoebase",
                                  "rightupleg", "rightleg",     "rightfoot",  "righttoebase", "layer1"};
constexpr int32_t kBoneCount = sizeof kBones / sizeof kBones[0];

// Every bone turns and moves with the time.
class Track final : public zrn::AnimationTrackView {
 public:
  void SampleFull(float* out, int32_t, int32_t, float time, zrn::AnimationKeyHint&) const override { At(time, out); }
  // At writes seven floats, but a rotation is only four, so the pose goes to a local first;
  // passing out straight on would write three floats past the rotation.
  void SampleRotation(float* out, int32_t, int32_t, float time) const override {
    float pose[7];
    At(time, pose);
    for (int i = 0; i < 4; ++i) out[i] = pose[i];
  }
  void FirstKey(float* out) const override { At(0, out); }
  // FrameCount is 16 and frames count from 0, so the last key lies at time 15.
  void LastKey(float* out) const override { At(15, out); }

 private:
  // The first four floats are a rotation, the last three a position. The rotation keeps unit
  // length because the squares of sine and cosine add up to 1. Time 10 gives sin 0.5, cos 0.5 and
  // a first position value of 1.0.
  static void At(float time, float* out) {
    out[0] = 0;
    out[1] = std::sin(time * 0.05f);
    out[2] = 0;
    out[3] = std::cos(time * 0.05f);
    out[4] = time * 0.1f;
    out[5] = 0;
    out[6] = 0;
  }
};

class Clip final : public zrn::ResourceObject, public zrn::AnimationClipView {
 public:
  static const inline zrn::TypeInfo kTypeInfo{"FuzzClip"};
  bool IsKindOf(const zrn::TypeInfo* type) const override { return type == &kTypeInfo; }
  const zrn::TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "FuzzClip"; }
  int32_t FrameCount() const override { return 16; }
  int32_t EventCount() const override { return 2; }
  // One track without state serves all 25 bones; a shared index outside 0 to 24 gets null. The
  // pointer leads into the clip, so it is good only while the clip lives.
  const zrn::AnimationTrackView* GetTrackView(int32_t shared) const override {
    return shared >= 0 && shared < kBoneCount ? &track_ : nullptr;
  }

 private:
  // Being private, this rules out a clip on the stack or a direct delete from outside; a clip is
  // held by counted reference, as Setting does.
  ~Clip() override = default;
  Track track_;
};

class Link final : public zrn::AnimationLink {
 public:
  bool FindBoneEntry(std::string_view name, zrn::AnimationLinkBone& bone) const override {
    const int32_t index = Index(name);
    if (index < 0) return false;
    bone = {index, index, false};
    return true;
  }
  int32_t FindBoneSlot(std::string_view name) const override { return Index(name); }
  // The names are ignored: each id is its place in the span, so two events get 0 and 1.
  void ResolveEvents(void*, std::span<const std::string_view>, std::span<int32_t> ids) const override {
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int32_t>(i);
  }
  void FireEvent(void*, int32_t, const void*) const override {}
  void DispatchAnimEvent(void*, int32_t, const void*) const override {}
  void NotifyAnimationSet(void*) const override {}
  // Clip has two bases, so the pointer must go through Clip to reach the right AnimationClipView
  // address. The type test comes first because the cast itself checks nothing.
  const zrn::AnimationClipView* ClipView(const zrn::ResourceObject* resource) const override {
    return resource != nullptr && resource->IsKindOf(&Clip::kTypeInfo) ? static_cast<const Clip*>(resource) : nullptr;
  }

 private:
  static int32_t Index(std::string_view name) {
    for (int32_t i = 0; i < kBoneCount; ++i)
      if (name == kBones[i]) return i;
    return -1;
  }
};

void Quiet(uint32_t, uint32_t, const char*) {}

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// Link and manager are installed from inside this object, so it must stay in place while they are
// in use; the entry point keeps it static. Members are destroyed in reverse order, so figure and
// clip go before the manager and link.
struct Setting {
  Setting() {
    zrn::SetEngineLogSink(&Quiet);
    // The link goes in before the figure loads, so that bone names can be looked up during the
    // load.
    zrn::InstallAnimationLink(&link);
    manager.MakeCurrent();
    clip->SetResourceName(zrn::ResourceName::FromName("anims/wave.anm"));
    Check(manager.AddObject(*clip));
    figure->SetResourceName(zrn::ResourceName::FromName("meshes/figure.xob"));
    zrn::CBufferInputStream stream(sample_figure::kFigureXob, sizeof sample_figure::kFigureXob);
    Check(figure->LoadFromStream(stream) && figure->BoneCount() > 1);
  }
  Link link;
  zrn::IResourceManager manager;
  zrn::CountedRef<Clip> clip = zrn::CountedRef<Clip>::Adopt(new Clip());
  zrn::CountedRef<zrn::MeshObject> figure = zrn::CountedRef<zrn::MeshObject>::Adopt(
      static_cast<zrn::MeshObject*>(zrn::XOBResourceLoader().CreateResource()));
};

// The string is built with an explicit length, so zero bytes survive and == compares whole
// records.
std::string Save(const zrn::MeshObjectAnimatedInstance& instance) {
  zrn::ByteBuffer buffer;
  zrn::CMemoryOutputStream stream(&buffer);
  zrn::SerializeOutputAdapter out(stream, nullptr);
  instance.SerializeInstance(out);
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
}

// Success does not say that all the input was used, so callers compare one save with another,
// never with the input.
bool Load(zrn::MeshObjectAnimatedInstance& instance, const void* data, size_t size) {
  zrn::CBufferInputStream input(data, size);
  zrn::SerializeInputAdapter in(input);
  return instance.DeserializeInstance(in);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(mesh_instance_record_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static Setting setting;
  zrn::Entity entity;
  zrn::MeshObjectAnimatedInstance instance(*setting.figure);
  // Taken before the load, as the state a refused record must leave behind.
  const std::string before = Save(instance);
  if (!Load(instance, data, size)) {
    Check(Save(instance) == before);
    return 0;
  }
  const std::string taken = Save(instance);
  zrn::MeshObjectAnimatedInstance again(*setting.figure);
  Check(Load(again, taken.data(), taken.size()) && Save(again) == taken);

  zrn::RootMotion root;
  setting.figure->BumpAnim(&entity, instance, 1.0f / 30, &root);
  instance.UpdateMatrices();
  // Floats in a record can be any bit pattern, NaN and infinity included. These checks trap when
  // one reaches the two root motion values tested here or a bone's position; rotations are not
  // tested.
  Check(std::isfinite(root.moves[0][0]) && std::isfinite(root.moves[1][1]));
  for (uint32_t bone = 0; bone < instance.BoneCount(); ++bone) {
    Check(Finite(instance.LocalPoses()[bone].pose.position));
  }
  return 0;
}

}  // namespace mesh_instance_record_fuzz
