/*
 * Supplies animation data that is computed from the time rather than stored, so a test can work
 * out the pose it expects. A test builds a clip with NewClip, gives it tracks by shared bone
 * index, and keeps a ClipLink alive while meshes look up bones, clips and events through it. The
 * link turns a resource back into a clip view, the view hands out tracks, and a track fills in
 * seven floats: four of rotation, then three of position. Fired events collect in the link for the
 * test to read.
 */
#pragma once
// Clips for the instance tests, as the animation layer shows them to the
// meshes: each track moves its bone along x at a set rate per frame and
// turns it about the up axis, so a sampled pose tells the time it was
// sampled at. The link also knows a few bones and records the events it
// was asked to fire.

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/animation_link.h"
#include "resources/counted_ref.h"
#include "resources/meshes/mesh_instance.h"
#include "resources/resource_object.h"

namespace zrn::mesh_test {

class RampTrack final : public AnimationTrackView {
 public:
  RampTrack(float offset, float perFrame, float degreesPerFrame)
      : offset_(offset), perFrame_(perFrame), degreesPerFrame_(degreesPerFrame) {}

  // The two frame numbers and the key hint are ignored, so the pose depends on the time alone.
  void SampleFull(float* out, int32_t, int32_t, float time, AnimationKeyHint&) const override { At(time, out); }
  void SampleRotation(float* out, int32_t, int32_t, float time) const override {
    float pose[7];
    At(time, pose);
    // The output has room for four floats only, so the full pose goes to a local array and just
    // its rotation is copied.
    for (int i = 0; i < 4; ++i) out[i] = pose[i];
  }
  void FirstKey(float* out) const override { At(0, out); }
  void LastKey(float* out) const override { At(lastTime, out); }

  // AddTrack fills this in. On a track made directly it stays 0, and LastKey then equals FirstKey.
  float lastTime = 0;

 private:
  void At(float time, float* out) const {
    // A quaternion takes half the angle, hence 360 and not 180. At 90 degrees per frame and time
    // 1, half is pi/4, so y and w are both about 0.707.
    const float half = degreesPerFrame_ * time * std::numbers::pi_v<float> / 360.0f;
    out[0] = 0;
    out[1] = std::sin(half);
    out[2] = 0;
    out[3] = std::cos(half);
    // With offset 1 and 0.5 per frame, time 2 gives x = 2.
    out[4] = offset_ + perFrame_ * time;
    out[5] = 0;
    out[6] = 0;
  }
  float offset_;
  float perFrame_;
  float degreesPerFrame_;
};

class TestClip final : public ResourceObject, public AnimationClipView {
 public:
  static const inline TypeInfo kTypeInfo{"TestClip"};
  explicit TestClip(int32_t frames, int32_t events = 0) : frames_(frames), events_(events) {}

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "TestClip"; }

  int32_t FrameCount() const override { return frames_; }
  int32_t EventCount() const override { return events_; }
  // Returns null for a bone without a track. The clip keeps ownership, so the pointer is good only
  // while the clip lives and that track is not replaced.
  const AnimationTrackView* GetTrackView(int32_t shared) const override {
    const auto found = tracks_.find(shared);
    return found != tracks_.end() ? found->second.get() : nullptr;
  }
  void AddTrack(int32_t shared, float offset, float perFrame, float degreesPerFrame = 0) {
    auto track = std::make_unique<RampTrack>(offset, perFrame, degreesPerFrame);
    // Frames count from 0, so a clip of 10 frames has its last key at time 9.
    track->lastTime = static_cast<float>(frames_ - 1);
    // A second track for the same shared index replaces and destroys the first.
    tracks_[shared] = std::move(track);
  }

 private:
  // Private, so a clip can't live on the stack or be deleted by a test; it goes away through its
  // reference count.
  ~TestClip() override = default;
  int32_t frames_;
  int32_t events_;
  std::map<int32_t, std::unique_ptr<RampTrack>> tracks_;
};

inline CountedRef<TestClip> NewClip(int32_t frames, int32_t events = 0, const char* name = "anims/test.anm") {
  auto clip = CountedRef<TestClip>::Adopt(new TestClip(frames, events));
  clip->SetResourceName(ResourceName::FromName(name));
  clip->SetDiscard(true);
  return clip;
}

// Bones by name with their shared index; clips are the test's; event ids
// are the event's position plus 100.
class ClipLink final : public AnimationLink {
 public:
  // Installs itself for as long as it lives. The destructor installs null and does not put back an
  // earlier link, so two links must not overlap. Copying is deleted because the end of a copy
  // would uninstall the original.
  explicit ClipLink(std::map<std::string, int32_t, std::less<>> bones) : bones_(std::move(bones)) {
    InstallAnimationLink(this);
  }
  ~ClipLink() override { InstallAnimationLink(nullptr); }
  ClipLink(const ClipLink&) = delete;
  ClipLink& operator=(const ClipLink&) = delete;

  bool FindBoneEntry(std::string_view name, AnimationLinkBone& bone) const override {
    const auto found = bones_.find(name);
    if (found == bones_.end()) return false;
    // The shared index and the slot are the same number here. BoneTable is the link to use where
    // they must differ.
    bone = {found->second, found->second, false};
    return true;
  }
  int32_t FindBoneSlot(std::string_view name) const override {
    const auto found = bones_.find(name);
    return found != bones_.end() ? found->second : -1;
  }
  void ResolveEvents(void*, std::span<const std::string_view>, std::span<int32_t> ids) const override {
    // Three events get the ids 100, 101 and 102, whatever their names are.
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int32_t>(100 + i);
  }
  void FireEvent(void*, int32_t id, const void* record) const override {
    // The record must be a BumpAnimFiredEvent, since nothing checks the cast. Only its time is
    // kept, so the record may go away after the call.
    fired.push_back({id, static_cast<const BumpAnimFiredEvent*>(record)->time});
  }
  void DispatchAnimEvent(void*, int32_t, const void*) const override {}
  void NotifyAnimationSet(void*) const override {}
  const AnimationClipView* ClipView(const ResourceObject* resource) const override {
    // The kind is checked before the cast. The cast has to go through TestClip, because
    // ResourceObject and AnimationClipView are unrelated bases and the view may sit at another
    // address within the object.
    return resource != nullptr && resource->IsKindOf(&TestClip::kTypeInfo)
               ? static_cast<const TestClip*>(resource)
               : nullptr;
  }

  struct Fired {
    int32_t id;
    float time;
  };
  // Mutable because FireEvent is const in the link interface.
  mutable std::vector<Fired> fired;

 private:
  std::map<std::string, int32_t, std::less<>> bones_;
};

}  // namespace zrn::mesh_test
